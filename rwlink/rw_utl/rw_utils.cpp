// Materials, the texture cache, the polygon visitors, the settings and the surface clumps.

#include "rwlink/rw_utl/rw_utils.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <unordered_map>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/tesskit/indexed_mesh.h"
#include "outside/tesskit/surface_grid.h"
#include "renderkit/intrface/render_api.h"
#include "rwlink/rw_context/rw_context.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "viewkit/color/rgb_color.h"
#include "viewkit/sketch/render_sketch.h"

// The load order of the driver: the "rwdisplay" method, the context type, the sketch's module,
// the two options, then this module.
METHOD_ID const rwdisplay_method("rwdisplay", "rwdisplay");
// Objects at namespace scope in one source file are constructed in the order they are defined, so
// moving one of these lines changes the load order.
rendering_context_type const RenderWare_Context_Type("rw_context");
module_debug rw_sket_module_header("rw_sket");
option_header rw_use_normals_option("rw_use_normals", 1);
option_header rw_incremental_facetting_option("rw_incr#emental_facetting", 1);
module_debug rw_utl_module_header("rw_utl");

namespace {

// In the order ambient, diffuse, specular. ResetDefaultRwSurfaceReflection repeats these three
// numbers, so a change here must be made there too.
double default_reflection[3] = {0.2, 0.6, 0.2};
double default_opacity = 1.0;
int gamma_correction = 0;
int dithering = 0;

// Both ends are allowed. A NaN fails both comparisons, so the setters turn it away as out of
// range.
inline bool unit_range(double d) { return d >= 0.0 && d <= 1.0; }

// Holders of each material rwlink keeps a library use of.
std::unordered_map<_rwmaterial *, int> &holders() {
    // Built on the first call, so the table is ready even when another source file's static set-up
    // asks for it. A count of 0 means made but not yet held.
    static std::unordered_map<_rwmaterial *, int> h;
    return h;
}

// This slot counts as one holder of the material it names.
_rwmaterial *current_material = nullptr;

char *copy_name(char const *n) {
    if (n == nullptr)
        return nullptr;
    // The length leaves out the terminating zero, hence the extra byte in both the allocation and
    // the copy. The caller owns the array and must free it with delete[].
    size_t const len = strlen(n);
    char *c = new char[len + 1];
    memcpy(c, n, len + 1);
    return c;
}

}  // namespace

// Materials.

_rwmaterial *rw_material_new() {
    // Recording the material at 0 is what lets hold and release recognise it; a handle missing
    // from the table is ignored by both. A failed creation returns null and records nothing.
    _rwmaterial *m = rwl_create_material();
    if (m != nullptr)
        holders()[m] = 0;
    return m;
}

void rw_material_hold(_rwmaterial *m) {
    if (m == nullptr)
        return;
    auto it = holders().find(m);
    if (it != holders().end())
        ++it->second;
}

// The last holder's release destroys the material. With entries 1 and 2 as its only holders, the
// first release takes the count from 2 to 1 and the second to 0. A material still at 0 is
// destroyed by a single release.
void rw_material_release(_rwmaterial *m) {
    if (m == nullptr)
        return;
    auto it = holders().find(m);
    if (it == holders().end())
        return;
    if (--it->second <= 0) {
        // The record goes before the handle does, so the table never lists a destroyed material.
        holders().erase(it);
        rwl_destroy_material(m);
    }
}

_rwmaterial *rw_current_material() { return current_material; }

void rw_set_current_material(_rwmaterial *m) {
    if (m == current_material)
        return;
    // The slot already names the new material when the old one is released, so a release that
    // destroys the old one leaves no stale handle here.
    _rwmaterial *const old = current_material;
    current_material = m;
    rw_material_hold(m);
    rw_material_release(old);
}

// Textures.

rw_texture_list_object::rw_texture_list_object(_RwTexture *t, char const *n) : texture(t), name(copy_name(n)) {}

rw_texture_list_object::~rw_texture_list_object() { delete[] name; }

rw_texture_list::~rw_texture_list() {
    // Each object is unlinked before it is deleted. Deletion here ignores the reference taken when
    // the texture was cached.
    while (tk_list_object *o = del_head())
        delete static_cast<rw_texture_list_object *>(o);
}

// A linear search that returns the first match, so "Wood" and "wood" share one cached texture.
// Objects without a name are passed over.
rw_texture_list_object *rw_texture_list::find_texture_name(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (tk_list_object *o = head_obj; o != nullptr; o = o->next) {
        auto *t = static_cast<rw_texture_list_object *>(o);
        if (t->name != nullptr && strcasecmp(t->name, name) == 0)
            return t;
    }
    return nullptr;
}

// With both settings off the flags are 4 + 0 + 1 = 5; gamma alone gives 21, dithering alone 6, and
// both 22.
unsigned long TextureReadFlags() { return 4ul + (gamma_correction ? 16ul : 0ul) + (dithering ? 2ul : 1ul); }

void SetRwMaterialProps(_rwmaterial *material, render_sketch_props const &props, rw_texture_list *textures) {
    if (material == nullptr)
        return;
    rwl_set_material_color(material, props.red, props.green, props.blue);
    // If the query leaves the mode untouched, the starting value 2 selects vertex sampling; only
    // mode 0 selects facet sampling.
    Render_Mode mode = Render_Mode(2);
    api_rh_get_render_mode(mode);
    rwl_set_material_light_sampling(material, (int)mode == 0 ? rwFACET : rwVERTEX);
    // Ambient comes from the process-wide default, while diffuse and specular come from the
    // properties. A later change of that default does not reach materials already set here.
    rwl_set_material_surface(material, default_reflection[0], props.diffuse, props.specular);
    rwl_set_material_opacity(material, props.transparency);
    rwl_set_material_mode(material, 1);
    // Only a context's list can keep a texture; a file that does not read is tried again next time.
    if (props.texture_name == nullptr || textures == nullptr)
        return;
    _RwTexture *texture = nullptr;
    // A cached texture is reused as it was read, so changed gamma or dithering settings affect
    // only names not yet in this list.
    if (rw_texture_list_object *found = textures->find_texture_name(props.texture_name)) {
        texture = found->texture;
    } else if (_RwRaster *raster = rwl_read_raster(props.texture_name, TextureReadFlags())) {
        texture = rwl_create_texture(raster);
        // The texture holds a copy of the picture.
        rwl_destroy_raster(raster);
        if (texture != nullptr) {
            auto *o = new rw_texture_list_object(texture, props.texture_name);
            // The list's own reference: a sweep of unreferenced objects leaves cached textures alone.
            o->inc_references();
            textures->add_tail(o);
        }
    }
    if (texture != nullptr)
        rwl_set_material_texture(material, texture);
}

// Lays the transform out for row vectors: the 3 by 3 part fills rows 0 to 2 and the translation
// goes in row 3. A shift of (5, 0, 0) therefore puts 5 at element (3, 0).
void transfToRwMatrix(transf const &t, RwMatrix4d *m) {
    if (m == nullptr)
        return;
    matrix const a = t.affine();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            rwl_set_matrix_element(m, i, j, a.element(i, j));
        rwl_set_matrix_element(m, i, 3, 0.0);
    }
    vector const tr = t.translation();
    rwl_set_matrix_element(m, 3, 0, tr.x());
    rwl_set_matrix_element(m, 3, 1, tr.y());
    rwl_set_matrix_element(m, 3, 2, tr.z());
    rwl_set_matrix_element(m, 3, 3, t.scaling());
}

// Polygon visitors.

namespace {

// The entry a polygon points at, when the visitor visits it.
struct visit {
    ENTITY const *entity;
    int all;  // the entity is the clump's entry 0
};

// Null means the polygon is to be skipped: it has no entry, or its entry belongs to another entity
// and the visit does not cover the whole clump.
EntityData *visited(_rwpolygon *p, visit const &v) {
    auto *e = static_cast<EntityData *>(rwl_get_polygon_data(p));
    if (e == nullptr)
        return nullptr;
    return v.all || e->entity == v.entity ? e : nullptr;
}

// Asking for the top-level entity selects every polygon that has an entry; any other entity
// selects only polygons whose own entry names it. A clump without user data never counts as a
// whole-clump visit.
visit visit_of(ENTITY const *entity, _clump *clump) {
    auto *entries = static_cast<EntityData *>(rwl_get_clump_data(clump));
    return visit{entity, entries != nullptr && entries[0].entity == entity};
}

// Calls f for each selected polygon until f answers false. The library takes a plain function and
// one pointer, so the inner lambda captures nothing and gets the visit and f through the pack,
// which lives only for this call.
template <class F>
void each_visited(_clump *clump, visit const &v, F f) {
    struct pack {
        visit const *v;
        F *f;
    } data{&v, &f};
    rwl_for_all_polygons(
        clump,
        [](_rwpolygon *p, void *d) -> _rwpolygon * {
            auto *k = static_cast<pack *>(d);
            if (EntityData *e = visited(p, *k->v))
                return (*k->f)(p, e) ? p : nullptr;
            return p;
        },
        &data);
}

}  // namespace

// All the selected entries end up sharing one duplicate, copied from the first selected entry's
// material, so they also take over that material's other properties. If entries 1 and 2 were the
// only holders of A and entry 3 of B, the duplicate ends with three holders and A and B are
// destroyed.
int SetRwColor(ENTITY *entity, _clump *clump, rgb_color const &colour) {
    if (clump == nullptr)
        return 1;
    visit const v = visit_of(entity, clump);
    _rwmaterial *dup = nullptr;
    int first = 1;
    each_visited(clump, v, [&](_rwpolygon *p, EntityData *e) {
        if (first) {
            first = 0;
            dup = rwl_duplicate_material(e->material);
            if (dup == nullptr)
                return false;
            holders()[dup] = 0;
            rwl_set_material_color(dup, colour.red(), colour.green(), colour.blue());
        }
        if (e->material != dup) {
            // The entry's hold moves from its old material to the duplicate.
            rw_material_hold(dup);
            rw_material_release(e->material);
            e->material = dup;
        }
        // A highlighted polygon keeps its highlight material. Its new colour shows once
        // SetRwHighlight puts the entry's material back.
        if (!e->highlighted)
            rwl_set_polygon_material(p, dup);
        return true;
    });
    // Made but taken by no entry.
    if (dup != nullptr && holders().count(dup) && holders()[dup] == 0) {
        holders().erase(dup);
        rwl_destroy_material(dup);
    }
    return 1;
}

// The material decides what happens to the polygons: non-null highlights them, null gives them
// back their entries' materials. The on flag is stored only in entry 0, and only for the top-level
// entity. No hold is taken on the highlight material.
int SetRwHighlight(ENTITY *entity, _clump *clump, int on, _rwmaterial *material) {
    if (clump == nullptr)
        return 1;
    visit const v = visit_of(entity, clump);
    // Polygons of faces point at later entries, so the visit below would not reach entry 0.
    // GetRwHighlight reads this flag for the top-level entity.
    if (v.all)
        static_cast<EntityData *>(rwl_get_clump_data(clump))[0].highlighted = on;
    each_visited(clump, v, [&](_rwpolygon *p, EntityData *e) {
        if (material != nullptr) {
            e->highlighted = 1;
            rwl_set_polygon_material(p, material);
        } else {
            e->highlighted = 0;
            rwl_set_polygon_material(p, e->material);
        }
        return true;
    });
    return 1;
}

int GetRwHighlight(ENTITY const *entity, _clump *clump) {
    if (clump == nullptr)
        return 0;
    visit const v = visit_of(entity, clump);
    if (v.all)
        return static_cast<EntityData *>(rwl_get_clump_data(clump))[0].highlighted;
    int result = 0;
    // The first selected polygon answers for the entity and false ends the visit; with no such
    // polygon the result stays 0.
    each_visited(clump, v, [&](_rwpolygon *, EntityData *e) {
        result = e->highlighted;
        return false;
    });
    return result;
}

int SetRwSurface(ENTITY *entity, _clump *clump, double ambient, double diffuse, double specular) {
    if (clump == nullptr)
        return 1;
    // Only the polygons change; the entries and their materials' holder counts stay as they were.
    each_visited(clump, visit_of(entity, clump), [&](_rwpolygon *p, EntityData *) {
        rwl_set_polygon_surface(p, ambient, diffuse, specular);
        return true;
    });
    return 1;
}

int SetRwLightSampling(ENTITY *entity, _clump *clump, RwLightSampling sampling) {
    if (clump == nullptr)
        return 1;
    each_visited(clump, visit_of(entity, clump), [&](_rwpolygon *p, EntityData *) {
        rwl_set_polygon_light_sampling(p, sampling);
        return true;
    });
    return 1;
}

// Surface clumps.

_clump *CreateClumpFromSurface(surface *s, double u0, double u1, double v0, double v1, int nu, int nv,
                               rgb_color const &colour) {
    // The mesh comes first, so a surface that gives none returns before the library is opened or a
    // clump begun.
    INDEXED_MESH *mesh = CreateMeshFromSurface(s, u0, u1, v0, v1, nu, nv);
    if (mesh == nullptr)
        return nullptr;
    rwl_open_library();
    CRwInterface builder;
    rwl_clump_begin();
    rwl_set_color(colour.red(), colour.green(), colour.blue());
    rwl_set_texture_modes(rwLIT);
    rwl_set_geometry_sampling(rwSOLID);
    Render_Mode mode = Render_Mode(2);
    api_rh_get_render_mode(mode);
    rwl_set_light_sampling((int)mode == 0 ? rwFACET : rwVERTEX);
    AddMeshToClump(&builder, mesh, 0, 0, nullptr, 0);
    _clump *clump = rwl_clump_end(nullptr);
    // The clump is finished by now, so this function's reference to the mesh can go, whether or
    // not a clump came out.
    mesh->remove_ref();
    if (clump != nullptr)
        rwl_set_clump_state(clump, 2);
    return clump;
}

// Moves existing vertices onto the surface and renews their normals; the polygons stay as they
// are. Vertex numbers run from 1 to n, and a vertex without texture coordinates keeps its old
// place.
void UpdateClumpVertices(_clump *clump, surface *s) {
    if (clump == nullptr || s == nullptr)
        return;
    long const n = rwl_clump_num_vertices(clump);
    for (long i = 1; i <= n; ++i) {
        double u = 0, v = 0;
        if (!rwl_get_clump_vertex_uv(clump, i, u, v))
            continue;
        // Texture v runs opposite to the surface's v: a stored (0.25, 0.2) is evaluated at (0.25,
        // 0.8).
        par_pos const uv(u, 1.0 - v);
        position const p = s->eval_position(uv);
        unit_vector const nrm = s->eval_normal(uv);
        rwl_set_clump_vertex(clump, i, p.x(), p.y(), p.z());
        rwl_set_clump_vertex_normal(clump, i, nrm.x(), nrm.y(), nrm.z());
    }
}

// Settings.

void GetDefaultRwSurfaceReflection(double &ambient, double &diffuse, double &specular) {
    ambient = default_reflection[0];
    diffuse = default_reflection[1];
    specular = default_reflection[2];
}

// Each value is judged alone: from the initial defaults, (0.5, 1.5, 0.3) sets ambient and specular
// but leaves diffuse at 0.6.
void SetDefaultRwSurfaceReflection(double ambient, double diffuse, double specular) {
    if (unit_range(ambient))
        default_reflection[0] = ambient;
    if (unit_range(diffuse))
        default_reflection[1] = diffuse;
    if (unit_range(specular))
        default_reflection[2] = specular;
}

void ResetDefaultRwSurfaceReflection() {
    // The default opacity is not reset here.
    default_reflection[0] = 0.2;
    default_reflection[1] = 0.6;
    default_reflection[2] = 0.2;
}

double GetDefaultRwSurfaceOpacity() { return default_opacity; }
void SetDefaultRwSurfaceOpacity(double o) {
    if (unit_range(o))
        default_opacity = o;
}
int GetTextureGammaCorrection() { return gamma_correction; }
void SetTextureGammaCorrection(int on) { gamma_correction = on; }
int GetTextureDithering() { return dithering; }
void SetTextureDithering(int on) { dithering = on; }
