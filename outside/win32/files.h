#pragma once
// Files over the C library, and read-only mappings of them. One table of handles serves both
// the old calls (an HFILE, a small number) and CreateFileA: an HFILE cast to HANDLE is the same
// file, as on the window system. A view holds a copy of the file's bytes made when it was
// mapped; it stays valid until UnmapViewOfFile, whatever is closed before.

#include "outside/win32/system_types.h"

extern "C" {

// OF_CREATE | OF_WRITE creates (or empties) the file for writing; OF_READ opens an existing one
// for reading. The path (cut to fit) goes into the record. HFILE_ERROR on failure, with
// nErrCode and the last error set.
HFILE OpenFile(char const *name, OFSTRUCT *record, UINT style);
// The bytes written; HFILE_ERROR (as UINT) for a file not open for writing.
UINT _lwrite(HFILE file, char const *bytes, UINT count);
// 0 when closed; HFILE_ERROR for a dead file.
HFILE _lclose(HFILE file);

// GENERIC_READ with OPEN_EXISTING, or GENERIC_WRITE with CREATE_ALWAYS. INVALID_HANDLE_VALUE on
// failure: ERROR_FILE_NOT_FOUND for a missing file.
HANDLE CreateFileA(char const *name, DWORD access, DWORD share, SECURITY_ATTRIBUTES *security, DWORD creation,
                   DWORD flags, HANDLE template_file);
BOOL WriteFile(HANDLE file, void const *bytes, DWORD count, DWORD *written, OVERLAPPED *overlapped);
// The low 32 bits of the size (the high ones where asked); INVALID_FILE_SIZE for a dead handle.
DWORD GetFileSize(HANDLE file, DWORD *high);

// PAGE_READONLY over the whole file (sizes 0, 0) of a file open for reading; null for an empty
// file (ERROR_FILE_INVALID) or anything else.
HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES *security, DWORD protect, DWORD size_high,
                          DWORD size_low, char const *name);
// FILE_MAP_READ of the whole mapping (offset 0, size 0); null otherwise.
void *MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);
BOOL UnmapViewOfFile(void const *view);
// Closes a file or mapping; 0 for a dead handle.
BOOL CloseHandle(HANDLE handle);

}
