#pragma once
// Drawing into a context's framebuffer, kept simple and exact so that tests compare pixels.
// - Colours: a COLORREF 0x00BBGGRR is drawn as that RGB on a display without palette. On a palette
//   display a palette-relative colour (0x02BBGGRR) becomes the nearest entry (least squared RGB
//   distance, the first of equals) of the context's palette once that palette has been realised,
//   and any other colour the nearest of the display's static colours (black and white at 1 bit
//   per pixel, 16 at 2 to 4, 20 from 5 on). The framebuffer holds the resulting RGB.
// - Lines: Bresenham from each point to the next, the last point of every segment left out (a
//   closed outline thus sets each corner once). A pen of width above 1 is a square of that side
//   stamped at each point (offsets -(w-1)/2 … w/2), always solid; a one-pixel PS_DASH is 6 pixels
//   on and 3 off, PS_DOT 1 on and 1 off, the rhythm running on through the segments of one call.
// - Polygons: filled with the brush first, then outlined with the pen, closed. A pixel (x, y) is
//   inside when (x + ½, y + ½) is inside by the even-odd rule.
// - R2_XORPEN combines the pen's or brush's RGB with the framebuffer's by exclusive or, each pixel
//   once per segment (and once per fill); SetPixel, FillRect, text, images and BitBlt only copy.
// - Everything is clipped to the framebuffer.
// - Text: the built-in font, 6 pixels a character, 8 above the baseline and 2 below; only the ink
//   is drawn, in the text colour (the background colour plays no part); characters outside
//   32 … 126 leave their cell empty.

#include "outside/win32/gdi_types.h"

extern "C" {

// 0 for fewer than 2 points or a dead context.
BOOL Polyline(HDC dc, POINT const *points, int count);
BOOL Polygon(HDC dc, POINT const *points, int count);

// Answers the colour set (its RGB), CLR_INVALID outside the framebuffer or for a dead context.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

BOOL TextOutA(HDC dc, int x, int y, char const *text, int count);

// [left, right) × [top, bottom) in the brush's colour.
int FillRect(HDC dc, RECT const *rect, HBRUSH brush);

// SRCCOPY only (0 for any other operation); source and target may be the same context.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop);

// An uncompressed image of 1, 4 or 8 bits with a colour table (RGBQUADs with DIB_RGB_COLORS,
// 16-bit indices into the context's palette with DIB_PAL_COLORS) or of 24 bits (blue, green, red)
// with DIB_RGB_COLORS; rows padded to 4 bytes, from the bottom for a positive height (the source
// rectangle's lower-left corner at (source_x, source_y)), from the top for a negative one.
// `bits` holds rows first_row … first_row + rows - 1. An index past the colour table is black.
// On a palette display the colours of a DIB_RGB_COLORS image are drawn as palette-relative ones.
// Answers the rows given, 0 for anything else.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT first_row, UINT rows, void const *bits, BITMAPINFO const *info, UINT usage);

}
