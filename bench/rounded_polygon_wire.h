/*
 * Turns the list of pieces into a wire body with one edge per piece, and adds up curve lengths
 * over the wires of any body. The builder makes the vertices first, so that neighbouring edges can
 * share them, then the edges and coedges, and closes the ring before handing it to a wire and a
 * body. The measuring half relies only on topology and on the parameter ranges of the edges, so it
 * also serves bodies made elsewhere.
 */
#pragma once
// The rounded polygon of bench/rounded_polygon.h as a wire body of shared vertices, and the
// length of the wires of a body.

#include <math.h>

#include <vector>

#include "bench/rounded_polygon.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"

namespace rounded_polygon {

inline BODY *wire_body() {
    std::vector<piece> const ps = rounded_polygon::pieces();
    int const n = (int)ps.size();
    std::vector<VERTEX *> vs(n);
    // Vertex i is the start of piece i, and piece i ends at vertex (i + 1) % n, so piece 99 closes
    // on vertex 0.
    for (int i = 0; i < n; ++i)
        vs[i] = new VERTEX(new APOINT(position(ps[i].x0, ps[i].y0, 0)));
    std::vector<COEDGE *> cs(n);
    for (int i = 0; i < n; ++i) {
        piece const &p = ps[i];
        EDGE *e = nullptr;
        if (p.arc) {
            // The major axis points from the centre to the start of the arc, which puts parameter
            // 0 at angle a0. The range therefore runs from 0 to a1 - a0, a fiftieth of a turn, and
            // not from a0 to a1.
            vector const axis(rounded_polygon::radius * cos(p.a0), rounded_polygon::radius * sin(p.a0), 0);
            e = new EDGE(vs[i], vs[(i + 1) % n],
                         make_curve(ellipse(position(p.cx, p.cy, 0), unit_vector(0, 0, 1), axis, 1.0)), 0);
            e->set_param_range(interval(0, p.a1 - p.a0));
        } else {
            // With a unit direction the line's parameter is distance, so the range ends at the
            // length of d.
            vector const d(p.x1 - p.x0, p.y1 - p.y0, 0);
            e = new EDGE(vs[i], vs[(i + 1) % n], make_curve(straight(position(p.x0, p.y0, 0), normalise(d))), 0);
            e->set_param_range(interval(0, d.len()));
        }
        cs[i] = new COEDGE(e, 0, nullptr, nullptr);
    }
    for (int i = 0; i < n; ++i) {
        cs[i]->set_next(cs[(i + 1) % n]);
        // Adding n before subtracting 1 keeps the index from going negative: for i = 0 it is 99.
        cs[i]->set_previous(cs[(i + n - 1) % n]);
    }
    auto *w = new WIRE(cs[0], nullptr);
    for (COEDGE *c : cs)
        c->set_wire(w);
    return new BODY(w);
}

inline double body_length(BODY *b) {
    double s = 0;
    auto add = [&](WIRE *w) {
        COEDGE *first = w->coedge();
        for (COEDGE *c = first; c;) {
            EDGE *e = c->edge();
            if (e->geometry()) {
                // A reversed edge runs against its curve, so its range is negated to get the
                // curve's own parameters: 0 to 2 becomes -2 to 0.
                interval r = e->param_range();
                if (e->sense())
                    r = -r;
                s += fabs(e->geometry()->equation().length(r.start_pt(), r.end_pt()));
            }
            c = c->next();
            // The test follows the step, so the first coedge is counted once and a closed ring
            // ends on its return; an open wire can end on null.
            if (c == first || c == nullptr || c == c->previous())
                break;
        }
    };
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (WIRE *w = sh->wire_list(); w; w = w->next_in_list())
                add(w);
    for (WIRE *w = b->wire(); w; w = w->next_in_list())
        add(w);
    return s;
}

}  // namespace rounded_polygon
