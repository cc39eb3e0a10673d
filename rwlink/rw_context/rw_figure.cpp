// Plain and deformable figures as clumps.

#include "rwlink/rw_context/rw_figure.h"

#include "kernel/kernutil/vector/position.h"
#include "outside/tesskit/indexed_mesh.h"
#include "renderkit/intrface/render_api.h"
#include "rwlink/rw_context/rw_context.h"
#include "rwlink/rw_draw/rw_draw.h"
#include "rwlink/rw_lib/rw_library_ops.h"
#include "rwlink/rw_sketch/rw_sketch.h"
#include "rwlink/rw_utl/rw_utils.h"
#include "viewkit/view/view3d.h"

namespace {

// Turns a list of entities, or meshes, markers and polylines added one at a time, into a clump for
// a context's scene, and shows or hides it by redisplaying the whole view. A plain figure is built
// complete in its constructor. A deformable one keeps its builder's clump open from construction
// until add_done, so the add calls belong in between and the change calls after it. Both figures
// own their clump and take it out of the context before destroying it.
void put_transform(_clump *clump, transf const &t) {
    RwMatrix4d *m = rwl_obtain_matrix();
    transfToRwMatrix(t, m);
    rwl_transform_clump(clump, m);
    rwl_release_matrix(m);
}


}  // namespace

// ---- plain figure

renderware_figure::renderware_figure(ENTITY_LIST const &list, rendering_context *context, rw_texture_list *textures)
    : context_(context) {
    // The builder is needed only during construction. The entities' clumps are made while the
    // outer clump is open, which is what puts them under it as children.
    CRwInterface builder;
    builder.ModelBegin();
    builder.ClumpBegin();
    list.init();
    while (ENTITY *e = list.next())
        CreateClumpFromEntity(&builder, e, textures, context);
    clump_ = builder.ClumpEnd(nullptr);
    // The context arrives as the base type, so its type is checked before the cast. With another
    // kind of context the clump is still built and owned here but joins no scene.
    if (context_ != nullptr && clump_ != nullptr)
        if (context_->is_a(RenderWare_Context_Type))
            ((renderware_context *)context_)->AddClump(clump_);
    builder.ModelEnd();
}

renderware_figure::~renderware_figure() {
    if (clump_ == nullptr)
        return;
    // The clump leaves the context first, so the scene does not keep a pointer to a destroyed
    // clump.
    if (context_ != nullptr && context_->is_a(RenderWare_Context_Type))
        ((renderware_context *)context_)->RemoveClump(clump_);
    // Each child carries a sketch's entry array; a child destroyed leaves its parent.
    while (_clump *child = rwl_first_child_clump(clump_))
        DestroyEntityClump(child);
    rwl_destroy_clump(clump_);
}

void renderware_figure::draw(view3d *view) {
    if (clump_ != nullptr)
        put_transform(clump_, get_transform());
    if (context_ != nullptr)
        context_->display_all(view);
    drawn_ = 1;
}

void renderware_figure::erase(view3d *view, int flag) {
    // A nonzero flag, or a figure not drawn since the last erase, makes this a no-op. Otherwise
    // the clump leaves the scene but stays allocated until the destructor.
    if (flag != 0 || !drawn_ || clump_ == nullptr || context_ == nullptr)
        return;
    if (context_->is_a(RenderWare_Context_Type))
        ((renderware_context *)context_)->RemoveClump(clump_);
    context_->display_all(view);
    drawn_ = 0;
}

// ---- deformable figure

renderware_deformable::renderware_deformable(ENTITY_LIST const *list, renderware_context *context)
    : deformable_figure(list), context_(context) {
    // Model and clump stay open after the constructor returns; add_done closes them.
    builder_.ModelBegin();
    builder_.ClumpBegin();
}

renderware_deformable::~renderware_deformable() {
    if (clump_ != nullptr) {
        // After forget_context both pointers are null, so neither the library nor the context is
        // touched here.
        if (context_ != nullptr)
            context_->RemoveClump(clump_);
        rwl_destroy_clump(clump_);
    }
    if (context_ != nullptr)
        context_->remove_deformable(this);
}

void renderware_deformable::set_state(rgb_color const &colour, int kind) {
    // Modelling state persists in the builder, so a run of items with the same colour and kind
    // sets it once.
    if (state_valid_ && colour == last_colour_ && kind == last_kind_)
        return;
    builder_.SetColor((float)colour.red(), (float)colour.green(), (float)colour.blue());
    builder_.SetOpacity(1.0);
    builder_.SetTextureModes(1);
    builder_.SetGeometrySampling(rwSOLID);
    rwl_set_modelling_mode(8);
    // Markers and polylines put all their weight in the first surface coefficient, while meshes
    // spread it over the three.
    if (kind)
        builder_.SetSurface(0.8, 0, 0);
    else
        builder_.SetSurface(0.2, 0.5, 0.2);
    Render_Mode mode{};
    api_rh_get_render_mode(mode);
    // Markers and polylines get facet sampling in every render mode, meshes only in mode 0.
    builder_.SetLightSampling(kind || (int)mode == 0 ? rwFACET : rwVERTEX);
    last_colour_ = colour;
    last_kind_ = kind;
    state_valid_ = 1;
    ++states_set_;
}

void *renderware_deformable::advance(long added) {
    // The handle is a vertex index stored in a pointer, not an address. Indices start at 1, so the
    // first handle is not null. For example, a mesh adding 10 vertices gets 1, a marker (4
    // vertices) then gets 11, and the next item gets 15.
    long const first = next_vertex_;
    next_vertex_ += added;
    return (void *)(intptr_t)first;
}

void *renderware_deformable::add_mesh(INDEXED_MESH *mesh, rgb_color const &colour, int, int flip_a, int flip_b) {
    set_state(colour, 0);
    // Two flips cancel out, so the mesh is reversed only when exactly one flag is set.
    return advance(AddMeshToClump(&builder_, mesh, 0, (flip_a != 0) != (flip_b != 0), nullptr, 0));
}

void *renderware_deformable::add_mesh(INDEXED_MESH *mesh, RH_MATERIAL *, int flip_a, int flip_b) {
    // The material is ignored and the mesh is drawn green; the 2 lands in a parameter that is not
    // used.
    return add_mesh(mesh, rgb_color(0, 1, 0), 2, flip_a, flip_b);
}

void *renderware_deformable::add_marker(position &p, marker_type, rgb_color const &colour, float size) {
    set_state(colour, 1);
    // The marker type is ignored: each marker is a tetrahedron, added to the clump that is open at
    // the time.
    return advance(RwDrawTetraPt(&p, size, 0));
}

void *renderware_deformable::add_polyline(int count, position *const points, rgb_color const &colour, float width) {
    set_state(colour, 1);
    return advance(RwDrawPolyLine(count, points, width, 0));
}

void renderware_deformable::add_done() {
    // No clump exists for the change, draw or erase calls until this point.
    clump_ = builder_.ClumpEnd(nullptr);
    if (clump_ != nullptr) {
        rwl_set_clump_state(clump_, 2);
        rwl_set_clump_state(clump_, 4);
    }
    if (context_ != nullptr && clump_ != nullptr)
        context_->AddClump(clump_);
    // Registering is separate from adding the clump, and the destructor undoes it with
    // remove_deformable.
    if (context_ != nullptr)
        context_->add_deformable(this);
    builder_.ModelEnd();
}

void *renderware_deformable::change_mesh_vertices(void *data, INDEXED_MESH *mesh) {
    if (clump_ == nullptr || mesh == nullptr)
        return data;
    // The handle is turned back into the first vertex index. The mesh must not have more vertices
    // than when it was added, or the writes run on into the next item's vertices.
    long const first = (long)(intptr_t)data;
    for (int i = 0; i < mesh->get_num_vertex(); ++i) {
        polygon_vertex const *v = mesh->get_vertex(i);
        position const &p = v->get_position();
        unit_vector const &n = v->get_normal();
        rwl_set_clump_vertex(clump_, first + i, p.x(), p.y(), p.z());
        rwl_set_clump_vertex_normal(clump_, first + i, n.x(), n.y(), n.z());
    }
    return data;
}

void *renderware_deformable::change_marker_vertices(void *data, position &p, float size) {
    RwUpdateTetraPt(clump_, &p, size, (int)(intptr_t)data);
    return data;
}

void *renderware_deformable::change_polyline_vertices(void *data, int count, position *const points, float width) {
    RwUpdatePolyLine(clump_, count, points, width, (int)(intptr_t)data);
    return data;
}

void renderware_deformable::forget_context() {
    // The clump is taken out through the library directly rather than through the context.
    // Clearing both pointers then turns the destructor and later draw, erase and
    // change_mesh_vertices calls into no-ops on them.
    if (clump_ != nullptr) {
        rwl_remove_clump_from_scene(clump_);
        rwl_destroy_clump(clump_);
        clump_ = nullptr;
    }
    context_ = nullptr;
    drawn_ = 0;
}

void renderware_deformable::draw_figure() {
    if (clump_ != nullptr)
        put_transform(clump_, get_transform());
}

void renderware_deformable::draw(view3d *view) {
    if (clump_ != nullptr)
        put_transform(clump_, get_transform());
    // Without a context nothing is displayed, so the figure is not marked as drawn.
    if (context_ != nullptr) {
        context_->display_all(view);
        drawn_ = 1;
    }
}

void renderware_deformable::erase(view3d *view, int flag) {
    if (flag != 0 || !drawn_ || clump_ == nullptr || context_ == nullptr)
        return;
    context_->RemoveClump(clump_);
    context_->display_all(view);
    drawn_ = 0;
}
