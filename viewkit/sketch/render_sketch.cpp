// The sketch walk over an entity's topology.

#include "viewkit/sketch/render_sketch.h"

#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/position.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/facet_entity.h"
#include "outside/tesskit/indexed_mesh.h"
#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/material_shortcuts.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/sketch/sketch_sampling.h"

METHOD_ID const rsdisplay_method("rsdisplay", "rsdisplay");

namespace {

template <class Test>
ATTRIB *first_attrib(ENTITY *e, Test is) {
    for (ATTRIB *a = e->attrib(); a != nullptr; a = a->next())
        if (is(a))
            return a;
    return nullptr;
}

// Facets under a local trap; answers whether it worked.
int facet(ENTITY *e, int incremental) {
    int ok = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        FacetEntity(e, incremental);
        ok = 1;
    EXCEPTION_CATCH(false)
        ok = 0;
    EXCEPTION_END_NO_RESIGNAL
    }
    return ok;
}

}  // namespace

int render_sketch::derive(ENTITY *entity, render_sketch_props const &parent, render_sketch_props &out) {
    out = parent;
    int own = 0;
    if (first_attrib(entity, [](ATTRIB *a) { return is_NORENDER_ATTRIB(a); })) {
        out.no_render = 1;
        own = 1;
    }
    if (ATTRIB *a = first_attrib(entity, [](ATTRIB *x) { return is_ATTRIB_RGB(x); })) {
        rgb_color const c = static_cast<ATTRIB_RGB *>(a)->color();
        out.red = c.red(), out.green = c.green(), out.blue = c.blue();
        own = 1;
    } else if (ATTRIB *b = first_attrib(entity, [](ATTRIB *x) { return is_ATTRIB_COL(x); })) {
        rgb_color const c(static_cast<ATTRIB_COL *>(b)->colour());
        out.red = c.red(), out.green = c.green(), out.blue = c.blue();
        own = 1;
    }
    if (!parent.sides_fixed && is_FACE(entity)) {
        int const two_sided = static_cast<FACE *>(entity)->sides() == 1;
        if (two_sided && parent.sides == 1) {
            out.sides = 2;
            own = 1;
        } else if (!two_sided && parent.sides == 2) {
            out.sides = 1;
            own = 1;
        }
    }
    if (ATTRIB *r = first_attrib(entity, [](ATTRIB *x) { return is_ATTRIB_RENDER(x); })) {
        auto *render = static_cast<ATTRIB_RENDER *>(r);
        int const sides = out.sides, fixed = out.sides_fixed;
        out = base_;
        out.sides = sides;
        out.sides_fixed = fixed;
        if (render->sides() != 0) {
            out.sides = render->sides();
            out.sides_fixed = 1;
        }
        if (RH_MATERIAL *m = render->material()) {
            rh_get_material_color(m, out.red, out.green, out.blue);
            rh_get_material_reflection(m, out.ambient, out.diffuse, out.specular, out.exponent);
            rh_get_material_texture_name(m, out.texture_name);
            rh_get_material_transparency(m, out.transparency);
            if (render->local_transf() != nullptr)
                out.local_transform = const_cast<transf *>(render->local_transf());
        }
        own = 1;
    }
    return own;
}

void render_sketch::inherit(ENTITY *owner, render_sketch_props &out) {
    out = base_;
    if (owner == nullptr)
        return;
    ENTITY *up = nullptr;
    if (is_LUMP(owner))
        up = static_cast<LUMP *>(owner)->body();
    else if (is_SHELL(owner))
        up = static_cast<SHELL *>(owner)->lump();
    else if (is_FACE(owner))
        up = static_cast<FACE *>(owner)->shell();
    else if (!is_BODY(owner))
        return;
    render_sketch_props above;
    if (up != nullptr)
        inherit(up, above);
    else
        above = base_;
    derive(owner, above, out);
}

void render_sketch::restore(render_sketch_props const &parent) {
    active_ = parent;
    restore_props_notification(parent);
}

void render_sketch::mesh_step(INDEXED_MESH *mesh, render_sketch_props const &props, transf const *t) {
    if (mesh == nullptr || indexed_mesh_notification(mesh, props, t) == RH_SKETCH_STOP)
        return;
    for (int i = 0; i < mesh->get_num_polygon(); ++i)
        indexed_polygon_notification(mesh->get_polygon(i), props, t);
}

void render_sketch::body_step(BODY *body, render_sketch_props const &parent, int meshes) {
    if (body == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(body, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    transf const *t = body->transform() != nullptr ? &body->transform()->transform() : nullptr;
    RH_SKETCH_NOTIFY_RES const answer = body_notification(body, now, t);
    if (answer == RH_SKETCH_STOP)
        return;
    if (answer == RH_SKETCH_FACET)
        meshes = facet(body, facet_incremental_);
    for (LUMP *l = body->lump(); l != nullptr; l = l->next())
        lump_step(l, now, t, meshes);
    if (body->lump() != nullptr && own)
        restore(parent);
    for (WIRE *w = body->wire(); w != nullptr; w = w->next_in_list())
        wire_step(w, now, t);
    if (body->wire() != nullptr && own)
        restore(parent);
}

void render_sketch::lump_step(LUMP *lump, render_sketch_props const &parent, transf const *t, int meshes) {
    if (lump == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(lump, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    RH_SKETCH_NOTIFY_RES const answer = lump_notification(lump, now, t);
    if (answer == RH_SKETCH_STOP)
        return;
    if (answer == RH_SKETCH_FACET)
        meshes = facet(lump, facet_incremental_);
    for (SHELL *s = lump->shell(); s != nullptr; s = s->next())
        shell_step(s, now, t, meshes);
    if (own)
        restore(parent);
}

void render_sketch::shell_step(SHELL *shell, render_sketch_props const &parent, transf const *t, int meshes) {
    if (shell == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(shell, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    RH_SKETCH_NOTIFY_RES const answer = shell_notification(shell, now, t);
    if (answer == RH_SKETCH_STOP)
        return;
    if (answer == RH_SKETCH_FACET)
        meshes = facet(shell, facet_incremental_);
    for (FACE *f = shell->face(); f != nullptr; f = f->next())
        face_step(f, now, t, meshes);
    if (shell->face() != nullptr && own)
        restore(parent);
    for (WIRE *w = shell->wire(); w != nullptr; w = w->next_in_list())
        wire_step(w, now, t);
    if (shell->wire() != nullptr && own)
        restore(parent);
}

void render_sketch::face_step(FACE *face, render_sketch_props const &parent, transf const *t, int meshes) {
    if (face == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(face, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    RH_SKETCH_NOTIFY_RES const answer = face_notification(face, now, t);
    if (answer == RH_SKETCH_STOP)
        return;
    if (answer == RH_SKETCH_FACET)
        meshes = facet(face, facet_incremental_);
    if (!meshes)
        return;
    mesh_step(GetMesh(face), now, t);
    if (own)
        restore(parent);
}

void render_sketch::wire_step(WIRE *wire, render_sketch_props const &parent, transf const *t) {
    if (wire == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(wire, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    if (wire_notification(wire, now, t) == RH_SKETCH_STOP)
        return;
    std::vector<COEDGE *> seen;
    auto note = [&seen](COEDGE *c) {
        if (c == nullptr)
            return;
        for (COEDGE *s : seen)
            if (s == c)
                return;
        seen.push_back(c);
    };
    note(wire->coedge());
    for (size_t i = 0; i < seen.size(); ++i) {
        COEDGE *c = seen[i];
        note(c->next());
        note(c->previous());
        note(c->partner());
        if (c->edge() != nullptr && c->edge()->coedge() == c)
            edge_step(c->edge(), now, t);
    }
    if (own)
        restore(parent);
}

void render_sketch::edge_step(EDGE *edge, render_sketch_props const &parent, transf const *t) {
    if (edge == nullptr)
        return;
    render_sketch_props now;
    int const own = derive(edge, parent, now);
    if (own) {
        if (now.no_render)
            return;
        active_ = now;
        new_props_notification(now);
    }
    if (edge_notification(edge, now, t) == RH_SKETCH_STOP)
        return;
    if (edge->geometry() != nullptr) {
        double t0 = edge->start_param(), t1 = edge->end_param();
        if (edge->sense() != 0) {
            double const s = -t1;
            t1 = -t0;
            t0 = s;
        }
        curve *c = edge->geometry()->equation().make_copy();
        struct to_walk : sample_sink {
            render_sketch *walk;
            explicit to_walk(render_sketch *w) : walk(w) {}
            void polyline(int n, position const *points) override { walk->polyline_notification(n, points); }
        } sink(this);
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            if (t != nullptr)
                *c *= *t;
            sample_curve_polylines(*c, t0, t1, sink);
        EXCEPTION_CATCH(true)
            delete c;
        EXCEPTION_END
    }
    if (own)
        restore(parent);
}

box render_sketch::sketch_entity_geometry(ENTITY *entity, render_sketch_props const &props, box const &initial,
                                          int with_box) {
    if (entity == nullptr)
        return initial;
    box result = initial;
    outcome board;
    if (with_box)
        api_bb_begin(1);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = walk(entity, props, initial, with_box);
    EXCEPTION_CATCH(true)
        if (with_box)
            api_bb_end(board, 1);
    EXCEPTION_END
    return result;
}

box render_sketch::walk(ENTITY *entity, render_sketch_props const &props, box const &initial, int with_box) {
    box result = initial;
    transf const *t = get_owner_transf_ptr(entity);
    base_ = active_ = props;
    if (is_LUMP(entity))
        inherit(static_cast<LUMP *>(entity)->body(), active_);
    else if (is_SHELL(entity))
        inherit(static_cast<SHELL *>(entity)->lump(), active_);
    else if (is_FACE(entity))
        inherit(static_cast<FACE *>(entity)->shell(), active_);
    RH_SKETCH_NOTIFY_RES answer =
        active_.no_render ? RH_SKETCH_STOP : entity_notification(entity, active_, t);
    if (answer != RH_SKETCH_STOP) {
        RENDERSKETCH_DISPLAY_ARGS args;
        entity->call_method(rsdisplay_method, args);
        if (args.mesh != nullptr) {
            mesh_step(args.mesh, active_, t);
            answer = RH_SKETCH_STOP;
        }
    }
    int meshes = 0;
    if (answer == RH_SKETCH_FACET)
        meshes = facet(entity, facet_incremental_);
    if (answer != RH_SKETCH_STOP) {
        render_sketch_props const p = active_;
        if (is_BODY(entity)) {
            body_step(static_cast<BODY *>(entity), p, meshes);
            if (with_box)
                result = get_body_box(static_cast<BODY *>(entity), t);
        } else if (is_WIRE(entity)) {
            wire_step(static_cast<WIRE *>(entity), p, t);
            if (with_box)
                result = get_wire_box(static_cast<WIRE *>(entity), t);
        } else if (is_LUMP(entity)) {
            lump_step(static_cast<LUMP *>(entity), p, t, meshes);
            if (with_box)
                result = get_lump_box(static_cast<LUMP *>(entity), t);
        } else if (is_SHELL(entity)) {
            shell_step(static_cast<SHELL *>(entity), p, t, meshes);
            if (with_box)
                result = get_shell_box(static_cast<SHELL *>(entity), t);
        } else if (is_FACE(entity)) {
            face_step(static_cast<FACE *>(entity), p, t, meshes);
            if (with_box)
                result = get_face_box(static_cast<FACE *>(entity), t);
        } else if (is_EDGE(entity)) {
            edge_step(static_cast<EDGE *>(entity), p, t);
            if (with_box)
                result = get_edge_box(static_cast<EDGE *>(entity), t);
        }
    }
    end_notification();
    return result;
}

void render_sketch::sketch_entity_geometry(ENTITY *entity, render_sketch_props const &props, int with_box) {
    sketch_entity_geometry(entity, props, box(), with_box);
}

void render_sketch::sketch_entity_geometry(ENTITY *entity, int with_box) {
    sketch_entity_geometry(entity, render_sketch_props(), with_box);
}
