#include "operator/blend_local.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>

#include "intersct/kernbody/faceprop/area_props.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/zk_husk/api/api_history.h"
#include "operator/operator_life.h"
#include "outside/roundkit/roundkit.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace opkit_test {
namespace {

constexpr double pi = 3.14159265358979323846;

// The outside of a block's corner: F1 on z = 0 (x from 0 to 10, outward -z) and F2 on x = 0
// (z from 0 to 10, outward -x), meeting along the blend edge A (0,0,0) to B (0,10,0). Both
// ends of the blend edge lie on the sheet's free boundary. Every vertex records its edges.
struct l_sheet {
    BODY *body = nullptr;
    EDGE *blend = nullptr;
    FACE *f1 = nullptr, *f2 = nullptr;
};

l_sheet make_l_sheet() {
    position const P[6] = {position(0, 0, 0),  position(0, 10, 0),  position(10, 0, 0),
                           position(10, 10, 0), position(0, 0, 10), position(0, 10, 10)};
    enum { A, B, C, D, E, G };
    VERTEX *v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = new VERTEX(new APOINT(P[i]));
    auto edge = [&](int p, int q) {
        EDGE *e = new EDGE(v[p], v[q], new STRAIGHT(P[p], normalise(P[q] - P[p])), 0);
        v[p]->add_edge(e);
        v[q]->add_edge(e);
        return e;
    };
    EDGE *ab = edge(A, B), *bd = edge(B, D), *cd = edge(C, D), *ac = edge(A, C), *ae = edge(A, E), *eg = edge(E, G),
         *bg = edge(B, G);
    auto ring = [](std::initializer_list<std::pair<EDGE *, int>> es) {
        COEDGE *first = nullptr, *last = nullptr;
        int k = 0, n = (int)es.size();
        for (auto const &[e, sense] : es) {
            last = new COEDGE(e, sense, last, k == n - 1 ? first : nullptr);
            if (k++ == 0)
                first = last;
        }
        return first;
    };
    // F1: A→B, B→D, D→C, C→A; F2: B→A, A→E, E→G, G→B.
    COEDGE *r1 = ring({{ab, 0}, {bd, 0}, {cd, 1}, {ac, 1}});
    COEDGE *r2 = ring({{ab, 1}, {ae, 0}, {eg, 0}, {bg, 1}});
    l_sheet s;
    s.f2 = new FACE(new LOOP(r2, nullptr), nullptr, new PLANE(P[A], unit_vector(-1, 0, 0)), 0);
    s.f1 = new FACE(new LOOP(r1, nullptr), s.f2, new PLANE(P[A], unit_vector(0, 0, -1)), 0);
    s.body = new BODY(new LUMP(new SHELL(s.f1, nullptr, nullptr), nullptr));
    s.blend = ab;
    return s;
}

double area(BODY *b) {
    double achieved = 0;
    return body_area_prop(b, 1e-8, achieved).area();
}

double volume(BODY *b) {
    int count = 0;
    plane const projection(position(0.3, -0.2, 0.5), normalise(vector(1, 2, 3)));
    return body_mass_pr(b, projection, 2, 1e-10, count).volume();
}

int faces_of(BODY *b) {
    int n = 0;
    for (SHELL *s = b->lump()->shell(); s; s = s->next())
        for (FACE *f = s->face(); f; f = f->next())
            ++n;
    return n;
}

// No coedge of the body has a partner outside the body's faces, every walk link holds.
void expect_sound(BODY *b, char const *name) {
    obri_test::topology_walk w(b);
    EXPECT_TRUE(w.faults.empty()) << name << ": " << (w.faults.empty() ? "" : w.faults[0]);
    for (SHELL *s = b->lump()->shell(); s; s = s->next())
        for (FACE *f = s->face(); f; f = f->next())
            for (LOOP *l = f->loop(); l; l = l->next()) {
                COEDGE *c = l->start();
                do {
                    if (COEDGE *p = c->partner()) {
                        ASSERT_NE(p->loop(), nullptr) << name;
                        EXPECT_EQ(p->loop()->face()->shell(), s) << name << ": a partner off the body";
                    }
                    c = c->next();
                } while (c != l->start());
            }
}

class BlendLocal : public OpkitTest {
protected:
    void SetUp() override {
        OpkitTest::SetUp();
        ASSERT_TRUE(initialize_operators());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_operators());
        OpkitTest::TearDown();
    }
};

// The closed block: no temporary face, roundkit's own blend. The L-sheet: two temporary faces
// stitched on and gone again afterwards, one blend face more, as in the closed case.
TEST_F(BlendLocal, BlendsTheBlockAndTheLSheet) {
    double const r = 2.0;
    BODY *block = nullptr;
    BODY *sheet = nullptr;
    EDGE *block_edge = nullptr, *sheet_edge = nullptr;
    in_api([&] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10), true);
        block = b.body;
        block_edge = b.edges[11];
        new ATTRIB_CONST_ROUND(block_edge, r);
        l_sheet s = make_l_sheet();
        sheet = s.body;
        sheet_edge = s.blend;
        new ATTRIB_CONST_ROUND(sheet_edge, r);
    });
    EXPECT_NEAR(area(sheet), 200.0, 1e-6);
    outcome const rb = api_local_manifold_blend(block, block_edge);
    EXPECT_TRUE(rb.ok()) << find_err_ident(rb.error_number());
    EXPECT_EQ(faces_of(block), 7);
    EXPECT_NEAR(volume(block), 1000.0 - (1.0 - pi / 4) * r * r * 10.0, 1e-6);
    expect_sound(block, "block");

    outcome const rs = api_local_manifold_blend(sheet, sheet_edge);
    EXPECT_TRUE(rs.ok()) << find_err_ident(rs.error_number());
    EXPECT_EQ(faces_of(sheet), 3) << "one face more, as on the block";
    EXPECT_NEAR(area(sheet), 2 * (10.0 - r) * 10.0 + pi / 2 * r * 10.0, 1e-5);
    expect_sound(sheet, "sheet");
    EXPECT_TRUE(api_del_entity(block).ok());
    EXPECT_TRUE(api_del_entity(sheet).ok());
}

}  // namespace
}  // namespace opkit_test
