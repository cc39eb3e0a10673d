/*
 * Loads pictures into rasters, copies rasters into textures and keeps both in the library's
 * registry until they are destroyed or the library closes. RwReadRaster looks for the file along
 * the search path, read_file brings it into memory, and make_raster has it decoded and registers
 * the result. RwDestroyRaster relies on that registration to tell a live raster from a stale
 * pointer.
 */
#include "outside/renderware/rw_raster.h"

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "outside/renderware/renderware_test.h"
#include "outside/renderware/rw_objects.h"
#include "outside/renderware/rw_raster_file.h"

namespace {

// No picture within the size cap needs a longer file (32 bits a pixel, headers and padding).
constexpr uint64_t longest_file = uint64_t(rw_inner::raster_size_cap) * uint64_t(rw_inner::raster_size_cap) * 4u + (1u << 20);

// The whole of a plain file, or false.
bool read_file(std::string const &path, std::vector<unsigned char> &bytes) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    struct stat info;
    // The size is checked before the buffer is made. Directories and other things that are not
    // plain files fail here as well.
    bool ok = fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= longest_file;
    if (ok) {
        bytes.resize(size_t(info.st_size));
        // An empty file counts as read; the decoder then refuses it.
        ok = bytes.empty() || fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    return ok;
}

_RwRaster *make_raster(unsigned char const *bytes, size_t size, unsigned long flags) {
    // Decoded into a local first, so a picture that fails leaves nothing allocated or registered.
    _RwRaster raster;
    if (!rw_inner::decode_raster(bytes, size, raster.width, raster.height, raster.rgb))
        return nullptr;
    raster.flags = flags;
    _RwRaster *made = new _RwRaster(std::move(raster));
    rw_inner::objects().rasters.insert(made);
    return made;
}

_RwRaster *read_raster(std::string const &path, unsigned long flags, bool &found) {
    std::vector<unsigned char> bytes;
    if (!read_file(path, bytes))
        return nullptr;
    // Set before decoding: found tells that a file was read, not that it holds a picture. A file
    // that read_file refuses leaves it false, and the search goes on.
    found = true;
    return make_raster(bytes.data(), bytes.size(), flags);
}

}  // namespace

namespace rw_inner {

void close_rasters() {
    registry &r = objects();
    for (_RwRaster *raster : r.rasters)
        delete raster;
    r.rasters.clear();
    for (_RwTexture *texture : r.textures)
        delete texture;
    r.textures.clear();
}

}  // namespace rw_inner

// Takes the same way as a file once its bytes are read, without asking whether the library is
// open.
_RwRaster *rw_raster_from_bytes(void const *bytes, size_t size, unsigned long flags) {
    return make_raster(static_cast<unsigned char const *>(bytes), size, flags);
}

extern "C" {

_RwRaster *RwReadRaster(char const *name, unsigned long flags) {
    if (name == nullptr || *name == '\0' || !rw_inner::library_open())
        return nullptr;
    std::string const file = name;
    // The first file found decides: a damaged picture early on the path is not passed over.
    bool found = false;
    _RwRaster *raster = nullptr;
    if (file[0] != '/') {
        std::string const path = rw_inner::search_path();
        size_t start = 0;
        while (!found && start <= path.size()) {
            size_t end = path.find(';', start);
            if (end == std::string::npos)
                end = path.size();
            std::string folder = path.substr(start, end - start);
            // Moved on before the empty folder is skipped, or the loop would stay on the same
            // spot. For the path "a;b/" the start goes 0, 2, 5: it tries "a/" and "b/" before the
            // name, then ends as 5 is past the length of 4.
            start = end + 1;
            if (folder.empty())
                continue;
            if (folder.back() != '/')
                folder += '/';
            raster = read_raster(folder + file, flags, found);
        }
    }
    // Reached for names starting with '/' and for those that no folder held.
    if (!found)
        raster = read_raster(file, flags, found);
    if (raster == nullptr)
        rw_inner::diagnostic(found ? "raster file %s is not a picture that can be read" : "raster file %s not found",
                             name);
    return raster;
}

_RwTexture *RwCreateTexture(_RwRaster *raster) {
    if (raster == nullptr || !rw_inner::library_open())
        return nullptr;
    _RwTexture *texture = new _RwTexture;
    texture->width = raster->width;
    texture->height = raster->height;
    texture->rgb = raster->rgb;
    rw_inner::objects().textures.insert(texture);
    return texture;
}

int RwDestroyRaster(_RwRaster *raster) {
    // A raster not alive (destroyed already) is not touched.
    if (raster == nullptr || rw_inner::objects().rasters.erase(raster) == 0)
        return 0;
    // Must come before the delete, while cameras may still point to the raster as their backdrop.
    rw_inner::forget_backdrop(raster);
    delete raster;
    return 1;
}

}
