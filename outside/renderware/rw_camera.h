#pragma once
// Cameras: an RGB image with a depth buffer, a frame (position, look-at, look-up, look-right) and
// a projection. Rendering (rw_scene.h) draws into the image between begin and end of update;
// the image is copied into a device context of the window layer.
//
// The rasteriser, fixed so that a caller can compute each pixel:
// - Camera terms of a point p: x = (p - position) · right, y = · up, z = · look-at (its depth).
//   Perspective maps to (x / z / half width, y / z / half height), parallel to (x / half width,
//   y / half height); (-1, -1) ... (1, 1) spans the viewport, y upward, so the viewport pixel
//   column is (sx + 1) / 2 × width and the row (1 - sy) / 2 × height. Pixel (i, j) covers
//   [i, i + 1) × [j, j + 1); it is drawn when its centre is inside.
// - Polygons are fanned into triangles from their first vertex and clipped at the near distance
//   (perspective: never nearer than 0.00001); pixels beyond the far distance are not drawn.
//   Triangles of zero area on screen (below 1e-12 square pixels) draw nothing. A pixel centre
//   exactly on an edge belongs to the triangle (taken with its corners clockwise on screen) whose
//   edge runs down the image or, level, to the left, so that two triangles sharing the edge do
//   not both draw it.
// - Depth keeps the nearest; a tie keeps what was drawn first.
// - Geometry sampling: solid fills; wire frame draws each polygon's edges one pixel wide (the
//   pixels holding the points at each whole step along the longer screen axis); point cloud one
//   pixel per vertex (the pixel holding it).
// - Colour = material colour × (ambient × 0.2 + diffuse × Σ lights (colour × max(0, n · l)))
//   + specular × Σ lights (colour × max(0, n · h)^10), each channel clamped to [0, 1] and made
//   round(255 × value). A light's colour is its colour × its brightness; l points to the light
//   (against a directional light's direction), h is the unit half vector of l and the direction
//   to the eye (for parallel projection, against look-at). A point or cone light of radius above
//   0 falls off linearly to 0 at its radius; a cone light gives 0 where l makes more than its cone
//   angle (a half angle, in degrees) with the reverse of its direction. A light off adds nothing.
// - Light sampling facet: once per polygon, with its plane normal (Newell's, counter-clockwise
//   vertices face the normal) at its centroid; vertex: per pixel, with the vertex normals (the
//   plane normal for a vertex without) and positions interpolated perspective-correctly.
// - A polygon with a material takes the material's colour, surface, opacity, light sampling and
//   texture, else its own. A texel (nearest; (u, v) wrapped into [0, 1), v = 0 the top row)
//   modulates the lit colour with texture mode "lit", and replaces it without. (u, v) is
//   interpolated perspective-correctly with "foreshorten", else linearly on screen.
// - Opacity a below 1 blends: round(255 × (a × colour + (1 - a) × present / 255)); depth is
//   written as for an opaque polygon. Polygons blend in scene order, unsorted.
// - A clump's transform maps its vertices (rows: p' = (p, 1) × M), and its normals by the upper
//   3 × 3 then normalised (exact for rotations and uniform scaling); a child's points then go
//   through its parent's transform.

#include <stdint.h>

#include "outside/renderware/rw_types.h"
#include "outside/win32/win32_types.h"

extern "C" {

enum RwProjection { rwPERSPECTIVE = 1, rwPARALLEL = 2 };

// The device-control code that sets the size of the next copy of a camera's image.
enum { rwOUTPUTSIZE = 1000 };
// Its block. Pointer-wide: 16 bytes on a 64-bit system.
struct RwOutputSize {
    int32_t width, height;
    RwCamera *camera;
};

// Camera role: create with the image's width and height in pixels (null for a size below 1 or
// above 16384, a closed library or memory run out). The viewport and the cleared region are the
// whole image; black background; at the origin looking along -z with y up; near 0.1, far 1000;
// perspective; view window 0.5 × 0.5.
RwCamera *RwCreateCamera(int width, int height);
// Camera role: destroy. 0 for null or a camera not alive.
int RwDestroyCamera(RwCamera *camera);

// Camera role: the viewport inside the image that the projection fills, and the region cleared
// at each begin of update (each clipped to the image when used). Null for a negative width or
// height.
RwCamera *RwSetCameraViewport(RwCamera *camera, int x, int y, int width, int height);
RwCamera *RwSetCameraClearRegion(RwCamera *camera, int x, int y, int width, int height);

// Camera role: the background colour the cleared region takes.
RwCamera *RwSetCameraBackColor(RwCamera *camera, RwReal red, RwReal green, RwReal blue);

// Camera role: the backdrop raster, drawn at each begin of update over the viewport, scaled by
// nearest pixel (viewport pixel (i, j) shows raster pixel (i × raster width / viewport width,
// j × raster height / viewport height)). Not owned: a raster destroyed stops being a backdrop.
_RwRaster *RwGetCameraBackdrop(RwCamera const *camera);
RwCamera *RwSetCameraBackdrop(RwCamera *camera, _RwRaster *raster);
RwCamera *RwClearCameraBackdrop(RwCamera *camera);

// Camera role: the eye's position.
RwCamera *RwSetCameraPosition(RwCamera *camera, RwReal x, RwReal y, RwReal z);

// Camera role: look-at and look-up, set. Each set keeps the frame orthonormal: look-at is
// normalised and look-up made perpendicular to it (when the present up is parallel to the new
// look-at, up is made from the present right); a look-up is normalised after losing its part
// along look-at. Null, unchanged, for a zero vector or a look-up parallel to look-at.
RwCamera *RwSetCameraLookAt(RwCamera *camera, RwReal x, RwReal y, RwReal z);
RwCamera *RwSetCameraLookUp(RwCamera *camera, RwReal x, RwReal y, RwReal z);
// Camera role: look-at, look-up and look-right (look-at × look-up), read into `v`, answered.
RwVec3 *RwGetCameraLookAt(RwCamera const *camera, RwVec3 *v);
RwVec3 *RwGetCameraLookUp(RwCamera const *camera, RwVec3 *v);
RwVec3 *RwGetCameraLookRight(RwCamera const *camera, RwVec3 *v);

// Camera role: near and far clipping distances along look-at.
RwCamera *RwSetCameraNearClipping(RwCamera *camera, RwReal distance);
RwCamera *RwSetCameraFarClipping(RwCamera *camera, RwReal distance);

// Camera role: projection, 1 perspective or 2 parallel (null, unchanged, for another value).
RwCamera *RwSetCameraProjection(RwCamera *camera, int projection);

// Camera role: the view window's half width and half height: for perspective at distance 1
// from the eye, for parallel in model units. Null, unchanged, unless both are above 0.
RwCamera *RwSetCameraViewwindow(RwCamera *camera, RwReal half_width, RwReal half_height);

// Camera role: bind to a window of the window layer (kept; null unbinds).
RwCamera *RwSetCameraWindow(RwCamera *camera, HWND window);
HWND RwGetCameraWindow(RwCamera const *camera);

// Camera role: begin an update (the camera becomes the one rendering draws into, ending the
// update of any other; the cleared region takes the background colour, the backdrop is drawn and
// depth is reset) and end it. End answers null for a camera not in an update.
RwCamera *RwBeginCameraUpdate(RwCamera *camera);
RwCamera *RwEndCameraUpdate(RwCamera *camera);

// Device control. Code 1000 takes an RwOutputSize of its own size (any other size is refused)
// and sets the size of the camera's next copy; `value` is not used. 0 for anything refused:
// another code, a null block or camera, a size below 1 or above 16384.
int RwDeviceControl(int code, long value, void *block, long size);

// Camera role: copy the image to the device context at its origin, stretched by nearest pixel to
// the output size (the device-control size for this one copy, else the camera's own): output
// pixel (i, j) shows image pixel (i × width / output width, j × height / output height). 0 for a
// camera not alive or a context that does not take the pixels.
int RwCopyCameraImage(RwCamera *camera, HDC dc);

}
