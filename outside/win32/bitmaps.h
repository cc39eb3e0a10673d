#pragma once
// Device-dependent bitmaps, sections and conversions of device-independent images. Every bitmap
// made here selects into a memory context and is drawn on and read back there. A section also
// has bits of its own, in its own layout, which the caller reads and writes at any time: GDI
// drawing on the section sees the bits and leaves its pixels in them. (Pixels put through
// win32_framebuffer reach a section's bits only at its next GDI drawing.)
// Source images of SetDIBits and StretchDIBits are uncompressed (BI_RGB) with 1, 4 or 8 bits
// and a colour table (RGBQUADs with DIB_RGB_COLORS, 16-bit indices into the context's palette
// with DIB_PAL_COLORS), 16 bits (5-5-5, each channel widened by repeating its high bits), 24 or
// 32 bits (blue, green, red, unused); rows padded to 4 bytes.

#include "outside/win32/system_types.h"

extern "C" {

// A bitmap of that size, planes (1) and bits a pixel (1, 4, 8, 16, 24 or 32), black; 0 × 0
// asks for 1 × 1. Initial bits are not taken: null for non-null `bits`, as for a bad size.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, void const *bits);

// A section of 24 bits (BI_RGB) or 32 bits (BI_RGB: blue, green, red, unused; or BI_BITFIELDS
// with three masks after the header, each one whole byte), bottom-up for a positive height,
// top-down for a negative one, black. Its bits are stored where `bits` points (null on
// failure). Sections over a file mapping (a non-null `section`) are not made.
HBITMAP CreateDIBSection(HDC dc, BITMAPINFO const *info, UINT usage, void **bits, HANDLE section, DWORD offset);

// Converts lines start … start + lines - 1 (counted from the bottom) of a bottom-up image into
// the same lines of the bitmap, as many columns as both have; answers the lines converted. A
// top-down or compressed source converts nothing (0).
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void const *bits, BITMAPINFO const *info, UINT usage);

// Lines start … start + lines - 1 of the bitmap into a 24- or 32-bit image (BI_RGB) as wide as
// the bitmap, bottom-up for a positive height and top-down for a negative one; answers the
// lines copied. With null `bits` the header is filled (size, 1 plane, 24 bits unless a count is
// given, biSizeImage) and the bitmap's height answered.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage);

// The source rectangle (its lower-left corner at (source_x, source_y) for a bottom-up image) is
// scaled onto the target rectangle, each target pixel taking the source pixel under its centre.
// SRCCOPY and positive sizes only; answers the source height, 0 otherwise.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int source_x, int source_y, int source_width,
                  int source_height, void const *bits, BITMAPINFO const *info, UINT usage, DWORD rop);

}
