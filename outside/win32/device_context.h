#pragma once
// Device contexts over framebuffers. Every window has an RGB framebuffer of its client size,
// black when made, resized with the window (the part both sizes share is kept, the rest is
// black; a client area of more than 2^28 pixels has none). A window of class style CS_OWNDC keeps one device context for its life; any other
// window gives a fresh one, in the default state, at each GetDC, which ReleaseDC frees. A memory
// context draws into the bitmap selected into it (a 1 × 1 stock bitmap until one is). The screen's
// context has no pixels: drawing on it changes nothing. Every context answers GetDeviceCaps from
// the one display description of the process (win32_test.h). The default state of a context:
// BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE, black text on a white background colour,
// R2_COPYPEN, TA_TOP | TA_LEFT.

#include "outside/win32/system_types.h"

extern "C" {

// The window's context (the screen's for null); null for a dead window.
HDC GetDC(HWND window);
// Frees a context GetDC gave for that window; a CS_OWNDC window's own context stays as it is.
// 1 when released (or kept), 0 for a context not given for that window.
int ReleaseDC(HWND window, HDC dc);

// A memory context answering as the screen (the reference context only has to be live, or null).
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory or printer context, freeing what is selected into it for others; 0 for any
// other context.
BOOL DeleteDC(HDC dc);

// HORZRES, VERTRES, HORZSIZE, VERTSIZE (millimetres), BITSPIXEL, PLANES (1) and RASTERCAPS
// (RC_BITBLT | RC_DIBTODEV, with RC_PALETTE on a palette display) of the display; a metafile's
// context answers as its reference device, a printer's as its page. 0 for any other index or a
// dead context.
int GetDeviceCaps(HDC dc, int index);

// Validates the window and hands out its context for painting (a context freed by EndPaint unless
// the window has its own). rcPaint is the area invalidated since the last validation (empty when
// none); nothing is erased (fErase 0). Null for a dead window.
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);
BOOL EndPaint(HWND window, PAINTSTRUCT const *paint);

// Each answers the value before; CLR_INVALID, 0 or GDI_ERROR for a dead context.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
// R2_COPYPEN or R2_XORPEN; 0 for any other mode, which changes nothing.
int SetROP2(HDC dc, int mode);
// A vertical (TA_TOP, TA_BASELINE, TA_BOTTOM) and a horizontal (TA_LEFT, TA_CENTER, TA_RIGHT) part.
UINT SetTextAlign(HDC dc, UINT align);

// The mapping of logical units to device pixels: MM_TEXT (one to one) or MM_ANISOTROPIC (the
// window's origin and extent onto the viewport's extent). Contexts keep it and recordings record
// it, and metafile playback applies it; drawing on window, memory and printer contexts is in
// device pixels whatever the mode. SetMapMode answers the mode before, 0 for another mode; the
// extents are set in MM_ANISOTROPIC only (in MM_TEXT the call answers 1 and changes nothing);
// an extent of 0 is refused. The previous value is written where asked.
int SetMapMode(HDC dc, int mode);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT *before);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE *before);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE *before);

}
