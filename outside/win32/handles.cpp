#include "outside/win32/layer_internal.h"

namespace win32_layer {

namespace {

constinit uintptr_t handles_made = 0;

}  // namespace

// High above 2^32, so that a handle kept in 32 bits is noticed.
uintptr_t new_handle_value() { return uintptr_t(0x7E5700000000) + (++handles_made << 12); }

}  // namespace win32_layer
