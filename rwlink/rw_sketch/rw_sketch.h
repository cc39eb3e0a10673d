#pragma once
// rw_sketch: the sketch traversal's back end that turns an entity into one RenderWare clump
// through a clump builder (the library builder or the script writer). Each finished clump
// carries an EntityData array (entry 0 the top-level entity, then one per face or edge) as its
// user data; each polygon points at its entry and its tag is the entry's index.

#include "outside/renderware/rw_types.h"
#include "viewkit/sketch/render_sketch.h"

class CRwInterface;
class ENTITY;
class INDEXED_MESH;
class rendering_context;
class rw_texture_list;

struct EntityData {
    ENTITY *entity;
    int highlighted;
    _rwmaterial *material;
};

class rw_sketch : public render_sketch {
    CRwInterface *builder_;
    _clump *clump_ = nullptr;
    int index_ = 1;
    EntityData *entries_;
    int count_;
    int u_flip_ = 0;
    rw_texture_list *textures_;
    rendering_context *context_;
    float wire_width_ = 2.0f;
    transf const *transform_ = nullptr;
    int library_ = 1;  // 0 for the script writer: no library objects are made then
    int face_by_face_ = 0;  // 1: each face faceted alone, so that one that fails loses only itself

    int entry_ok(int index) const { return entries_ != nullptr && index >= 0 && index < count_; }
    void make_current_material(render_sketch_props const &props);

protected:
    void generate_rw_properties(render_sketch_props const &props);

public:
    rw_sketch(CRwInterface *builder, EntityData *entries, int count, rw_texture_list *textures,
              rendering_context *context);
    rw_sketch(rw_sketch const &) = default;
    rw_sketch &operator=(rw_sketch const &) = default;

    _clump *get_clump() const { return clump_; }
    void set_face_by_face(int on) { face_by_face_ = on; }
    void get_entity_data(EntityData *&entries, int &count) const {
        entries = entries_;
        count = count_;
    }

    RH_SKETCH_NOTIFY_RES entity_notification(ENTITY *, render_sketch_props const &, transf const *) override;
    void new_props_notification(render_sketch_props const &) override;
    void restore_props_notification(render_sketch_props const &) override;
    RH_SKETCH_NOTIFY_RES face_notification(FACE *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES edge_notification(EDGE *, render_sketch_props const &, transf const *) override;
    RH_SKETCH_NOTIFY_RES indexed_mesh_notification(INDEXED_MESH *, render_sketch_props const &,
                                                   transf const *) override;
    void polyline_notification(int count, position const *points) override;
    void end_notification() override;
};

// The clump of the entity, or null (always null for the script writer). With face_by_face the
// entity's faces are faceted one by one rather than all at once, so that a face that cannot be
// faceted leaves out only itself.
_clump *CreateClumpFromEntity(CRwInterface *builder, ENTITY *entity, rw_texture_list *textures,
                              rendering_context *context);
_clump *CreateClumpFromEntity(CRwInterface *builder, ENTITY *entity, rw_texture_list *textures,
                              rendering_context *context, int face_by_face);
// Destroys a clump made by CreateClumpFromEntity with its entry array and the entries' holds on
// their materials.
void DestroyEntityClump(_clump *clump);
// An entry array of that length, all null, freed as a sketch's (null below 1).
EntityData *NewEntityData(int count);
// The length of an entry array made by a sketch; 0 for any other pointer.
int EntityDataCount(EntityData const *entries);

int StartStandardClump(CRwInterface *builder);
// The number of mesh vertices. The transform is not used: the clump carries it.
int AddMeshToClump(CRwInterface *builder, INDEXED_MESH *mesh, short tag, int u_flip, transf const *t, int reversed);
