/*
 * Each walk starts from the caller's properties and, for a lump, shell or face, first applies the
 * attributes of its owners. Every step then derives its entity's properties from its parent's,
 * announces them if the entity has its own, and asks the matching notification how to go on. Face
 * meshes are reported only after a successful faceting at that face or above it, so the default
 * answers yield none. Edges are reached through wires or as the walked entity itself, not through
 * faces.
 */
#pragma once
// render_sketch: a walk over an entity's topology that tells a display back end what to draw
// (bodies, lumps, shells, faces, wires, edges, face meshes and edge polylines) with the display
// properties in force at each step. A back end overrides the notifications it needs; the
// answers steer the walk.

#include <stdint.h>

#include "kernel/kerndata/data/method.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/transf.h"

class ENTITY;
class BODY;
class WIRE;
class LUMP;
class SHELL;
class FACE;
class EDGE;
class INDEXED_MESH;
class indexed_polygon;
class position;

// Copied from parent to child at each step. The texture name and local transform are plain
// pointers that the struct does not free.
struct render_sketch_props {
    // The single-precision 0.8, widened.
    double red = (double)0.8f, green = (double)0.8f, blue = (double)0.8f;
    double ambient = 1.0, diffuse = 0.75, specular = 0.5, exponent = 10.0;
    double specular_red = 1.0, specular_green = 1.0, specular_blue = 1.0;
    double transparency = 1.0;
    char const *texture_name = nullptr;
    // A face whose own sides value is 1 gives 2 here, and other faces give 1, unless sides_fixed
    // is set.
    int32_t sides = 1;
    transf *local_transform = nullptr;
    // Set when a render attribute names a side count; faces further down then keep that count.
    int32_t sides_fixed = 0;
    // Drops the entity and everything below it before its notification is called.
    int32_t no_render = 0;
};

// The pack of the "rsdisplay" method, by which an entity class may supply its own display mesh
// (the mesh stays the method's).
class RENDERSKETCH_DISPLAY_ARGS : public METHOD_ARGS {
public:
    // If the method leaves this null, the walk goes on through the topology; a mesh set here is
    // drawn in its place.
    INDEXED_MESH *mesh = nullptr;
    char const *id() const override { return "rsdisplay"; }
};
extern METHOD_ID const rsdisplay_method;

// STOP leaves out whatever lies below the entity. FACET facets the entity first, then goes on;
// wire, edge and mesh notifications are tested only for STOP, so there it acts as CONTINUE.
enum RH_SKETCH_NOTIFY_RES { RH_SKETCH_STOP = 0, RH_SKETCH_CONTINUE = 1, RH_SKETCH_FACET = 2 };

class render_sketch {
    // Updated before the properties notifications are called, so get_active_props already agrees
    // with their argument.
    render_sketch_props active_;
    // The caller's properties. A render attribute starts again from these, keeping only the side
    // settings, so inherited colours do not show through it.
    render_sketch_props base_;
    int32_t facet_incremental_ = 1;

    // Answers nonzero when the entity changes or sets something itself; otherwise out is just the
    // parent's copy.
    int derive(ENTITY *entity, render_sketch_props const &parent, render_sketch_props &out);
    // Climbs to the body and then derives downwards, so for a face the order is body, lump, shell,
    // face.
    void inherit(ENTITY *owner, render_sketch_props &out);
    void restore(render_sketch_props const &parent);
    void mesh_step(INDEXED_MESH *mesh, render_sketch_props const &props, transf const *t);
    // Takes no transform, because it reads the body's own and hands that to the steps below.
    void body_step(BODY *body, render_sketch_props const &parent, int meshes);
    void lump_step(LUMP *lump, render_sketch_props const &parent, transf const *t, int meshes);
    void shell_step(SHELL *shell, render_sketch_props const &parent, transf const *t, int meshes);
    void face_step(FACE *face, render_sketch_props const &parent, transf const *t, int meshes);
    // Follows next, previous and partner links and remembers the coedges seen, so loops end. An
    // edge is drawn only from the coedge it names as its own, hence once.
    void wire_step(WIRE *wire, render_sketch_props const &parent, transf const *t);
    void edge_step(EDGE *edge, render_sketch_props const &parent, transf const *t);
    // When the walk is stopped at the top, or a supplied mesh is drawn, the initial box comes back
    // unchanged.
    box walk(ENTITY *entity, render_sketch_props const &props, box const &initial, int with_box);

public:
    render_sketch() = default;
    render_sketch(render_sketch const &) = default;
    render_sketch &operator=(render_sketch const &) = default;

    // The argument belongs to the running step, so an override that needs it later must copy it.
    virtual void new_props_notification(render_sketch_props const &) {}
    virtual void restore_props_notification(render_sketch_props const &) {}
    virtual RH_SKETCH_NOTIFY_RES entity_notification(ENTITY *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES body_notification(BODY *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES wire_notification(WIRE *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES lump_notification(LUMP *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES shell_notification(SHELL *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES face_notification(FACE *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES edge_notification(EDGE *, render_sketch_props const &, transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual RH_SKETCH_NOTIFY_RES indexed_mesh_notification(INDEXED_MESH *, render_sketch_props const &,
                                                           transf const *) {
        return RH_SKETCH_CONTINUE;
    }
    virtual void indexed_polygon_notification(indexed_polygon *, render_sketch_props const &, transf const *) {}
    // The points already have the owner's transform applied, unlike meshes, which are passed with
    // the transform beside them.
    virtual void polyline_notification(int, position const *) {}
    // Called at the end of a walk even if it was stopped at the top, but not for a null entity or
    // when an exception leaves the walk.
    virtual void end_notification() {}

    render_sketch_props const &get_active_props() const { return active_; }
    void set_facet_incremental(int on) { facet_incremental_ = on; }

    // The walk; answers the initial box, or with with_box the walked entity's box under the
    // owner's transform (measured inside a nested board).
    box sketch_entity_geometry(ENTITY *entity, render_sketch_props const &props, box const &initial, int with_box);
    void sketch_entity_geometry(ENTITY *entity, render_sketch_props const &props, int with_box);
    void sketch_entity_geometry(ENTITY *entity, int with_box);
};

// Counts bodies, lumps, shells and faces without faceting or sampling.
class sketch_count : public render_sketch {
    // The counts carry on over further walks by the same object. A body with one lump, one shell,
    // six faces and no wires gives 1, 1, 1, 6 and 0 edges.
    int32_t bodies_ = 0, lumps_ = 0, shells_ = 0, faces_ = 0, edges_ = 0;

public:
    RH_SKETCH_NOTIFY_RES body_notification(BODY *, render_sketch_props const &, transf const *) override {
        ++bodies_;
        return RH_SKETCH_CONTINUE;
    }
    RH_SKETCH_NOTIFY_RES lump_notification(LUMP *, render_sketch_props const &, transf const *) override {
        ++lumps_;
        return RH_SKETCH_CONTINUE;
    }
    RH_SKETCH_NOTIFY_RES shell_notification(SHELL *, render_sketch_props const &, transf const *) override {
        ++shells_;
        return RH_SKETCH_CONTINUE;
    }
    RH_SKETCH_NOTIFY_RES face_notification(FACE *, render_sketch_props const &, transf const *) override {
        ++faces_;
        // Stopping here ends the step before any mesh is fetched.
        return RH_SKETCH_STOP;
    }
    RH_SKETCH_NOTIFY_RES edge_notification(EDGE *, render_sketch_props const &, transf const *) override {
        ++edges_;
        // Stopping here avoids copying and sampling the edge's curve.
        return RH_SKETCH_STOP;
    }
    int get_num_bodies() const { return bodies_; }
    int get_num_lumps() const { return lumps_; }
    int get_num_shells() const { return shells_; }
    int get_num_faces() const { return faces_; }
    int get_num_edges() const { return edges_; }
};
