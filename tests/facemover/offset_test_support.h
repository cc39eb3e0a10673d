#pragma once
// Tests of offsetting: the volume and the checks a user makes of a solid, an OFFSET run on
// faces inside a board, the coedge between two faces.

#include <gtest/gtest.h>

#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/offset.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace offset_test {

position const none(0, 0, 0);

inline double volume(BODY *b) {
    int n = 0;
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    return body_mass_pr(b, base, 2, 1e-9, n).volume();
}

struct shape {
    int faces = 0, edges = 0, vertices = 0;
};

// What a user checks of a solid: every loop closed, every edge with two coedges of opposite
// senses, every vertex on its edges' curves and its faces' surfaces; the counts.
inline shape check_solid(BODY *b) {
    shape s;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
    auto add = [](auto &v, auto *x) {
        for (auto *y : v)
            if (y == x)
                return;
        v.push_back(x);
    };
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next()) {
                ++s.faces;
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    COEDGE *c = lp->start();
                    int n = 0;
                    do {
                        EXPECT_EQ(c->next()->previous(), c);
                        EDGE *e = c->edge();
                        if (e->geometry()) {
                            EXPECT_NE(c->partner(), nullptr);
                            if (c->partner()) {
                                EXPECT_EQ(c->partner()->partner(), c);
                                EXPECT_NE(c->partner()->sense(), c->sense());
                            }
                            position const p = c->start()->geometry()->coords();
                            position foot;
                            e->geometry()->equation().point_perp(p, foot);
                            EXPECT_LT((foot - p).len(), resabs);
                            f->geometry()->equation().point_perp(p, foot);
                            EXPECT_LT((foot - p).len(), resabs);
                        }
                        add(edges, e);
                        add(vertices, c->start());
                        c = c->next();
                        if (++n > 1000) {
                            ADD_FAILURE() << "loop not closed";
                            return s;
                        }
                    } while (c != lp->start());
                }
            }
    s.edges = static_cast<int>(edges.size());
    s.vertices = static_cast<int>(vertices.size());
    return s;
}

inline std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                out.push_back(f);
    return out;
}

// Runs f on an OFFSET of the faces (inside a trial), the pending error kept for f to read.
template <class F>
void with_offset(std::vector<FACE *> faces, double d, F f, position const &low = none,
                 position const &high = none) {
    lop_init();
    int ok = 0;
    {
        OFFSET op(static_cast<int>(faces.size()), faces.data(), d, low, high, ok);
        f(op, ok);
    }
    lop_init();
}

inline COEDGE *coedge_between(FACE *f, FACE *g) {
    COEDGE *c = f->loop()->start();
    do {
        if (c->partner() && c->partner()->loop()->face() == g)
            return c;
        c = c->next();
    } while (c != f->loop()->start());
    return nullptr;
}

}  // namespace offset_test
