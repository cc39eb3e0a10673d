#pragma once
// Metafiles: contexts that record, in order, every drawing and state call made on them (lines,
// polygons, pixels, text, filled rectangles, images and copies, colours, modes, the pens,
// brushes, fonts and palettes selected, and the mapping), and the recordings they become, which
// play into any context. A recording context answers GetDeviceCaps as its reference device (the
// screen when there is none, and always for an old-style metafile) and draws nothing itself.
//
// A recording is held, and written to its file, in the layer's own byte form, little-endian:
//   "OBRIWMF1", kind (uint32: 1 enhanced, 2 old-style), frame (4 × int32, hundredths of a
//   millimetre; 0 for old-style), reference device size in pixels and in millimetres
//   (4 × int32), description length (uint32) and its bytes; then one record per call: kind
//   (uint32), payload length (uint32), payload (int32 values, then any bytes).
// An image (from SetDIBitsToDevice, BitBlt or StretchDIBits onto the context) is recorded as the
// RGB pixels it would have left where they land; playback scales it to the mapped rectangle.

#include "outside/win32/system_types.h"

extern "C" {

// A recording context. `frame` (hundredths of a millimetre) is the picture's extent, the
// reference device's whole surface when null; `description` is two strings, each closed by a
// NUL, closed by a second NUL (kept exactly, both NULs counted). A file name is created at once
// (null when it cannot be) and filled when the recording closes. Null for a dead reference.
HDC CreateEnhMetaFileA(HDC reference, char const *file, RECT const *frame, char const *description);
HDC CreateMetaFileA(char const *file);

// Ends the recording (the context is deleted) and answers the metafile; null for a context that
// is not recording of that kind, or when its file cannot be written.
HENHMETAFILE CloseEnhMetaFile(HDC dc);
HMETAFILE CloseMetaFile(HDC dc);

// 0 for a dead handle or one the clipboard holds.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
BOOL DeleteMetaFile(HMETAFILE metafile);

// A new metafile of the same bytes, also written to the file when one is named.
HMETAFILE CopyMetaFileA(HMETAFILE metafile, char const *file);

// The bytes of the metafile: their number for a null buffer; otherwise they are copied and
// their number answered, 0 when the buffer is smaller.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void *buffer);

// sizeof(ENHMETAHEADER) for a null header; 0 for a smaller size or a dead handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER *header);
// The description's length for a null buffer; otherwise the characters copied (at most size).
// GDI_ERROR for a dead handle.
UINT GetEnhMetaFileDescriptionA(HENHMETAFILE metafile, UINT size, char *description);

// Plays the recording into the context, its frame (taken in reference-device pixels) mapped onto
// the rectangle, and leaves the context's objects, colours and modes as they were. 0 for a dead
// context or handle, a null rectangle, or a recording that does not read.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, RECT const *rect);

}
