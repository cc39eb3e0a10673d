#pragma once
// Picture files decoded into rasters: binary PNM (P6, maxval 255) and uncompressed bottom-up BMP
// of 24 or 32 bits. The bytes are untrusted: every size is checked against their length in
// 64-bit arithmetic and capped before anything is allocated.

#include <stddef.h>

#include <vector>

namespace rw_inner {

// The largest width and height read.
constexpr long raster_size_cap = 16384;

// The picture's size and its rows from the top (red, green, blue a pixel); false when the bytes
// are not a picture of either format within the cap.
bool decode_raster(unsigned char const *bytes, size_t size, int &width, int &height,
                   std::vector<unsigned char> &rgb);

}  // namespace rw_inner
