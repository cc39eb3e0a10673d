#pragma once
// The clump-level operations around the sketch: materials and their texture cache, the polygon
// visitors that recolour and highlight parts of a clump, the process-wide surface and texture
// settings, the transform conversion and the surface clumps.

#include "intersct/interface/tk_list.h"
#include "outside/renderware/rw_types.h"

class ENTITY;
class rgb_color;
class surface;
class transf;
struct render_sketch_props;

class option_header;
class module_debug;
extern option_header rw_use_normals_option;
extern option_header rw_incremental_facetting_option;
extern module_debug rw_sket_module_header;
extern module_debug rw_utl_module_header;

// One cached texture and the file name it was read from (an owned copy). The texture itself
// lives as long as the library.
class rw_texture_list_object : public reference_list_object {
public:
    _RwTexture *texture;
    char *name;
    rw_texture_list_object(_RwTexture *t, char const *n);
    ~rw_texture_list_object();
    rw_texture_list_object(rw_texture_list_object const &) = delete;
    rw_texture_list_object &operator=(rw_texture_list_object const &) = delete;
};

// The textures of one context, found by file name ignoring case. Owns its objects.
class rw_texture_list : public reference_list {
public:
    rw_texture_list() = default;
    rw_texture_list(rw_texture_list const &) = delete;
    rw_texture_list &operator=(rw_texture_list const &) = delete;
    ~rw_texture_list();
    rw_texture_list_object *find_texture_name(char const *name);
};

// Materials that rwlink's entries and the current material share. The library counts uses per
// holder of a handle; rwlink keeps one library use per material and counts its own holders, so a
// material goes when the last entry (or the current-material slot) lets it go.
_rwmaterial *rw_material_new();  // one library use, no holder yet
void rw_material_hold(_rwmaterial *m);
void rw_material_release(_rwmaterial *m);
// The process-wide current material, replaced at every property notification; null at load.
// Setting null lets the current one go (the driver's stop does so before the library closes).
_rwmaterial *rw_current_material();
void rw_set_current_material(_rwmaterial *m);

// The flags a texture file is read with under the current gamma and dithering settings.
unsigned long TextureReadFlags();
void SetRwMaterialProps(_rwmaterial *material, render_sketch_props const &props, rw_texture_list *textures);
void transfToRwMatrix(transf const &t, RwMatrix4d *m);

// Polygon visitors; each answers 1.
int SetRwColor(ENTITY *entity, _clump *clump, rgb_color const &colour);
int SetRwHighlight(ENTITY *entity, _clump *clump, int on, _rwmaterial *material);
int SetRwSurface(ENTITY *entity, _clump *clump, double ambient, double diffuse, double specular);
int SetRwLightSampling(ENTITY *entity, _clump *clump, RwLightSampling sampling);
int GetRwHighlight(ENTITY const *entity, _clump *clump);

// Surface clumps: a grid mesh of the surface, not added to any scene; null without a mesh.
_clump *CreateClumpFromSurface(surface *s, double u0, double u1, double v0, double v1, int nu, int nv,
                               rgb_color const &colour);
void UpdateClumpVertices(_clump *clump, surface *s);

// Process-wide settings. A reflection or opacity value outside [0, 1] keeps the old one.
void GetDefaultRwSurfaceReflection(double &ambient, double &diffuse, double &specular);
void SetDefaultRwSurfaceReflection(double ambient, double diffuse, double specular);
void ResetDefaultRwSurfaceReflection();
double GetDefaultRwSurfaceOpacity();
void SetDefaultRwSurfaceOpacity(double opacity);
int GetTextureGammaCorrection();
void SetTextureGammaCorrection(int on);
int GetTextureDithering();
void SetTextureDithering(int on);
