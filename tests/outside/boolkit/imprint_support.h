#pragma once
// Tests of the imprint: a tool body as a local operation makes it (one face without loops on
// the tool surface, the blank's transform copied when asked), the given record attached and
// imprinted; counts, checks of closure and the mass properties of bodies. Build inside a board.

#include <math.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/outside/boolkit/boolkit_test_support.h"

namespace boolkit_test {

struct body_counts {
    int faces = 0, loops = 0, edges = 0, vertices = 0;
};

inline std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->face(); f; f = f->next_in_list())
                out.push_back(f);
    return out;
}

inline std::vector<COEDGE *> loop_ring(LOOP *l) {
    std::vector<COEDGE *> out;
    for (COEDGE *c = l->start(); c && out.size() < 10000; c = c->next()) {
        out.push_back(c);
        if (c->next() == l->start())
            break;
    }
    return out;
}

inline int loop_count(FACE *f) {
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next())
        ++n;
    return n;
}

inline body_counts count(BODY *b) {
    body_counts k;
    std::set<ENTITY *> edges, vertices;
    for (FACE *f : faces_of(b)) {
        ++k.faces;
        for (LOOP *l = f->loop(); l; l = l->next()) {
            ++k.loops;
            for (COEDGE *c : loop_ring(l)) {
                edges.insert(c->edge());
                if (c->start())
                    vertices.insert(c->start());
            }
        }
    }
    k.edges = int(edges.size());
    k.vertices = int(vertices.size());
    return k;
}

// The first fault of a closed body: the walk's own, then rings that do not join up, coedges
// whose loop or face is not theirs, edges without exactly two coedges of opposite senses in
// different or the same face.
inline std::string closed_faults(BODY *b) {
    std::string w = body_faults(b);
    if (!w.empty())
        return w;
    for (FACE *f : faces_of(b))
        for (LOOP *l = f->loop(); l; l = l->next()) {
            if (l->face() != f)
                return "loop of another face";
            for (COEDGE *c : loop_ring(l)) {
                if (c->loop() != l)
                    return "coedge of another loop";
                if (c->next()->previous() != c)
                    return "ring links disagree";
                if (c->end() != c->next()->start())
                    return "ring does not join up at a vertex";
                COEDGE *p = c->partner();
                if (p == nullptr || p == c || p->partner() != c)
                    return "edge without two coedges";
                if (p->sense() == c->sense())
                    return "partners run the same way";
                if (c->edge()->coedge() != c && c->edge()->coedge() != p)
                    return "edge's coedge is not one of its pair";
            }
        }
    return std::string();
}

inline double body_volume(BODY *b) {
    int n = 0;
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    return body_mass_pr(b, base, 2, 1e-9, n).volume();
}

inline double face_area(FACE *f) {
    double achieved = 0.0;
    return face_area_prop(f, 1e-9, achieved).area();
}

inline double body_area(BODY *b) {
    double a = 0.0;
    for (FACE *f : faces_of(b))
        a += face_area(f);
    return a;
}

// The tool body around the surface (one face without loops, forward), with a copy of the
// transform when given. As a local operation orients it, the tool's normal n and the blank
// face's normal m make (m × n) · the record's direction positive, so that the crossings say
// "in" where the curve runs inside the face.
inline BODY *tool_body(surface const &s, transf const *placement = nullptr) {
    auto *f = new FACE(nullptr, nullptr, make_surface(s), 0);
    auto *b = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    if (placement)
        b->set_transform(new TRANSFORM(*placement));
    return b;
}

inline FACE *tool_face(BODY *tool) { return tool->lump()->shell()->face(); }

// The record of a curve with terms at the given points when asked.
inline surf_surf_int *record(curve *c, position const *start = nullptr, position const *end = nullptr) {
    return new surf_surf_int(c, nullptr, start ? new surf_surf_term(*start) : nullptr,
                             end ? new surf_surf_term(*end) : nullptr);
}

// The whole imprint as a local operation drives it: start, the record attached to the tool
// face, the one pair intersected, the imprint completed. Answers the imprint's answer.
// A loop of four straight edges through the corners in order.
inline LOOP *quad_loop(position const (&p)[4]) {
    VERTEX *v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = new VERTEX(new APOINT(p[i]));
    COEDGE *first = nullptr, *prev = nullptr;
    for (int i = 0; i < 4; ++i) {
        int const j = (i + 1) % 4;
        auto *e = new EDGE(v[i], v[j], new STRAIGHT(p[i], normalise(p[j] - p[i])), 0);
        v[i]->add_edge(e);
        prev = new COEDGE(e, 0, prev, nullptr);
        if (!first)
            first = prev;
    }
    prev->set_next(first);
    first->set_previous(prev);
    return new LOOP(first, nullptr);
}

// The rectangle [x0, x1] × [y0, y1] in z = 0 as a loop, anticlockwise seen from +z unless
// clockwise (a hole).
inline LOOP *rect_loop(double x0, double y0, double x1, double y1, bool clockwise) {
    position p[4] = {position(x0, y0, 0), position(x1, y0, 0), position(x1, y1, 0), position(x0, y1, 0)};
    if (clockwise)
        std::swap(p[1], p[3]);
    return quad_loop(p);
}

inline int scribe(BODY *tool, BODY *blank, FACE *blank_face, surf_surf_int *rec) {
    zk_boolean_start(tool, blank);
    FACE *tf = tool_face(tool);
    new ATTRIB_FACEINT(tf, blank_face, rec);
    FACE *tools[1] = {tf};
    FACE *blanks[1] = {blank_face};
    zk_selectively_intersect(1, tools, blanks);
    return zk_imprint_complete(tool, blank);
}

}  // namespace boolkit_test
