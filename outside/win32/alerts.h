#pragma once
// The bell and message boxes: nothing sounds and nothing shows; each call is recorded for tests
// to read (win32_test.h).

#include "outside/win32/win32_types.h"

extern "C" {

// 0 for a frequency outside 37 to 32767 hertz, recording nothing.
BOOL Beep(DWORD frequency, DWORD duration);

// Recorded with its text, caption (a null caption shows as "Error") and flags; the box is
// answered at once with IDOK.
int MessageBoxA(HWND owner, char const *text, char const *caption, UINT flags);

}
