#pragma once
// The layer's clock: real milliseconds from the monotonic clock, or a virtual clock that tests
// set and advance (win32_test.h). The window system's tick count is its low 32 bits.

#include "outside/win32/win32_types.h"

extern "C" {

DWORD GetTickCount();

}
