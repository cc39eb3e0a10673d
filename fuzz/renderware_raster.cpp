// One input read as a raster file; a picture that reads becomes a texture, and closing the
// library must leave nothing alive.

#include <stdint.h>
#include <stdlib.h>

#include "outside/renderware/renderware.h"
#include "outside/renderware/renderware_test.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    if (RwOpen("MSWindows") == 0)
        abort();
    _RwRaster *raster = rw_raster_from_bytes(data, size, 0);
    if (raster != nullptr) {
        // Every pixel the size promises is there to be read.
        if (raster->rgb.size() != size_t(raster->width) * size_t(raster->height) * 3u)
            abort();
        RwCreateTexture(raster);
        RwDestroyRaster(raster);
    }
    RwClose();
    if (rw_live_objects().total() != 0)
        abort();
    return 0;
}
