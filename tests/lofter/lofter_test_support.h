#pragma once
// Tests of the skinning library: the trapped modeller fixture with the library started, work
// in a board that is rolled back, and section wire bodies built directly: polygons, circles of
// one periodic coedge, arcs, point sections.

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kerndata/savres/savres.h"
#include "lofter/lofter.h"
#include "tests/support/boards.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace lofter_test {

constexpr double pi = 3.14159265358979323846;

class LofterTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_skinning());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_skinning());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::trial;
using obri_test::trapped;

inline position vertex_pos(VERTEX const *v) { return v->geometry()->coords(); }

inline VERTEX *new_vertex(position const &p) { return new VERTEX(new APOINT(p)); }

inline EDGE *line_edge(VERTEX *a, VERTEX *b) {
    position const p = vertex_pos(a), q = vertex_pos(b);
    auto *e = new EDGE(a, b, new STRAIGHT(p, normalise(q - p)), 0);
    a->add_edge(e);
    b->add_edge(e);
    return e;
}

// A wire body of the coedges given in order (closed: the last linked to the first; open: the
// ends linked to themselves).
inline BODY *wire_of(std::vector<COEDGE *> const &cs, bool closed) {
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

// A polyline through the points, each edge a straight line with the coedge forward; closed
// joins the last point to the first.
inline BODY *polyline(std::vector<position> const &pts, bool closed) {
    std::vector<VERTEX *> vs;
    for (position const &p : pts)
        vs.push_back(new_vertex(p));
    std::vector<COEDGE *> cs;
    int const n = (int)pts.size(), m = closed ? n : n - 1;
    for (int i = 0; i < m; ++i)
        cs.push_back(new COEDGE(line_edge(vs[i], vs[(i + 1) % n]), 0, nullptr, nullptr));
    return wire_of(cs, closed);
}

// A regular polygon of n sides and circumradius r about (0, 0, z), vertex k at angle
// (k + first) 2 pi / n, anticlockwise seen from +z.
inline BODY *polygon(int n, double r, double z, int first = 0) {
    std::vector<position> pts;
    for (int k = 0; k < n; ++k) {
        double const a = 2 * pi * (k + first) / n;
        pts.push_back(position(r * cos(a), r * sin(a), z));
    }
    return polyline(pts, true);
}

// A circle of one periodic coedge: centre, normal, start at angle `start` from the x axis
// (turned about the normal, which is +z or -z).
inline BODY *circle(position const &c, double r, double nz = 1.0, double start = 0.0) {
    vector const major(r * cos(start), r * sin(start), 0);
    auto *ell = new ELLIPSE(c, unit_vector(0, 0, nz), major, 1.0);
    VERTEX *v = new_vertex(c + major);
    auto *e = new EDGE(v, v, ell, 0);
    v->add_edge(e);
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

// A point section: one coedge on an edge without geometry, its vertex at both ends.
inline BODY *point_section(position const &p) {
    VERTEX *v = new_vertex(p);
    auto *e = new EDGE(v, v, nullptr, 0);
    v->add_edge(e);
    return wire_of({new COEDGE(e, 0, nullptr, nullptr)}, true);
}

// The coedges of a body's wire in walk order.
inline std::vector<COEDGE *> coedges(BODY *b) {
    std::vector<COEDGE *> out;
    WIRE *w = zk_wire_of_body(b);
    COEDGE *first = w ? w->coedge() : nullptr;
    for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first))
        out.push_back(c);
    return out;
}

inline position coedge_start_pt(COEDGE const *c) { return vertex_pos(c->start()); }
inline position coedge_end_pt(COEDGE const *c) { return vertex_pos(c->end()); }

// The coedge's length measured along its edge's curve.
inline double length_of(COEDGE *c) { return zk_coedge_length(c); }

inline double dist(position const &a, position const &b) { return (a - b).len(); }

// The bytes of a body's save file (the date left out).
inline std::string saved(BODY *b) {
    FILE *fp = tmpfile();
    ENTITY_LIST l;
    l.add(b);
    save_entity_list_on_file(fp, 1, l);
    std::string s = obri_test::without_date(obri_test::file_bytes(fp));
    fclose(fp);
    return s;
}

// Deletes every body (copies included) at the end of a test's board.
inline void drop(std::vector<BODY *> const &bodies) {
    for (BODY *b : bodies)
        if (b)
            b->lose();
}

// What a piece of work writes to the debug file, with the "skin" module at a level; the file
// and the level are put back.
template <class F>
std::string skin_trace(unsigned level, F work) {
    FILE *const saved = get_debug_file_ptr();
    FILE *fp = tmpfile();
    set_debug_file_ptr(fp);
    unsigned const old = skin_module_header.level;
    skin_module_header.level = level;
    work();
    skin_module_header.level = old;
    set_debug_file_ptr(saved);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

}  // namespace lofter_test
