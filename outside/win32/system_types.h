#pragma once
// The value types, handles and constants of the printing, clipboard, memory, file and bitmap
// half of the window layer, with the names, widths and values the window system gives them.
// Records that hold a handle or a pointer are pointer-wide, as on the 64-bit window system:
// callers size them by sizeof, never by the 32-bit figures.

#include <stddef.h>

#include "outside/win32/gdi_types.h"

typedef void *HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef int HFILE;
typedef size_t SIZE_T;
typedef uint32_t ULONG;

struct win32_enh_metafile_handle;
struct win32_metafile_handle;
typedef win32_enh_metafile_handle *HENHMETAFILE;
typedef win32_metafile_handle *HMETAFILE;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t(0));
constexpr HFILE HFILE_ERROR = -1;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE SIZEL;

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Error codes of GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_INVALID_PRINTER_STATE = 1906;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
constexpr DWORD ERROR_INVALID_OPERATION = 4317;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Enhanced metafile header.
constexpr DWORD EMR_HEADER = 1;
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;

struct ENHMETAHEADER {
    DWORD iType;
    DWORD nSize;
    RECTL rclBounds;  // in reference-device pixels
    RECTL rclFrame;   // in hundredths of a millimetre
    DWORD dSignature;
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription;  // characters, both closing NULs counted
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice;       // reference device, pixels
    SIZEL szlMillimeters;  // reference device, millimetres
};

// An old-style metafile on the clipboard: its mapping mode, extents and handle.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};

// Clipboard formats.
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_ENHMETAFILE = 14;

// The print dialog.
typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    char const *lpPrintTemplateName;
    char const *lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};

constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;

struct DOCINFOA {
    int cbSize;
    char const *lpszDocName;
    char const *lpszOutput;
    char const *lpszDatatype;
    DWORD fwType;
};

constexpr int SP_ERROR = -1;

// Global and local memory.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// OpenFile.
constexpr int OFS_MAXPATHNAME = 128;

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    char szPathName[OFS_MAXPATHNAME];
};

constexpr UINT OF_READ = 0x00000000;
constexpr UINT OF_WRITE = 0x00000001;
constexpr UINT OF_READWRITE = 0x00000002;
constexpr UINT OF_CREATE = 0x00001000;

// CreateFileA and file mapping.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void *lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// Accepted and ignored: every write here is synchronous.
struct OVERLAPPED {
    UINT_PTR Internal;
    UINT_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

// The process heap.
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// FormatMessageA.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Device-independent bitmaps.
constexpr DWORD BI_BITFIELDS = 3;
