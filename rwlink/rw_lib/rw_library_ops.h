#pragma once
// rwlink's binding to the RenderWare library: one wrapper per role, taking the driver's doubles
// and converting them to the library's single precision at the call. Everything above this file
// talks to the library through these wrappers.

#include "outside/renderware/rw_types.h"

// Library: open for the one device the library knows; non-zero on success. Opening an open
// library changes nothing, so this is safe to call before every use.
int rwl_open_library();
void rwl_close_library();

// Modelling.
int rwl_model_begin();
int rwl_model_end();
int rwl_clump_begin();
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
long rwl_add_vertex(double x, double y, double z);
long rwl_add_vertex_ext(double x, double y, double z, double u, double v, double nx, double ny, double nz);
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

// Polygons.
short rwl_polygon_tag(_rwpolygon *polygon);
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
