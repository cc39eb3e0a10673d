// One input decoded as a bitmap file: a picture that decodes has every pixel its size promises,
// inside the largest side.

#include <stdint.h>
#include <stdlib.h>

#include "gllink/gl_utl/gl_texture.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    gl_bitmap out;
    if (gl_decode_bitmap(data, size, out)) {
        if (out.width < 1 || out.height < 1 || out.width > gl_bitmap_max_side || out.height > gl_bitmap_max_side)
            abort();
        if (out.rgb.size() != size_t(out.width) * size_t(out.height) * 3u)
            abort();
    } else if (!out.rgb.empty()) {
        abort();
    }
    return 0;
}
