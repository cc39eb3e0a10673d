/*
 * Gathers the scene, camera, light, picking, modelling, clump, polygon, material, image and matrix
 * calls behind plain functions on raw library pointers. The library must be open before the others
 * are used. Geometry is built in an open clump, vertices first and then polygons naming them by
 * index, and the closed clump is put in a scene. Lights join the same scene, and a camera renders
 * it. Clumps, polygons and lights can each carry a caller's pointer, which is how the code above
 * finds its own data again from a library object.
 */
#pragma once
// rwlink's binding to the RenderWare library: one wrapper per role, taking the driver's doubles
// and converting them to the library's single precision at the call. Everything above this file
// talks to the library through these wrappers.

#include "outside/renderware/rw_pick.h"
#include "outside/renderware/rw_scene.h"
#include "outside/renderware/rw_types.h"
#include "outside/win32/win32_types.h"

// Library: open for the one device the library knows; non-zero on success. Opening an open
// library changes nothing, so this is safe to call before every use.
int rwl_open_library();
void rwl_close_library();
char *rwl_get_search_path(char *buffer, int size);
int rwl_set_search_path(char const *path, int flag);
int rwl_set_message_prefix(char const *prefix);
int rwl_set_first_library_setting(int value);
int rwl_set_second_library_setting(int value);

// Scenes.
RwScene *rwl_create_scene();
int rwl_destroy_scene(RwScene *scene);
RwScene *rwl_add_clump_to_scene(RwScene *scene, _clump *clump);
// Takes no scene because a clump belongs to at most one, which the library finds from the clump
// itself.
RwScene *rwl_remove_clump_from_scene(_clump *clump);
RwScene *rwl_add_light_to_scene(RwScene *scene, _rwlight *light);
// Like clumps, a light knows its scene. The rw_light destructor calls this before
// rwl_destroy_light, so the scene is not left holding a dead light.
RwScene *rwl_remove_light_from_scene(_rwlight *light);
RwScene *rwl_render_scene(RwScene *scene);
// Passes data unchanged to the callback for each light. UpdateEyeLights uses it to hand over a
// struct on its own stack, which must stay valid until this returns.
RwScene *rwl_for_all_lights(RwScene *scene, RwLightCallback callback, void *data);

// Cameras.
RwCamera *rwl_create_camera(int width, int height);
int rwl_destroy_camera(RwCamera *camera);
RwCamera *rwl_set_camera_viewport(RwCamera *camera, int x, int y, int width, int height);
RwCamera *rwl_set_camera_clear_region(RwCamera *camera, int x, int y, int width, int height);
RwCamera *rwl_set_camera_back_color(RwCamera *camera, double red, double green, double blue);
_RwRaster *rwl_get_camera_backdrop(RwCamera const *camera);
RwCamera *rwl_set_camera_backdrop(RwCamera *camera, _RwRaster *raster);
RwCamera *rwl_clear_camera_backdrop(RwCamera *camera);
RwCamera *rwl_set_camera_position(RwCamera *camera, double x, double y, double z);
RwCamera *rwl_set_camera_look_at(RwCamera *camera, double x, double y, double z);
RwCamera *rwl_set_camera_look_up(RwCamera *camera, double x, double y, double z);
// The [3] in the parameter is not checked by the compiler, since it is an ordinary pointer: the
// caller must supply room for three doubles.
int rwl_get_camera_look_at(RwCamera const *camera, double v[3]);
int rwl_get_camera_look_up(RwCamera const *camera, double v[3]);
int rwl_get_camera_look_right(RwCamera const *camera, double v[3]);
RwCamera *rwl_set_camera_near_clipping(RwCamera *camera, double distance);
RwCamera *rwl_set_camera_far_clipping(RwCamera *camera, double distance);
RwCamera *rwl_set_camera_projection(RwCamera *camera, int projection);
RwCamera *rwl_set_camera_viewwindow(RwCamera *camera, double half_width, double half_height);
RwCamera *rwl_set_camera_window(RwCamera *camera, HWND window);
// Rendering goes between this and rwl_end_camera_update; only then is the picture ready for
// rwl_copy_camera_image.
RwCamera *rwl_begin_camera_update(RwCamera *camera);
RwCamera *rwl_end_camera_update(RwCamera *camera);
int rwl_device_control(int code, long value, void *block, long size);
int rwl_copy_camera_image(RwCamera *camera, HDC dc);

// Lights.
_rwlight *rwl_create_light(int kind, double x, double y, double z, double brightness);
int rwl_destroy_light(_rwlight *light);
_rwlight *rwl_set_light_color(_rwlight *light, double red, double green, double blue);
_rwlight *rwl_set_light_direction(_rwlight *light, double x, double y, double z);
int rwl_get_light_direction(_rwlight const *light, double v[3]);
_rwlight *rwl_set_light_position(_rwlight *light, double x, double y, double z);
_rwlight *rwl_set_light_radius(_rwlight *light, double radius);
_rwlight *rwl_set_light_cone_angle(_rwlight *light, double degrees);
// The states rw_light passes are 1 for off and 2 for on, not 0 and 1.
_rwlight *rwl_set_light_state(_rwlight *light, int state);
// rw_light stores an integer tag here, cast to a pointer, so the value read back must be compared
// and not dereferenced.
_rwlight *rwl_set_light_data(_rwlight *light, void *data);
void *rwl_get_light_data(_rwlight const *light);

// Picking.
RwPickRecord *rwl_pick_scene(RwScene *scene, int x, int y, RwCamera *camera, RwPickRecord *record);

// Modelling.
int rwl_model_begin();
int rwl_model_end();
int rwl_clump_begin();
// Closes the clump opened by the matching rwl_clump_begin. Pairs may nest, and an inner pair makes
// a child of the outer clump.
_clump *rwl_clump_end(_clump **where);
int rwl_material_begin();
int rwl_material_end();
int rwl_set_color(double red, double green, double blue);
int rwl_set_surface(double ambient, double diffuse, double specular);
int rwl_set_opacity(double opacity);
int rwl_set_geometry_sampling(int sampling);
int rwl_set_light_sampling(int sampling);
int rwl_set_texture_modes(unsigned long modes);
int rwl_set_hints(unsigned long hints);
int rwl_set_modelling_mode(unsigned long mode);
// Polygons must use the returned index, not the caller's own numbering. Single precision holds
// whole numbers exactly only up to 16777216, so an x of 16777217.0 arrives as 16777216.
long rwl_add_vertex(double x, double y, double z);
long rwl_add_vertex_ext(double x, double y, double z, double u, double v, double nx, double ny, double nz);
// Reads count indices from the array. The tag has only 16 bits, so 32767 is the largest number it
// can carry.
_rwpolygon *rwl_add_polygon(int count, long const *indices, short tag);

// Clumps.
int rwl_destroy_clump(_clump *clump);
_clump *rwl_set_clump_data(_clump *clump, void *data);
void *rwl_get_clump_data(_clump *clump);
long rwl_clump_num_vertices(_clump *clump);
long rwl_clump_num_polygons(_clump *clump);
_clump *rwl_set_clump_vertex(_clump *clump, long index, double x, double y, double z);
_clump *rwl_set_clump_vertex_normal(_clump *clump, long index, double nx, double ny, double nz);
int rwl_get_clump_vertex_uv(_clump *clump, long index, double &u, double &v);
_clump *rwl_for_all_polygons(_clump *clump, RwPolygonCallback callback, void *data);
_clump *rwl_transform_clump(_clump *clump, RwMatrix4d const *matrix);
_clump *rwl_set_clump_state(_clump *clump, int state);
_clump *rwl_first_child_clump(_clump *clump);

// Polygons.
short rwl_polygon_tag(_rwpolygon *polygon);
// rw_sketch stores a pointer into its entry array here, so that array must live as long as the
// clump's polygons.
_rwpolygon *rwl_set_polygon_data(_rwpolygon *polygon, void *data);
void *rwl_get_polygon_data(_rwpolygon *polygon);
_rwpolygon *rwl_set_polygon_material(_rwpolygon *polygon, _rwmaterial *material);
_rwmaterial *rwl_get_polygon_material(_rwpolygon *polygon);
_rwpolygon *rwl_set_polygon_surface(_rwpolygon *polygon, double ambient, double diffuse, double specular);
_rwpolygon *rwl_set_polygon_light_sampling(_rwpolygon *polygon, int sampling);

// Materials.
_rwmaterial *rwl_create_material();
_rwmaterial *rwl_duplicate_material(_rwmaterial const *material);
int rwl_destroy_material(_rwmaterial *material);
// The colour read into v; 0 for a material not alive.
int rwl_get_material_color(_rwmaterial const *material, double v[3]);
_rwmaterial *rwl_set_material_color(_rwmaterial *material, double red, double green, double blue);
_rwmaterial *rwl_set_material_surface(_rwmaterial *material, double ambient, double diffuse, double specular);
_rwmaterial *rwl_set_material_opacity(_rwmaterial *material, double opacity);
_rwmaterial *rwl_set_material_light_sampling(_rwmaterial *material, int sampling);
_rwmaterial *rwl_set_material_texture(_rwmaterial *material, _RwTexture *texture);
_rwmaterial *rwl_set_material_mode(_rwmaterial *material, unsigned long mode);

// Images.
_RwRaster *rwl_read_raster(char const *name, unsigned long flags);
_RwTexture *rwl_create_texture(_RwRaster *raster);
int rwl_destroy_raster(_RwRaster *raster);

// Matrices.
RwMatrix4d *rwl_obtain_matrix();
RwMatrix4d *rwl_set_matrix_element(RwMatrix4d *matrix, int row, int column, double value);
void rwl_release_matrix(RwMatrix4d *matrix);
