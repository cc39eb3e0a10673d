/*
 * Keeps cameras that own an RGB image and a depth value per pixel, and copies the image to a
 * device context. The setters only store state; RwBeginCameraUpdate reads it to paint the
 * background and backdrop, and RwCopyCameraImage later scales the pixels out. One file-wide
 * pointer names the camera being updated, so beginning a second camera ends the first. Cameras
 * live in the registry that objects() returns, which is also how several calls tell a live pointer
 * from a stale one. Setters return the camera, or null when they refuse and leave it unchanged.
 */
#include "outside/renderware/rw_camera.h"

#include <math.h>
#include <string.h>

#include <new>

#include "outside/renderware/rw_objects.h"
#include "outside/win32/drawing.h"
#include "outside/win32/gdi_types.h"

namespace {

// Bounds the image sides and the output size alike. With it the products in RwCopyCameraImage stay
// within 32 bits: 16383 * 16384 is 268419072.
int const largest_side = 16384;

// Null between updates. It does not own the camera, so whatever deletes a camera must clear it
// too.
RwCamera *updating_camera = nullptr;

void set3(RwReal *v, double x, double y, double z) {
    v[0] = RwReal(x);
    v[1] = RwReal(y);
    v[2] = RwReal(z);
}

double length3(double x, double y, double z) { return sqrt(x * x + y * y + z * z); }

// v normalised into out; false when v is (nearly) zero.
bool unit(double x, double y, double z, double out[3]) {
    // The negated test also refuses a NaN length, which a plain n <= 1e-20 would let through. On
    // refusal out is not written.
    double const n = length3(x, y, z);
    if (!(n > 1e-20))
        return false;
    out[0] = x / n;
    out[1] = y / n;
    out[2] = z / n;
    return true;
}

// The part of v perpendicular to the unit d, normalised; false when v is (nearly) along d.
bool perpendicular(double const v[3], double const d[3], double out[3]) {
    // The limit is relative to v's own length, so scaling v does not change the answer; a zero v
    // fails because 0 > 0 is false. Example: v (0, 1, 1) with d (0, 0, 1) has along = 1, leaving
    // (0, 1, 0).
    double const vn = length3(v[0], v[1], v[2]);
    double const along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    double const p[3] = {v[0] - along * d[0], v[1] - along * d[1], v[2] - along * d[2]};
    if (!(length3(p[0], p[1], p[2]) > 1e-6 * vn))
        return false;
    return unit(p[0], p[1], p[2], out);
}

void cross(double const a[3], double const b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Right is look-at × look-up and is derived on demand, so it cannot disagree with the two stored
// vectors. At (0, 0, 1) with up (0, 1, 0) gives (-1, 0, 0). It has unit length only while those
// two are unit and perpendicular, which the look-at and look-up setters maintain.
void right_of(RwCamera const &camera, double out[3]) {
    double const at[3] = {camera.look_at[0], camera.look_at[1], camera.look_at[2]};
    double const up[3] = {camera.look_up[0], camera.look_up[1], camera.look_up[2]};
    cross(at, up, out);
}

RwVec3 *read3(RwReal const *v, RwVec3 *out) {
    out->x = v[0];
    out->y = v[1];
    out->z = v[2];
    return out;
}

// Regions are stored as x, y, width, height; clipped() and begin_frame index them in that order.
void set_region(int *region, int x, int y, int width, int height) {
    region[0] = x;
    region[1] = y;
    region[2] = width;
    region[3] = height;
}

// The region clipped to the image: x0, y0, x1, y1 (exclusive).
void clipped(RwCamera const &camera, int const *region, int out[4]) {
    long const x0 = region[0] < 0 ? 0 : region[0], y0 = region[1] < 0 ? 0 : region[1];
    long x1 = long(region[0]) + region[2], y1 = long(region[1]) + region[3];
    x1 = x1 > camera.width ? camera.width : x1;
    // A region wholly outside the image must come out empty, not inverted: x = 700 in a 640-wide
    // image gives x0 = 700 and x1 = 640, and x1 is then raised to 700 so that loops over it do
    // nothing.
    y1 = y1 > camera.height ? camera.height : y1;
    out[0] = int(x0);
    out[1] = int(y0);
    out[2] = int(x1 < x0 ? x0 : x1);
    out[3] = int(y1 < y0 ? y0 : y1);
}

// Clamps before scaling, so the result fits a byte: 1.5 gives 255, and 0.5 gives 127.5, which
// rounds to 128.
unsigned char channel(RwReal value) {
    double const v = value < 0 ? 0.0 : value > 1 ? 1.0 : double(value);
    return (unsigned char)lround(255 * v);
}

// Starts a frame in a fixed order: background colour first, then the backdrop over it, then depth.
// Pixels outside both the clear region and the backdrop's area keep what the previous frame left
// there.
void begin_frame(RwCamera &camera) {
    int clear[4];
    clipped(camera, camera.clear_region, clear);
    unsigned char const back[3] = {channel(camera.background[0]), channel(camera.background[1]),
                                   channel(camera.background[2])};
    for (int j = clear[1]; j < clear[3]; ++j)
        for (int i = clear[0]; i < clear[2]; ++i)
            memcpy(&camera.rgb[(size_t(j) * size_t(camera.width) + size_t(i)) * 3], back, 3);
    _RwRaster const *backdrop = camera.backdrop;
    int view[4];
    clipped(camera, camera.viewport, view);
    // The size tests keep the divisions below from dividing by zero and the lookups from reading
    // an empty raster.
    if (backdrop != nullptr && backdrop->width > 0 && backdrop->height > 0 && camera.viewport[2] > 0 &&
        camera.viewport[3] > 0)
        for (int j = view[1]; j < view[3]; ++j)
            for (int i = view[0]; i < view[2]; ++i) {
                // The backdrop is stretched over the whole viewport, not its visible part, so the
                // offset is taken from the unclipped corner. With viewport x = -10, width 100 and
                // a backdrop 50 wide, image column 0 reads backdrop column 10 * 50 / 100 = 5.
                long const si = long(i - camera.viewport[0]) * backdrop->width / camera.viewport[2];
                long const sj = long(j - camera.viewport[1]) * backdrop->height / camera.viewport[3];
                memcpy(&camera.rgb[(size_t(j) * size_t(camera.width) + size_t(i)) * 3],
                       &backdrop->rgb[(size_t(sj) * size_t(backdrop->width) + size_t(si)) * 3], 3);
            }
    // Depth is reset for the whole image, whatever the clear region, to the value a new camera
    // starts with.
    for (double &d : camera.depth)
        d = -1e300;
}

}  // namespace

namespace rw_inner {

RwCamera *current_camera() { return updating_camera; }

// Cameras hold a bare pointer that begin_frame reads through, so this has to run before a raster
// is freed.
void forget_backdrop(_RwRaster *raster) {
    for (RwCamera *camera : objects().cameras)
        if (camera->backdrop == raster)
            camera->backdrop = nullptr;
}

// Deletes each registered camera, then empties the registry and the current pointer, so neither
// keeps a dangling address.
void close_cameras() {
    registry &r = objects();
    for (RwCamera *camera : r.cameras)
        delete camera;
    r.cameras.clear();
    updating_camera = nullptr;
}

}  // namespace rw_inner

extern "C" {

RwCamera *RwCreateCamera(int width, int height) {
    if (!rw_inner::library_open() || width < 1 || height < 1 || width > largest_side || height > largest_side)
        return nullptr;
    RwCamera *camera = new (std::nothrow) RwCamera;
    if (camera == nullptr)
        return nullptr;
    // Widened before multiplying, so the pixel count is not computed in int.
    size_t const pixels = size_t(width) * size_t(height);
    try {
        camera->rgb.assign(pixels * 3, 0);
        camera->depth.assign(pixels, -1e300);
    } catch (std::bad_alloc const &) {
        // The camera is not in the registry yet, so deleting it here is the whole cleanup.
        delete camera;
        return nullptr;
    }
    camera->width = width;
    camera->height = height;
    // Viewport and clear region both start as the full image.
    set_region(camera->viewport, 0, 0, width, height);
    set_region(camera->clear_region, 0, 0, width, height);
    rw_inner::objects().cameras.insert(camera);
    return camera;
}

int RwDestroyCamera(RwCamera *camera) {
    // Erasing from the registry doubles as the liveness test: a second destroy of the same pointer
    // finds nothing and returns 0 without reading through it.
    if (camera == nullptr || rw_inner::objects().cameras.erase(camera) == 0)
        return 0;
    if (updating_camera == camera)
        updating_camera = nullptr;
    delete camera;
    return 1;
}

// The corner may be negative or beyond the image, since begin_frame clips when it paints. A zero
// size is accepted and shows no backdrop.
RwCamera *RwSetCameraViewport(RwCamera *camera, int x, int y, int width, int height) {
    if (camera == nullptr || width < 0 || height < 0)
        return nullptr;
    set_region(camera->viewport, x, y, width, height);
    return camera;
}

RwCamera *RwSetCameraClearRegion(RwCamera *camera, int x, int y, int width, int height) {
    if (camera == nullptr || width < 0 || height < 0)
        return nullptr;
    set_region(camera->clear_region, x, y, width, height);
    return camera;
}

RwCamera *RwSetCameraBackColor(RwCamera *camera, RwReal red, RwReal green, RwReal blue) {
    if (camera == nullptr)
        return nullptr;
    // Stored unclamped; channel() limits the values when a frame begins.
    set3(camera->background, red, green, blue);
    return camera;
}

_RwRaster *RwGetCameraBackdrop(RwCamera const *camera) { return camera == nullptr ? nullptr : camera->backdrop; }

RwCamera *RwSetCameraBackdrop(RwCamera *camera, _RwRaster *raster) {
    // Only a raster alive can be shown.
    if (camera == nullptr || (raster != nullptr && rw_inner::objects().rasters.count(raster) == 0))
        return nullptr;
    // The raster is shared, not copied: begin_frame reads its pixels as they are at that moment.
    camera->backdrop = raster;
    return camera;
}

RwCamera *RwClearCameraBackdrop(RwCamera *camera) {
    if (camera == nullptr)
        return nullptr;
    camera->backdrop = nullptr;
    return camera;
}

RwCamera *RwSetCameraPosition(RwCamera *camera, RwReal x, RwReal y, RwReal z) {
    if (camera == nullptr)
        return nullptr;
    set3(camera->position, x, y, z);
    return camera;
}

// Turns the camera while keeping its frame orthonormal: the stored up is made perpendicular to the
// new direction instead of being replaced. A zero direction is refused before anything is written.
RwCamera *RwSetCameraLookAt(RwCamera *camera, RwReal x, RwReal y, RwReal z) {
    double at[3];
    if (camera == nullptr || !unit(x, y, z, at))
        return nullptr;
    double const up[3] = {camera->look_up[0], camera->look_up[1], camera->look_up[2]};
    double new_up[3];
    if (!perpendicular(up, at, new_up)) {
        // The present up runs along the new look-at: up = right × look-at keeps the right.
        double right[3];
        // Uses the old look-at, so it must come before the new one is stored. Example: at (0, 0,
        // 1), up (0, 1, 0), turned to (0, 1, 0). Right is (-1, 0, 0), so the new up is (0, 0, -1),
        // and at × up gives (-1, 0, 0) again.
        right_of(*camera, right);
        double r[3];
        if (!perpendicular(right, at, r)) {
            // Right along look-at too (cannot happen for an orthonormal frame): any perpendicular.
            double const axis[3] = {fabs(at[0]) < 0.9 ? 1.0 : 0.0, fabs(at[0]) < 0.9 ? 0.0 : 1.0, 0};
            // The axis is chosen at least partly across look-at: x unless look-at is mostly along
            // x, else y. This leaves a usable perpendicular part, so the result needs no test.
            perpendicular(axis, at, r);
        }
        cross(r, at, new_up);
    }
    set3(camera->look_at, at[0], at[1], at[2]);
    set3(camera->look_up, new_up[0], new_up[1], new_up[2]);
    return camera;
}

// The given vector is only a hint, as its part along look-at is removed: with look-at (0, 0, 1),
// an up of (0, 1, 1) is stored as (0, 1, 0). One that is zero or parallel to look-at is refused.
RwCamera *RwSetCameraLookUp(RwCamera *camera, RwReal x, RwReal y, RwReal z) {
    if (camera == nullptr)
        return nullptr;
    double const at[3] = {camera->look_at[0], camera->look_at[1], camera->look_at[2]};
    double const up[3] = {x, y, z};
    double new_up[3];
    if (!perpendicular(up, at, new_up))
        return nullptr;
    set3(camera->look_up, new_up[0], new_up[1], new_up[2]);
    return camera;
}

RwVec3 *RwGetCameraLookAt(RwCamera const *camera, RwVec3 *v) {
    return camera == nullptr || v == nullptr ? nullptr : read3(camera->look_at, v);
}

RwVec3 *RwGetCameraLookUp(RwCamera const *camera, RwVec3 *v) {
    return camera == nullptr || v == nullptr ? nullptr : read3(camera->look_up, v);
}

RwVec3 *RwGetCameraLookRight(RwCamera const *camera, RwVec3 *v) {
    if (camera == nullptr || v == nullptr)
        return nullptr;
    double r[3];
    right_of(*camera, r);
    v->x = RwReal(r[0]);
    v->y = RwReal(r[1]);
    v->z = RwReal(r[2]);
    return v;
}

RwCamera *RwSetCameraNearClipping(RwCamera *camera, RwReal distance) {
    if (camera == nullptr)
        return nullptr;
    camera->near_distance = distance;
    return camera;
}

RwCamera *RwSetCameraFarClipping(RwCamera *camera, RwReal distance) {
    if (camera == nullptr)
        return nullptr;
    camera->far_distance = distance;
    return camera;
}

RwCamera *RwSetCameraProjection(RwCamera *camera, int projection) {
    if (camera == nullptr || (projection != rwPERSPECTIVE && projection != rwPARALLEL))
        return nullptr;
    camera->projection = projection;
    return camera;
}

// The stored values are half extents, although the fields are called width and height. The negated
// tests refuse NaN along with zero and negatives.
RwCamera *RwSetCameraViewwindow(RwCamera *camera, RwReal half_width, RwReal half_height) {
    if (camera == nullptr || !(half_width > 0) || !(half_height > 0))
        return nullptr;
    camera->window_width = half_width;
    camera->window_height = half_height;
    return camera;
}

RwCamera *RwSetCameraWindow(RwCamera *camera, HWND window) {
    if (camera == nullptr)
        return nullptr;
    camera->window = window;
    return camera;
}

HWND RwGetCameraWindow(RwCamera const *camera) { return camera == nullptr ? nullptr : camera->window; }

RwCamera *RwBeginCameraUpdate(RwCamera *camera) {
    if (camera == nullptr)
        return nullptr;
    // Only one camera is updated at a time. The earlier one loses its flag here, so a later
    // RwEndCameraUpdate on it returns null. Beginning the same camera again simply starts a fresh
    // frame.
    if (updating_camera != nullptr)
        updating_camera->updating = false;
    updating_camera = camera;
    camera->updating = true;
    begin_frame(*camera);
    return camera;
}

RwCamera *RwEndCameraUpdate(RwCamera *camera) {
    // An end without a matching begin is refused.
    if (camera == nullptr || !camera->updating)
        return nullptr;
    camera->updating = false;
    if (updating_camera == camera)
        updating_camera = nullptr;
    return camera;
}

int RwDeviceControl(int code, long value, void *block, long size) {
    (void)value;
    // The block holds a pointer, so its size is that of our struct, never a 32-bit system's 12.
    if (code != rwOUTPUTSIZE || block == nullptr || size != long(sizeof(RwOutputSize)))
        return 0;
    RwOutputSize output;
    // Copied out instead of read through a cast, so the caller's block needs no particular
    // alignment.
    memcpy(&output, block, sizeof output);
    if (output.camera == nullptr || rw_inner::objects().cameras.count(output.camera) == 0 || output.width < 1 ||
        output.height < 1 || output.width > largest_side || output.height > largest_side)
        return 0;
    // Kept until the next RwCopyCameraImage on this camera, which uses the size once.
    output.camera->output_width = output.width;
    output.camera->output_height = output.height;
    return 1;
}

// Scales the camera's image to the output size and draws it at the top left of dc. Returns 1 only
// when all the rows were set.
int RwCopyCameraImage(RwCamera *camera, HDC dc) {
    if (camera == nullptr || rw_inner::objects().cameras.count(camera) == 0)
        return 0;
    int const width = camera->output_width > 0 ? camera->output_width : camera->width;
    int const height = camera->output_height > 0 ? camera->output_height : camera->height;
    // Cleared before anything can fail, so a requested size is spent even by a failed copy; the
    // next copy falls back to the image's own size.
    camera->output_width = camera->output_height = 0;
    // A top-down 24-bit image (blue, green, red), rows padded to 4 bytes.
    size_t const row = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bits;
    try {
        // Rows are rounded up to 4 bytes: a width of 5 needs 15 bytes and takes 16. The zero fill
        // also sets the padding.
        bits.assign(row * size_t(height), 0);
    } catch (std::bad_alloc const &) {
        return 0;
    }
    for (int j = 0; j < height; ++j) {
        // Picks the source row by rounding down, with no blending. From 100 rows to 200, output
        // row 199 reads row 99, so the index stays inside the image.
        size_t const sj = size_t(long(j) * camera->height / height);
        for (int i = 0; i < width; ++i) {
            size_t const si = size_t(long(i) * camera->width / width);
            unsigned char const *from = &camera->rgb[(sj * size_t(camera->width) + si) * 3];
            unsigned char *to = &bits[size_t(j) * row + size_t(i) * 3];
            // Swaps red and blue, as the image is kept red first and the bitmap wants blue first.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height marks the rows as top-down, matching the order they were filled in; a
    // positive one would show the picture upside down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // The call returns the number of scan lines set, so a partial copy counts as failure as well.
    return SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), bits.data(), &info,
                             DIB_RGB_COLORS) == height
               ? 1
               : 0;
}

}
