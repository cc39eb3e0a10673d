#pragma once
// Global and local memory, the process heap and the last error. Every failing call of this half
// of the layer sets the last error.

#include <stdarg.h>

#include "outside/win32/system_types.h"

extern "C" {

DWORD GetLastError();
void SetLastError(DWORD code);

// A block of n bytes (zeroed with GMEM_ZEROINIT); null when tests made allocation fail.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes (null for a dead handle or an empty block); each lock counts.
void *GlobalLock(HGLOBAL block);
// 1 while the block stays locked; 0 when it is unlocked now (last error 0) or was not locked
// (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL block);
// Null when freed; the handle for a dead one or one the clipboard holds.
HGLOBAL GlobalFree(HGLOBAL block);

// Frees a buffer FormatMessageA allocated: null when freed, the handle for any other.
HLOCAL LocalFree(HLOCAL block);

// The one heap of the process; blocks of it are freed by HeapFree (0 for a block not of it).
HANDLE GetProcessHeap();
void *HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void *block);

// The system's text for an error code (FORMAT_MESSAGE_FROM_SYSTEM), ended by "\r\n": copied
// into the buffer of `size` characters, or with FORMAT_MESSAGE_ALLOCATE_BUFFER into a new block
// whose address is stored where `buffer` points (free it with LocalFree). Answers the characters
// written without the closing NUL; 0 for a code without text, a small buffer or other flags.
DWORD FormatMessageA(DWORD flags, void const *source, DWORD code, DWORD language, char *buffer, DWORD size,
                     va_list *arguments);

}
