// The sketch methods, attached at load.

#include "viewkit/sketch/sketch_methods.h"

#include <vector>

#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/indexed_mesh.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/sketch_edge.h"
#include "viewkit/sketch/sketch_sampling.h"

DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t);
DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t);

namespace {

METHOD_ID const sketch_method("sketch", "sketch");

SKETCH_ARGS const &pack(METHOD_ARGS const &a) { return static_cast<SKETCH_ARGS const &>(a); }

// A DL_entity for the entity coloured as its attributes say; c and the flag for its children.
DL_entity *start(ENTITY *e, SKETCH_ARGS const &args, rgb_color &c, int &inherited) {
    c = find_colour(e, args.color, inherited);
    auto *item = new DL_entity(e);
    item->set_color(c, inherited);
    return item;
}

void child(ENTITY *e, DL_entity *parent, rgb_color c, int all, transf const *t) {
    if (e == nullptr)
        return;
    DL_entity *made = nullptr;
    if (e->call_method(sketch_method, SKETCH_ARGS(made, c, all, t)) && made != nullptr)
        parent->add(made);
}

int finish(SKETCH_ARGS const &args, DL_entity *item) {
    args.result = item;
    return 1;
}

// Each edge of the wire once, through its first coedge.
void wire_edges(COEDGE *first, DL_entity *item, rgb_color c, transf const *t) {
    std::vector<COEDGE *> seen;
    auto note = [&seen](COEDGE *x) {
        if (x == nullptr)
            return;
        for (COEDGE *s : seen)
            if (s == x)
                return;
        seen.push_back(x);
    };
    note(first);
    for (size_t i = 0; i < seen.size(); ++i) {
        COEDGE *x = seen[i];
        note(x->next());
        note(x->previous());
        note(x->partner());
        if (x->edge() != nullptr && x->edge()->coedge() == x)
            child(x->edge(), item, c, 0, t);
    }
}

int sketch_body(void *e, METHOD_ARGS const &a) {
    auto *body = (BODY *)e;
    if (body == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(body, pack(a), c, inh);
    transf const *t = body->transform() != nullptr ? &body->transform()->transform() : nullptr;
    for (LUMP *l = body->lump(); l != nullptr; l = l->next())
        child(l, item, c, 0, t);
    for (WIRE *w = body->wire(); w != nullptr; w = w->next_in_list())
        child(w, item, c, 0, t);
    return finish(pack(a), item);
}

int sketch_wire(void *e, METHOD_ARGS const &a) {
    auto *wire = (WIRE *)e;
    if (wire == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(wire, pack(a), c, inh);
    wire_edges(wire->coedge(), item, c, pack(a).transform);
    return finish(pack(a), item);
}

int sketch_lump(void *e, METHOD_ARGS const &a) {
    auto *lump = (LUMP *)e;
    if (lump == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(lump, pack(a), c, inh);
    for (SHELL *s = lump->shell(); s != nullptr; s = s->next())
        child(s, item, c, 0, pack(a).transform);
    return finish(pack(a), item);
}

int sketch_shell(void *e, METHOD_ARGS const &a) {
    auto *shell = (SHELL *)e;
    if (shell == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(shell, pack(a), c, inh);
    for (FACE *f = shell->face(); f != nullptr; f = f->next())
        child(f, item, c, 0, pack(a).transform);
    for (WIRE *w = shell->wire(); w != nullptr; w = w->next_in_list())
        child(w, item, c, 0, pack(a).transform);
    return finish(pack(a), item);
}

int silhouettes_for(SURFACE const *s) {
    if (!silhouettes_option.on() || s == nullptr)
        return 0;
    if (is_PLANE(s))
        return plane_silhouettes_option.on();
    if (is_CONE(s))
        return cone_silhouettes_option.on();
    if (is_SPHERE(s))
        return sphere_silhouettes_option.on();
    if (is_TORUS(s))
        return torus_silhouettes_option.on();
    if (is_SPLINE(s))
        return spline_silhouettes_option.on();
    return 0;
}

int sketch_face(void *e, METHOD_ARGS const &a) {
    auto *face = (FACE *)e;
    if (face == nullptr || face->geometry() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(face, args, c, inh);
    for (LOOP *l = face->loop(); l != nullptr; l = l->next())
        child(l, item, c, args.all_edges, args.transform);
    if (silhouettes_for(face->geometry())) {
        auto *sil = new DL_silhouette(face, args.transform);
        sil->set_color(c, 1);
        item->add(sil);
    }
    if (INDEXED_MESH *mesh = GetMesh(face)) {
        transf const t = args.transform != nullptr ? *args.transform : transf();
        // Forward facing for a default camera: a positive z component of the facet normal.
        auto forward = [](indexed_polygon *p) {
            if (p->num_vertex() < 3)
                return false;
            position const q0 = p->get_vertex(0)->get_position();
            vector const n = (p->get_vertex(1)->get_position() - q0) * (p->get_vertex(2)->get_position() - q0);
            return n.z() > 0.0;
        };
        auto add = [&](DL_item *x) {
            if (x != nullptr) {
                x->set_color(c, 1);
                item->add(x);
            }
        };
        int const n = mesh->get_num_polygon();
        if (display_facets_option.on())
            for (int i = 0; i < n; ++i)
                add(construct_facet(mesh->get_polygon(i), t));
        if (display_fwd_facets_option.on())
            for (int i = 0; i < n; ++i)
                if (forward(mesh->get_polygon(i)))
                    add(construct_facet(mesh->get_polygon(i), t));
        if (facet_normals_option.on())
            for (int i = 0; i < n; ++i)
                add(construct_facet_norm(mesh->get_polygon(i), t));
        if (fwd_facet_normals_option.on())
            for (int i = 0; i < n; ++i)
                if (forward(mesh->get_polygon(i)))
                    add(construct_facet_norm(mesh->get_polygon(i), t));
    }
    return finish(args, item);
}

int sketch_loop(void *e, METHOD_ARGS const &a) {
    auto *loop = (LOOP *)e;
    if (loop == nullptr || loop->start() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(loop, args, c, inh);
    COEDGE *x = loop->start();
    do {
        DL_entity *made = nullptr;
        if (x->call_method(sketch_method, SKETCH_ARGS(made, c, args.all_edges, args.transform)) && made)
            item->add(made);
        x = x->next();
    } while (x != nullptr && x != loop->start());
    return finish(args, item);
}

int sketch_coedge(void *e, METHOD_ARGS const &a) {
    auto *x = (COEDGE *)e;
    if (x == nullptr || x->edge() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    if (x->edge()->coedge() != x && !args.all_edges)
        return 0;
    return x->edge()->call_method(sketch_method, SKETCH_ARGS(args.result, args.color, 0, args.transform));
}

int sketch_edge(void *e, METHOD_ARGS const &a) {
    auto *edge = (EDGE *)e;
    if (edge == nullptr || edge->geometry() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(edge, args, c, inh);
    sketch_edge_curve(edge, args.transform, item);
    return finish(args, item);
}

int point_item(ENTITY *e, position const &p, SKETCH_ARGS const &args) {
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(e, args, c, inh);
    item->add(new DL_point(args.transform != nullptr ? p * *args.transform : p));
    return finish(args, item);
}

int sketch_vertex(void *e, METHOD_ARGS const &a) {
    auto *v = (VERTEX *)e;
    if (v == nullptr || v->geometry() == nullptr)
        return 0;
    return point_item(v, v->geometry()->coords(), pack(a));
}

int sketch_apoint(void *e, METHOD_ARGS const &a) {
    auto *p = (APOINT *)e;
    if (p == nullptr)
        return 0;
    return point_item(p, p->coords(), pack(a));
}

int sketch_wcs(void *e, METHOD_ARGS const &a) {
    auto *w = (WCS *)e;
    if (w == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    int inh = 0;
    rgb_color const c = find_colour(w, args.color, inh);
    auto *item = new DL_wcs(w);
    item->set_color(c, inh);
    args.result = item;
    return 1;
}

struct registrar {
    registrar() {
        BODY::add_method(sketch_method, sketch_body);
        WIRE::add_method(sketch_method, sketch_wire);
        LUMP::add_method(sketch_method, sketch_lump);
        SHELL::add_method(sketch_method, sketch_shell);
        FACE::add_method(sketch_method, sketch_face);
        LOOP::add_method(sketch_method, sketch_loop);
        COEDGE::add_method(sketch_method, sketch_coedge);
        EDGE::add_method(sketch_method, sketch_edge);
        VERTEX::add_method(sketch_method, sketch_vertex);
        APOINT::add_method(sketch_method, sketch_apoint);
        WCS::add_method(sketch_method, sketch_wcs);
    }
} const registered;

}  // namespace

rgb_color find_colour(ENTITY *entity, rgb_color fallback, int &inherited) {
    inherited = 0;
    if (entity != nullptr) {
        for (ATTRIB *a = entity->attrib(); a != nullptr; a = a->next())
            if (is_ATTRIB_RGB(a))
                return static_cast<ATTRIB_RGB *>(a)->color();
        for (ATTRIB *a = entity->attrib(); a != nullptr; a = a->next())
            if (is_ATTRIB_COL(a))
                return rgb_color(static_cast<ATTRIB_COL *>(a)->colour());
    }
    inherited = 1;
    return fallback;
}

DL_entity *sketch_entity(ENTITY *entity, rgb_color color, transf const *t) {
    DL_entity *made = nullptr;
    if (entity == nullptr)
        return nullptr;
    // The outcome is dropped: a failed sketch gives no item, and whatever it made is freed.
    API_NOP_BEGIN_AS("sketch_entity")
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            entity->call_method(sketch_method, SKETCH_ARGS(made, color, 1, t));
        EXCEPTION_CATCH(false)
            delete made;
            made = nullptr;
        EXCEPTION_END
    API_NOP_END_AS("sketch_entity")
    return made;
}

DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t) {
    if (polygon == nullptr || polygon->num_vertex() < 1)
        return nullptr;
    int const n = polygon->num_vertex();
    std::vector<position> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back(polygon->get_vertex(i)->get_position() * t);
    pts.push_back(pts.front());
    return new DL_polyline(n + 1, pts.data(), 0);
}

DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t) {
    if (polygon == nullptr || polygon->num_vertex() < 3)
        return nullptr;
    int const n = polygon->num_vertex();
    double sx = 0, sy = 0, sz = 0;
    position const p0 = polygon->get_vertex(0)->get_position();
    double lo[3] = {p0.x(), p0.y(), p0.z()}, hi[3] = {p0.x(), p0.y(), p0.z()};
    for (int i = 0; i < n; ++i) {
        position const p = polygon->get_vertex(i)->get_position();
        double const c[3] = {p.x(), p.y(), p.z()};
        for (int k = 0; k < 3; ++k) {
            lo[k] = c[k] < lo[k] ? c[k] : lo[k];
            hi[k] = c[k] > hi[k] ? c[k] : hi[k];
        }
        sx += p.x(), sy += p.y(), sz += p.z();
    }
    position const centre(sx / n, sy / n, sz / n);
    double const length = ((hi[0] - lo[0]) + (hi[1] - lo[1]) + (hi[2] - lo[2])) / 17.3205;
    vector const cross = (p0 - centre) * (polygon->get_vertex(1)->get_position() - centre);
    // In line with the centre there is no normal to draw.
    if (cross.len() < resabs * resabs)
        return nullptr;
    vector v = length * normalise(cross);
    v *= t;
    return new DL_arrow(centre * t, v, length, ARROW_NO_HEAD, ARROW_SIZE_NORMAL);
}
