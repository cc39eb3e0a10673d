// The sketch that builds one clump per entity.

#include "rwlink/rw_sketch/rw_sketch.h"

#include <new>
#include <unordered_map>
#include <vector>

#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/tesskit/indexed_mesh.h"
#include "rwlink/rw_draw/rw_draw.h"
#include "rwlink/rw_intf/rw_interface.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_utl/rw_utils.h"
#include "viewkit/display/rendering_context.h"

namespace {

// The length of every entry array a sketch made or was given and has not freed.
std::unordered_map<EntityData const *, int> &entry_arrays() {
    // Needed because neither a bare array pointer nor the clump data that carries it tells how
    // many entries there are. Being a local static, it is built on first use.
    static std::unordered_map<EntityData const *, int> a;
    return a;
}

void free_entries(EntityData *entries) {
    if (entries == nullptr)
        return;
    auto it = entry_arrays().find(entries);
    if (it != entry_arrays().end()) {
        // Each entry may hold a reference to a material, so these are released before the array
        // goes. An array with no recorded length is deleted without this step.
        for (int i = 0; i < it->second; ++i)
            rw_material_release(entries[i].material);
        entry_arrays().erase(it);
    }
    delete[] entries;
}

// A tag names its entry only while it fits the 16 bits; later entries get a tag that names none.
inline short tag_of(int index) { return index <= 32767 ? (short)index : (short)-1; }

}  // namespace

EntityData *NewEntityData(int count) {
    if (count < 1)
        return nullptr;
    // The trailing parentheses zero the entries, so each material starts as null.
    auto *entries = new EntityData[count]();
    entry_arrays()[entries] = count;
    return entries;
}

// Gives 0 for null, for an array already freed and for one never recorded here.
int EntityDataCount(EntityData const *entries) {
    auto it = entry_arrays().find(entries);
    return it == entry_arrays().end() ? 0 : it->second;
}

// A null array or a count below 1 gives count_ 0. Entries passed in are recorded at once, so
// free_entries can later release their materials.
rw_sketch::rw_sketch(CRwInterface *builder, EntityData *entries, int count, rw_texture_list *textures,
                     rendering_context *context)
    : builder_(builder),
      entries_(entries),
      count_(entries != nullptr && count > 0 ? count : 0),
      textures_(textures),
      context_(context),
      wire_width_(context != nullptr ? context->get_wire_width() : 2.0f),
      library_(dynamic_cast<CRwFileInterface *>(builder) == nullptr) {
    if (entries_ != nullptr)
        entry_arrays()[entries_] = count_;
}

void rw_sketch::generate_rw_properties(render_sketch_props const &props) {
    _rwmaterial *m = rw_material_new();
    SetRwMaterialProps(m, props, textures_);
    rw_set_current_material(m);
}

void rw_sketch::make_current_material(render_sketch_props const &props) {
    // The script holds no materials: the writer makes none.
    if (library_)
        generate_rw_properties(props);
}

RH_SKETCH_NOTIFY_RES rw_sketch::entity_notification(ENTITY *entity, render_sketch_props const &props,
                                                    transf const *t) {
    // Only the pointer is kept, and end_notification still reads it, so the transform must outlive
    // the whole sketch.
    transform_ = t;
    StartStandardClump(builder_);
    if (entries_ == nullptr) {
        sketch_count count;
        count.sketch_entity_geometry(entity, props, 0);
        // One entry for each face and edge, plus entry 0 for the entity itself: a block with 6
        // faces and 12 edges needs 19.
        long const n = (long)count.get_num_faces() + count.get_num_edges() + 1;
        if (n > 0x7fffffffL)
            return RH_SKETCH_STOP;
        entries_ = new (std::nothrow) EntityData[n]();
        if (entries_ == nullptr)
            return RH_SKETCH_STOP;
        count_ = (int)n;
        entry_arrays()[entries_] = count_;
    }
    if (count_ > 0) {
        rw_material_release(entries_[0].material);
        entries_[0] = EntityData{entity, 0, nullptr};
    }
    make_current_material(props);
    // Facets are asked for once, either here for the whole entity or in face_notification for one
    // face at a time.
    return face_by_face_ ? RH_SKETCH_CONTINUE : RH_SKETCH_FACET;
}

void rw_sketch::new_props_notification(render_sketch_props const &props) { make_current_material(props); }

void rw_sketch::restore_props_notification(render_sketch_props const &props) { make_current_material(props); }

RH_SKETCH_NOTIFY_RES rw_sketch::face_notification(FACE *face, render_sketch_props const &, transf const *) {
    int left = 0;
    if (face->geometry() != nullptr)
        left = face->geometry()->equation().left_handed_uv() ? 1 : 0;
    // A left-handed surface and a non-zero face sense each mirror u, so two of them cancel: 1 ^ 1
    // is 0 and no flip is made.
    u_flip_ = left ^ (face->sense() ? 1 : 0);
    if (entry_ok(index_)) {
        _rwmaterial *const m = rw_current_material();
        // Held before the old one is released: if the entry already has this same material, its
        // last reference must not vanish in between.
        rw_material_hold(m);
        rw_material_release(entries_[index_].material);
        entries_[index_] = EntityData{face, 0, library_ ? m : nullptr};
    }
    return face_by_face_ ? RH_SKETCH_FACET : RH_SKETCH_CONTINUE;
}

RH_SKETCH_NOTIFY_RES rw_sketch::edge_notification(EDGE *edge, render_sketch_props const &, transf const *) {
    if (entry_ok(index_)) {
        _rwmaterial *const m = rw_current_material();
        rw_material_hold(m);
        rw_material_release(entries_[index_].material);
        entries_[index_] = EntityData{edge, 0, library_ ? m : nullptr};
    }
    return RH_SKETCH_CONTINUE;
}

RH_SKETCH_NOTIFY_RES rw_sketch::indexed_mesh_notification(INDEXED_MESH *mesh, render_sketch_props const &props,
                                                          transf const *) {
    // Geometry beyond the counted entries has no entry to name: it is left out.
    if (entry_ok(index_)) {
        AddMeshToClump(builder_, mesh, tag_of(index_), u_flip_, transform_, 0);
        // Double-sided faces go in twice under the same tag, the second time reversed, so that
        // both copies lead to the same entry.
        if (props.sides == 2)
            AddMeshToClump(builder_, mesh, tag_of(index_), u_flip_, transform_, 1);
    }
    // Moves on even when the mesh was left out. The face or edge filled its entry at the old
    // index_, so the advance has to come after the geometry is tagged.
    ++index_;
    return RH_SKETCH_STOP;
}

void rw_sketch::polyline_notification(int count, position const *points) {
    // The script writer builds no library clump for the prism to join.
    if (library_ && entry_ok(index_))
        RwDrawPolyLine(count, points, wire_width_, tag_of(index_));
    // Advances in script mode too, so entry numbers do not depend on the kind of builder.
    ++index_;
}

// Closes the clump, transforms it and turns each polygon's tag into a pointer to its entry. From
// then on the clump carries the entry array, and DestroyEntityClump frees both. If there is no
// clump or it has no polygons, both are dropped here and get_clump gives null.
void rw_sketch::end_notification() {
    _clump *made = builder_->ClumpEnd(&clump_);
    clump_ = made;
    // The only place the transform is applied: AddMeshToClump ignores its transform argument and
    // adds vertices as they are.
    builder_->TransformClump(clump_, transform_);
    if (clump_ != nullptr && entries_ != nullptr && rwl_clump_num_polygons(clump_) > 0) {
        rwl_set_clump_data(clump_, entries_);
        struct pass {
            EntityData *entries;
            int count;
        } data{entries_, count_};
        // The callback is a plain function pointer, so the lambda cannot capture anything and
        // reaches the array through data. With 19 entries, tags 0 to 18 are accepted, and the -1
        // from tag_of is passed over.
        rwl_for_all_polygons(
            clump_,
            [](_rwpolygon *p, void *d) -> _rwpolygon * {
                auto *k = static_cast<pass *>(d);
                int const tag = rwl_polygon_tag(p);
                // A tag is checked against the array before it names an entry.
                if (tag < 0 || tag >= k->count)
                    return p;
                EntityData *e = k->entries + tag;
                if (e->material != nullptr)
                    rwl_set_polygon_material(p, e->material);
                rwl_set_polygon_data(p, e);
                return p;
            },
            &data);
        return;
    }
    if (clump_ != nullptr)
        rwl_destroy_clump(clump_);
    clump_ = nullptr;
    free_entries(entries_);
    entries_ = nullptr;
    count_ = 0;
}

// The clump is left open: the caller adds its geometry and then calls ClumpEnd, as
// end_notification does.
int StartStandardClump(CRwInterface *builder) {
    builder->ClumpBegin();
    builder->SetHints(rwHS | rwEDITABLE);
    builder->SetGeometrySampling(rwSOLID);
    return 1;
}

int AddMeshToClump(CRwInterface *builder, INDEXED_MESH *mesh, short tag, int u_flip, transf const *, int reversed) {
    if (builder == nullptr || mesh == nullptr)
        return 0;
    int const n = mesh->get_num_vertex();
    int const normals = rw_use_normals_option.on();
    // Maps each mesh vertex to the index the builder returned for it, which the polygons below
    // must use.
    std::vector<long> kept(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        polygon_vertex const *v = mesh->get_vertex(i);
        unit_vector const &nrm = v->get_normal();
        // A vertex with a zero normal, or any vertex while the normals option is off, goes in as a
        // bare position without texture coordinates.
        if (normals && !same_vector(nrm, null_vector, resabs)) {
            par_pos const uv = v->get_uv();
            // v is always turned over, u only on request: (0.25, 0.25) becomes (0.75, 0.75) with
            // u_flip and (0.25, 0.75) without.
            par_pos const t(u_flip ? 1.0 - uv.u : uv.u, 1.0 - uv.v);
            kept[i] = builder->VertexExt(v->get_position(), t, reversed ? -nrm : nrm);
        } else {
            kept[i] = builder->Vertex(v->get_position());
        }
    }
    long fixed[32] = {};
    std::vector<long> larger;
    for (int k = 0; k < mesh->get_num_polygon(); ++k) {
        indexed_polygon const *p = mesh->get_polygon(k);
        int const m = p->num_vertex();
        long *buffer = fixed;
        // Polygons of up to 32 corners use the fixed buffer and need no allocation.
        if (m > 32) {
            larger.assign(m, 0);
            buffer = larger.data();
        }
        for (int j = 0; j < m; ++j) {
            int const at = mesh->get_vertex_index(p->get_vertex(j));
            long const index = at >= 0 && at < n ? kept[at] : 0;
            // Reversing the corner order turns the polygon to face the other way, matching the
            // negated normals: corners 0, 1, 2 are stored as 2, 1, 0.
            buffer[reversed ? m - 1 - j : j] = index;
        }
        builder->Polygon(m, buffer, tag);
    }
    return n;
}

_clump *CreateClumpFromEntity(CRwInterface *builder, ENTITY *entity, rw_texture_list *textures,
                              rendering_context *context) {
    return CreateClumpFromEntity(builder, entity, textures, context, 0);
}

_clump *CreateClumpFromEntity(CRwInterface *builder, ENTITY *entity, rw_texture_list *textures,
                              rendering_context *context, int face_by_face) {
    if (builder == nullptr || entity == nullptr)
        return nullptr;
    render_sketch_props props;
    if (is_EDGE(entity) || is_wire_body(entity)) {
        // Edges and wires get ambient light only, so their shade does not change with the
        // direction of the lights.
        props.ambient = 0.7;
        props.diffuse = 0.0;
        props.specular = 0.0;
        SetDefaultRwSurfaceReflection(0.7, 0.0, 0.0);
    } else {
        // The defaults are shared between calls, so they are reset before being read; otherwise
        // the 0.7, 0, 0 of an earlier wire would carry over to this entity.
        ResetDefaultRwSurfaceReflection();
        GetDefaultRwSurfaceReflection(props.ambient, props.diffuse, props.specular);
    }
    props.transparency = GetDefaultRwSurfaceOpacity();
    // The library builder opens the library itself when no context has yet.
    if (dynamic_cast<CRwFileInterface *>(builder) == nullptr)
        rwl_open_library();
    rw_sketch sketch(builder, nullptr, 0, textures, context);
    sketch.set_face_by_face(face_by_face);
    sketch.sketch_entity_geometry(entity, props, 0);
    _clump *clump = sketch.get_clump();
    SetRwHighlight(entity, clump, 0, nullptr);
    return clump;
}

void DestroyEntityClump(_clump *clump) {
    if (clump == nullptr)
        return;
    // Read first, because the clump cannot be asked once it is destroyed. The entries are freed
    // last, since the polygons point into them. The clump's data must be null or an entry array
    // made with new[].
    auto *entries = static_cast<EntityData *>(rwl_get_clump_data(clump));
    rwl_destroy_clump(clump);
    free_entries(entries);
}
