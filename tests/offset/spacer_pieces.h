#pragma once
// Pieces of offset wires made by hand for the tests of the segments and the offset relation:
// edges on given curves, coedges linked into a wire body, and offsets of coedges with the
// library's curve offset.

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/law/constant_law.h"
#include "tests/offset/spacer_test_support.h"

namespace spacer_test {

inline VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

// An edge on the curve over the range, its vertices at the curve's ends (a closed curve gets
// one vertex at both ends).
inline EDGE *edge_on(curve const &c, interval const &range, bool one_vertex = false) {
    VERTEX *a = vertex_at(c.eval_position(range.start_pt()));
    VERTEX *b = one_vertex ? a : vertex_at(c.eval_position(range.end_pt()));
    EDGE *e = new EDGE(a, b, make_curve(c), 0);
    e->set_param_range(range);
    return e;
}

inline EDGE *line_edge(position const &p, position const &q) {
    straight const line(p, normalise(q - p));
    return edge_on(line, interval(0, (q - p).len()));
}

// An edge of no curve at p.
inline EDGE *point_edge(position const &p) {
    VERTEX *v = vertex_at(p);
    return new EDGE(v, v, nullptr, 0);
}

// A wire body of the coedges in order (open: the ends linked to themselves).
inline BODY *wire_of(std::vector<COEDGE *> const &cs, bool closed = false) {
    int const n = (int)cs.size();
    for (int i = 0; i < n; ++i) {
        cs[i]->set_next(i + 1 < n ? cs[i + 1] : (closed ? cs[0] : cs[i]));
        cs[i]->set_previous(i > 0 ? cs[i - 1] : (closed ? cs[n - 1] : cs[i]));
    }
    auto *w = new WIRE(cs[0], nullptr);
    for (COEDGE *c : cs)
        c->set_wire(w);
    return new BODY(w);
}

// The offset of the coedge's curve by d (no twist, plane normal +z) as a new forward coedge.
inline COEDGE *offset_coedge(COEDGE *original, double d, unit_vector const &normal = unit_vector(0, 0, 1)) {
    EDGE *e = original->edge();
    law_use dist(new constant_law(d));
    std::unique_ptr<curve> c(
        zk_offset_wire_curve(e->geometry()->equation(), normal, dist.get(), nullptr, e->param_range()));
    if (c == nullptr)
        return nullptr;
    return new COEDGE(edge_on(*c, e->param_range()), 0, nullptr, nullptr);
}

}  // namespace spacer_test
