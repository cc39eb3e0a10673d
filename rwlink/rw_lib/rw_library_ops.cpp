// The wrappers over the library's entry points.

#include "rwlink/rw_lib/rw_library_ops.h"

#include "outside/renderware/renderware.h"

namespace {
// Narrows the callers' doubles to the library's real type. Every floating value sent to the
// library from here passes through it, so digits beyond RwReal are lost: where that is a float,
// 0.1 reads back as about 0.1000000015. Integers, flags and pointers go on unchanged.
inline RwReal f(double d) { return (RwReal)d; }

// Finishes the vector readers. got is the library's own answer, null when it had nothing to give;
// out is then left as it was and the result is 0. v has to stay a reference: callers pass the
// getter call and its local in one argument list, whose order of evaluation is not fixed, and a
// copy could be taken before the getter fills the local.
int widen(RwVec3 const *got, RwVec3 const &v, double out[3]) {
    if (got == nullptr)
        return 0;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    return 1;
}
}  // namespace

// The string names the Windows device. The other wrappers rely on the library being open, and none
// of them tests for it.
int rwl_open_library() { return RwOpen("MSWindows"); }
void rwl_close_library() { RwClose(); }
char *rwl_get_search_path(char *buffer, int size) { return RwGetSearchPath(buffer, size); }
int rwl_set_search_path(char const *path, int flag) { return RwSetSearchPath(path, flag); }
int rwl_set_message_prefix(char const *prefix) { return RwSetMessagePrefix(prefix); }
int rwl_set_first_library_setting(int value) { return RwSetFirstLibrarySetting(value); }
int rwl_set_second_library_setting(int value) { return RwSetSecondLibrarySetting(value); }

RwScene *rwl_create_scene() { return RwCreateScene(); }
int rwl_destroy_scene(RwScene *scene) { return RwDestroyScene(scene); }
RwScene *rwl_add_clump_to_scene(RwScene *scene, _clump *clump) { return RwAddClumpToScene(scene, clump); }
// Takes no scene, unlike the call that adds: the clump alone is enough for the library to find it.
// Lights work the same way.
RwScene *rwl_remove_clump_from_scene(_clump *clump) { return RwRemoveClumpFromScene(clump); }
RwScene *rwl_add_light_to_scene(RwScene *scene, _rwlight *light) { return RwAddLightToScene(scene, light); }
RwScene *rwl_remove_light_from_scene(_rwlight *light) { return RwRemoveLightFromScene(light); }
RwScene *rwl_render_scene(RwScene *scene) { return RwRenderScene(scene); }
// data is handed on untouched for the callback, so it has to stay valid until this call returns.
RwScene *rwl_for_all_lights(RwScene *scene, RwLightCallback callback, void *data) {
    return RwForAllLightsInScene(scene, callback, data);
}

RwCamera *rwl_create_camera(int width, int height) { return RwCreateCamera(width, height); }
int rwl_destroy_camera(RwCamera *camera) { return RwDestroyCamera(camera); }
RwCamera *rwl_set_camera_viewport(RwCamera *camera, int x, int y, int width, int height) {
    return RwSetCameraViewport(camera, x, y, width, height);
}
RwCamera *rwl_set_camera_clear_region(RwCamera *camera, int x, int y, int width, int height) {
    return RwSetCameraClearRegion(camera, x, y, width, height);
}
RwCamera *rwl_set_camera_back_color(RwCamera *camera, double red, double green, double blue) {
    return RwSetCameraBackColor(camera, f(red), f(green), f(blue));
}
_RwRaster *rwl_get_camera_backdrop(RwCamera const *camera) { return RwGetCameraBackdrop(camera); }
RwCamera *rwl_set_camera_backdrop(RwCamera *camera, _RwRaster *raster) { return RwSetCameraBackdrop(camera, raster); }
RwCamera *rwl_clear_camera_backdrop(RwCamera *camera) { return RwClearCameraBackdrop(camera); }
RwCamera *rwl_set_camera_position(RwCamera *camera, double x, double y, double z) {
    return RwSetCameraPosition(camera, f(x), f(y), f(z));
}
RwCamera *rwl_set_camera_look_at(RwCamera *camera, double x, double y, double z) {
    return RwSetCameraLookAt(camera, f(x), f(y), f(z));
}
RwCamera *rwl_set_camera_look_up(RwCamera *camera, double x, double y, double z) {
    return RwSetCameraLookUp(camera, f(x), f(y), f(z));
}
int rwl_get_camera_look_at(RwCamera const *camera, double v[3]) {
    RwVec3 r{0, 0, 0};
    // v is written only when the answer is 1, so a caller may preset a fallback in it. The other
    // look vectors and the light direction follow the same rule.
    return widen(RwGetCameraLookAt(camera, &r), r, v);
}
int rwl_get_camera_look_up(RwCamera const *camera, double v[3]) {
    RwVec3 r{0, 0, 0};
    return widen(RwGetCameraLookUp(camera, &r), r, v);
}
int rwl_get_camera_look_right(RwCamera const *camera, double v[3]) {
    RwVec3 r{0, 0, 0};
    return widen(RwGetCameraLookRight(camera, &r), r, v);
}
RwCamera *rwl_set_camera_near_clipping(RwCamera *camera, double distance) {
    return RwSetCameraNearClipping(camera, f(distance));
}
// Near and far are narrowed separately, so two distances that differ as doubles can become equal:
// as floats, 16777216 and 16777217 are both 16777216.
RwCamera *rwl_set_camera_far_clipping(RwCamera *camera, double distance) {
    return RwSetCameraFarClipping(camera, f(distance));
}
RwCamera *rwl_set_camera_projection(RwCamera *camera, int projection) {
    return RwSetCameraProjection(camera, projection);
}
RwCamera *rwl_set_camera_viewwindow(RwCamera *camera, double half_width, double half_height) {
    return RwSetCameraViewwindow(camera, f(half_width), f(half_height));
}
RwCamera *rwl_set_camera_window(RwCamera *camera, HWND window) { return RwSetCameraWindow(camera, window); }
// Opens the bracket in which scenes are rendered to this camera; rwl_end_camera_update closes it,
// and each begin needs its end.
RwCamera *rwl_begin_camera_update(RwCamera *camera) { return RwBeginCameraUpdate(camera); }
RwCamera *rwl_end_camera_update(RwCamera *camera) { return RwEndCameraUpdate(camera); }
// block and size are passed on as given, so size has to match what block really points to.
int rwl_device_control(int code, long value, void *block, long size) {
    return RwDeviceControl(code, value, block, size);
}
int rwl_copy_camera_image(RwCamera *camera, HDC dc) { return RwCopyCameraImage(camera, dc); }

_rwlight *rwl_create_light(int kind, double x, double y, double z, double brightness) {
    return RwCreateLight(kind, f(x), f(y), f(z), f(brightness));
}
int rwl_destroy_light(_rwlight *light) { return RwDestroyLight(light); }
_rwlight *rwl_set_light_color(_rwlight *light, double red, double green, double blue) {
    return RwSetLightColor(light, f(red), f(green), f(blue));
}
_rwlight *rwl_set_light_direction(_rwlight *light, double x, double y, double z) {
    return RwSetLightDirection(light, f(x), f(y), f(z));
}
int rwl_get_light_direction(_rwlight const *light, double v[3]) {
    RwVec3 r{0, 0, 0};
    return widen(RwGetLightDirection(light, &r), r, v);
}
_rwlight *rwl_set_light_position(_rwlight *light, double x, double y, double z) {
    return RwSetLightPosition(light, f(x), f(y), f(z));
}
_rwlight *rwl_set_light_radius(_rwlight *light, double radius) { return RwSetLightRadius(light, f(radius)); }
// No unit is converted here. The angle is taken as degrees, so a caller holding radians converts
// first: pi/4 goes in as 45.
_rwlight *rwl_set_light_cone_angle(_rwlight *light, double degrees) { return RwSetLightConeAngle(light, f(degrees)); }
_rwlight *rwl_set_light_state(_rwlight *light, int state) { return RwSetLightState(light, state); }
// Only the pointer is stored. Nothing here frees what it points to, not even rwl_destroy_light, so
// the caller releases it.
_rwlight *rwl_set_light_data(_rwlight *light, void *data) { return RwSetLightData(light, data); }
void *rwl_get_light_data(_rwlight const *light) { return RwGetLightData(light); }

RwPickRecord *rwl_pick_scene(RwScene *scene, int x, int y, RwCamera *camera, RwPickRecord *record) {
    return RwPickScene(scene, x, y, camera, record);
}
// Opens the outermost bracket of a build. CRwInterface forwards its calls here, and the order is
// model begin, clump begin, vertices and polygons, clump end, model end.
int rwl_model_begin() { return RwModelBegin(); }
int rwl_model_end() { return RwModelEnd(); }
int rwl_clump_begin() { return RwClumpBegin(); }
_clump *rwl_clump_end(_clump **where) { return RwClumpEnd(where); }
int rwl_material_begin() { return RwMaterialBegin(); }
int rwl_material_end() { return RwMaterialEnd(); }
int rwl_set_color(double red, double green, double blue) { return RwSetColor(f(red), f(green), f(blue)); }
int rwl_set_surface(double ambient, double diffuse, double specular) {
    return RwSetSurface(f(ambient), f(diffuse), f(specular));
}
int rwl_set_opacity(double opacity) { return RwSetOpacity(f(opacity)); }
// Takes a plain int, to which CRwInterface's enum converts by itself. The script writer shows the
// values: 1 is PointCloud, 2 WireFrame, 4 Solid. For light sampling, 1 is Facet and 2 Vertex.
int rwl_set_geometry_sampling(int sampling) { return RwSetGeometrySampling(sampling); }
int rwl_set_light_sampling(int sampling) { return RwSetLightSampling(sampling); }
// A set of bits: 1 is Lit and 2 is Forshorten, so 3 asks for both.
int rwl_set_texture_modes(unsigned long modes) { return RwSetTextureModes(modes); }
// Also bits: 1 is Container, 2 HS, 4 Editable, so 6 means HS and Editable.
int rwl_set_hints(unsigned long hints) { return RwSetHints(hints); }
int rwl_set_modelling_mode(unsigned long mode) { return RwSetModellingMode(mode); }
// The answer is the index that rwl_add_polygon expects. It counts from 1 within the clump, so the
// first triangle of a new clump is 1, 2, 3.
long rwl_add_vertex(double x, double y, double z) { return RwAddVertex(f(x), f(y), f(z)); }
// The order is position, texture coordinates, normal. All eight are doubles, so the compiler will
// not notice u, v and the normal being swapped; the script text puts the normal before UV.
long rwl_add_vertex_ext(double x, double y, double z, double u, double v, double nx, double ny, double nz) {
    return RwAddVertexExt(f(x), f(y), f(z), f(u), f(v), f(nx), f(ny), f(nz));
}
// count is not tested here, whereas the script writer silently drops polygons of fewer than 3
// vertices. CRwInterface::Polygon turns the returned pointer into 1 or 0. A tag has to fit a
// short: with 16 bits, 40000 would arrive as -25536.
_rwpolygon *rwl_add_polygon(int count, long const *indices, short tag) { return RwAddPolygon(count, indices, tag); }

int rwl_destroy_clump(_clump *clump) { return RwDestroyClump(clump); }
// As with lights, the clump holds a bare pointer and rwl_destroy_clump frees nothing behind it on
// this side.
_clump *rwl_set_clump_data(_clump *clump, void *data) { return RwSetClumpData(clump, data); }
void *rwl_get_clump_data(_clump *clump) { return RwGetClumpData(clump); }
long rwl_clump_num_vertices(_clump *clump) { return RwGetClumpNumVertices(clump); }
long rwl_clump_num_polygons(_clump *clump) { return RwGetClumpNumPolygons(clump); }
// Moves one vertex of an existing clump. index counts from 1, as in the answers of rwl_add_vertex,
// so a loop from 0 would be off by one.
_clump *rwl_set_clump_vertex(_clump *clump, long index, double x, double y, double z) {
    return RwSetClumpVertex(clump, index, f(x), f(y), f(z));
}
_clump *rwl_set_clump_vertex_normal(_clump *clump, long index, double nx, double ny, double nz) {
    return RwSetClumpVertexNormal(clump, index, f(nx), f(ny), f(nz));
}
int rwl_get_clump_vertex_uv(_clump *clump, long index, double &u, double &v) {
    RwReal fu = 0, fv = 0;
    // Unlike the vector readers, this one writes its outputs whatever the answer; they are 0, 0 if
    // the library leaves the locals alone. Since 0, 0 is also a valid coordinate pair, callers
    // have to test the answer and not the values.
    int const has = RwGetClumpVertexUV(clump, index, &fu, &fv);
    u = fu;
    v = fv;
    return has;
}
_clump *rwl_for_all_polygons(_clump *clump, RwPolygonCallback callback, void *data) {
    return RwForAllPolygonsInClump(clump, callback, data);
}
// The caller keeps the matrix: CRwInterface::TransformClump releases it as soon as this returns.
_clump *rwl_transform_clump(_clump *clump, RwMatrix4d const *matrix) { return RwTransformClump(clump, matrix); }
_clump *rwl_set_clump_state(_clump *clump, int state) { return RwSetClumpState(clump, state); }

// Gives back the tag passed to rwl_add_polygon, which lets a polygon be traced to what it was made
// from.
short rwl_polygon_tag(_rwpolygon *polygon) { return RwGetPolygonTag(polygon); }
_rwpolygon *rwl_set_polygon_data(_rwpolygon *polygon, void *data) { return RwSetPolygonData(polygon, data); }
void *rwl_get_polygon_data(_rwpolygon *polygon) { return RwGetPolygonData(polygon); }
_rwpolygon *rwl_set_polygon_material(_rwpolygon *polygon, _rwmaterial *material) {
    return RwSetPolygonMaterial(polygon, material);
}
_rwmaterial *rwl_get_polygon_material(_rwpolygon *polygon) { return RwGetPolygonMaterial(polygon); }
_rwpolygon *rwl_set_polygon_surface(_rwpolygon *polygon, double ambient, double diffuse, double specular) {
    return RwSetPolygonSurface(polygon, f(ambient), f(diffuse), f(specular));
}
_rwpolygon *rwl_set_polygon_light_sampling(_rwpolygon *polygon, int sampling) {
    return RwSetPolygonLightSampling(polygon, sampling);
}

_rwmaterial *rwl_create_material() { return RwCreateMaterial(); }
_rwmaterial *rwl_duplicate_material(_rwmaterial const *material) {
    // The one wrapper that tests an argument: null gives null without reaching the library, so the
    // answer of rwl_get_polygon_material can be passed straight in. A copy that is made is a
    // separate material, to be destroyed separately.
    return material == nullptr ? nullptr : RwDuplicateMaterial(material);
}
int rwl_destroy_material(_rwmaterial *material) { return RwDestroyMaterial(material); }
_clump *rwl_first_child_clump(_clump *clump) { return RwGetFirstChildClump(clump); }

int rwl_get_material_color(_rwmaterial const *material, double v[3]) {
    RwRGB c{0, 0, 0};
    // Done by hand because widen takes an RwVec3 and colours come as RwRGB. The rule is the same:
    // on 0, v is left as it was.
    if (RwGetMaterialColor(material, &c) == nullptr)
        return 0;
    v[0] = c.red;
    v[1] = c.green;
    v[2] = c.blue;
    return 1;
}
_rwmaterial *rwl_set_material_color(_rwmaterial *material, double red, double green, double blue) {
    return RwSetMaterialColor(material, f(red), f(green), f(blue));
}
_rwmaterial *rwl_set_material_surface(_rwmaterial *material, double ambient, double diffuse, double specular) {
    return RwSetMaterialSurface(material, f(ambient), f(diffuse), f(specular));
}
_rwmaterial *rwl_set_material_opacity(_rwmaterial *material, double opacity) {
    return RwSetMaterialOpacity(material, f(opacity));
}
_rwmaterial *rwl_set_material_light_sampling(_rwmaterial *material, int sampling) {
    return RwSetMaterialLightSampling(material, sampling);
}
_rwmaterial *rwl_set_material_texture(_rwmaterial *material, _RwTexture *texture) {
    return RwSetMaterialTexture(material, texture);
}
_rwmaterial *rwl_set_material_mode(_rwmaterial *material, unsigned long mode) {
    return RwSetMaterialMode(material, mode);
}

// First step in giving a material a picture: the raster read here goes to rwl_create_texture, and
// that texture to rwl_set_material_texture. Check each pointer before the next step, as no wrapper
// does.
_RwRaster *rwl_read_raster(char const *name, unsigned long flags) { return RwReadRaster(name, flags); }
_RwTexture *rwl_create_texture(_RwRaster *raster) { return RwCreateTexture(raster); }
int rwl_destroy_raster(_RwRaster *raster) { return RwDestroyRaster(raster); }

// Borrowed from the library and given back with rwl_release_matrix. It can be null, which
// CRwInterface::TransformClump tests before use.
RwMatrix4d *rwl_obtain_matrix() { return RwObtainScratchMatrix(); }
// Sets a single element and leaves the others alone. Nothing here clears a borrowed matrix, so
// write every element before using it.
RwMatrix4d *rwl_set_matrix_element(RwMatrix4d *matrix, int row, int column, double value) {
    return RwSetMatrixElement(matrix, row, column, f(value));
}
// The pointer must not be used after this, since the library may hand the same matrix out again.
void rwl_release_matrix(RwMatrix4d *matrix) { RwReleaseScratchMatrix(matrix); }
