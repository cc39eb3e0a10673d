#include "outside/win32/debug_output.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Plain data, ready before any static initialiser runs; the buffer is never freed at unload
// (a later static destructor may still write).
constinit char *buffer = nullptr;
constinit size_t used = 0;
constinit size_t room = 0;

char const empty_text[1] = {0};

}  // namespace

extern "C" void OutputDebugStringA(char const *text) {
    if (text == nullptr)
        return;
    size_t const n = strlen(text);
    if (used + n + 1 > room) {
        size_t grown = room ? room : 256;
        while (grown < used + n + 1)
            grown *= 2;
        char *to = static_cast<char *>(realloc(buffer, grown));
        if (to == nullptr)
            return;
        buffer = to;
        room = grown;
    }
    memcpy(buffer + used, text, n);
    used += n;
    buffer[used] = 0;
}

char const *debug_output_text() { return buffer ? buffer : empty_text; }

void clear_debug_output() {
    used = 0;
    if (buffer)
        buffer[0] = 0;
}
