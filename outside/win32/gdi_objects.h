#pragma once
// Pens, brushes, fonts, palettes and bitmaps, and their selection into device contexts. An object
// selected into a live context cannot be deleted (DeleteObject answers 0), so that a selection
// never dangles; a stock object is never deleted (DeleteObject answers 1 and does nothing); an
// object the clipboard holds is the clipboard's to delete (DeleteObject answers 0).
// Colours are kept as given and resolved when drawn (drawing.h).

#include "outside/win32/gdi_types.h"

extern "C" {

// WHITE_BRUSH, BLACK_BRUSH, WHITE_PEN, BLACK_PEN, ANSI_FIXED_FONT, SYSTEM_FONT and
// DEFAULT_PALETTE (the 20 static colours); null for any other.
HGDIOBJ GetStockObject(int index);

// PS_SOLID, PS_DASH or PS_DOT, width 0 or 1 for one pixel; null for another style or a negative
// width.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);

// Every description gives the built-in bitmap font of the face "Fixed" (one size, whatever the
// height asked); null for a null description.
HFONT CreateFontIndirectA(LOGFONTA const *font);
// The installed faces ("Fixed" only, found without regard to case; a null or empty name lists
// them all): the callback is called once per face until it answers 0. Answers the callback's
// last answer, 1 when it was never called; 0 for a dead context or no callback.
int EnumFontsA(HDC dc, char const *face, FONTENUMPROCA callback, LPARAM data);

// A pen, brush, font or bitmap (bitmaps into memory contexts only, and into one at a time) in place
// of the one of its kind; answers that one, or null when nothing was selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_PAL or OBJ_BITMAP (memory contexts); null otherwise.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// A palette of version 0x300 with 1 or more entries; null otherwise.
HPALETTE CreatePalette(LOGPALETTE const *palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// Marks the context's palette realised (palette-relative colours map onto it from then on);
// answers its number of entries, GDI_ERROR for a dead context.
UINT RealizePalette(HDC dc);
// The framebuffer holds colours, not indices: there is nothing to remap. 1 for a live context.
BOOL UpdateColors(HDC dc);

// A bitmap of the display's kind, black, for selection into a memory context; 0 × 0 asks for
// 1 × 1. Null for a negative size, one too large to hold, a dead context, or when tests made
// this creation fail.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

}
