/*
 * Gives the layer one millisecond time, taken from the monotonic clock until a virtual time is
 * set. A shared flag decides which source now_ms reads, and the tick count and test readings go
 * through it. Setting or advancing the time switches to the virtual clock, which then stands still
 * until moved again.
 */
#include "outside/win32/tick_count.h"

#include <time.h>

#include "outside/win32/layer_internal.h"
#include "outside/win32/win32_test.h"

namespace {

constinit bool virtual_clock = false;
constinit uint64_t virtual_now = 0;

uint64_t real_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

}  // namespace

namespace win32_layer {

uint64_t now_ms() { return virtual_clock ? virtual_now : real_now(); }

bool clock_is_virtual() { return virtual_clock; }

void set_virtual_now(uint64_t ms) {
    virtual_clock = true;
    virtual_now = ms;
}

void reset_clock() {
    virtual_clock = false;
    virtual_now = 0;
}

}  // namespace win32_layer

void win32_set_clock(uint64_t ms) { win32_layer::set_virtual_now(ms); }

// A real clock is first held at the present.
void win32_advance_clock(uint64_t ms) { win32_layer::set_virtual_now(win32_layer::now_ms() + ms); }

void win32_use_real_clock() { virtual_clock = false; }

bool win32_clock_is_virtual() { return virtual_clock; }

uint64_t win32_clock_ms() { return win32_layer::now_ms(); }

extern "C" DWORD GetTickCount() { return static_cast<DWORD>(win32_layer::now_ms()); }
