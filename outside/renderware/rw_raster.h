#pragma once
// Rasters read from picture files, and textures made from them. Two formats are read: binary
// PNM (P6, maxval 255) and uncompressed bottom-up BMP of 24 or 32 bits. Files are untrusted:
// sizes are checked against the file's length and capped at 16384 × 16384 before anything is
// allocated.

#include "outside/renderware/rw_types.h"

extern "C" {

// Image role: read a raster file. A name starting with '/' is read as it is; any other is tried
// in each folder of the search path in order, then as it is. The flag bits are kept on the
// raster (gamma and dithering are not applied). Null when the library is closed or no file reads.
_RwRaster *RwReadRaster(char const *name, unsigned long flags);

// Image role: a texture of the raster's picture (a copy: the raster may be destroyed after).
// Textures live until the library closes. Null for null.
_RwTexture *RwCreateTexture(_RwRaster *raster);

// Image role: destroy a raster. 0 for null or a raster not alive.
int RwDestroyRaster(_RwRaster *raster);

}
