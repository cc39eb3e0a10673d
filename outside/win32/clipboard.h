#pragma once
// The clipboard: one per process, opened by one window (or none) at a time. What is put on it
// is the clipboard's: it deletes a bitmap, palette or metafile, and frees a METAFILEPICT block
// with the metafile it names, when it is emptied or the format is replaced; until then the
// owner's DeleteObject, DeleteEnhMetaFile, DeleteMetaFile and GlobalFree of it answer failure.
// (An object still selected into a context when the clipboard lets it go stays alive.) Tests
// read what it holds and may make OpenClipboard fail (win32_test.h).

#include "outside/win32/system_types.h"

extern "C" {

// 0 for a dead window, when another window has it open, or when tests made it fail.
BOOL OpenClipboard(HWND window);
// Frees everything held; 0 when not open.
BOOL EmptyClipboard();
// CF_BITMAP (a bitmap), CF_PALETTE (a palette), CF_ENHMETAFILE (an enhanced metafile) or
// CF_METAFILEPICT (a global block of at least sizeof(METAFILEPICT) naming a live old-style
// metafile). Answers the handle, null when not open or for another format or handle.
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();

}
