#include <gtest/gtest.h>
#include <math.h>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_sing.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"

namespace {

using LopSing = facemover_test::FacemoverTest;

box space() { return box(position(-10, -10, -10), position(10, 10, 10)); }

// A cone has its apex, on its axis; a sphere and a cylinder none.
TEST_F(LopSing, SingularPointsOfSurfaces) {
    double const s = sin(M_PI / 4), c = cos(M_PI / 4);
    cone const k(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s, c);
    sing_list const lk(k, space());
    ASSERT_EQ(lk.length(), 1);
    position const apex = lk.head()->pos();
    EXPECT_NEAR(hypot(apex.x(), apex.y()), 0.0, 1e-9);
    EXPECT_NEAR(fabs(apex.z()), 1.0, 1e-9);
    EXPECT_EQ(sing_list(sphere(position(0, 0, 0), 2.0), space()).length(), 0);
    EXPECT_EQ(sing_list(cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.0, 1.0), space()).length(), 0);
    EXPECT_EQ(sing_list(torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0), space()).length(), 0);
}

// A new isolated vertex is a loop of one point coedge in front of the face's loops; a second
// one already at the point is put first and kept, the first not moved.
TEST_F(LopSing, IsolatedVerticesPlacedAndReused) {
    obri_test::trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        LOOP *ring = top->loop();
        sphere const sp(position(2, 1.5, 2), 1.0);
        par_pos uv = sp.param(position(2, 1.5, 3));
        sing_vert p(sp, uv, nullptr);
        p.add_isol_vertex(top);
        LOOP *iso = top->loop();
        ASSERT_NE(iso, ring);
        EXPECT_EQ(iso->next(), ring);
        EXPECT_EQ(iso->face(), top);
        COEDGE *c = iso->start();
        EXPECT_EQ(c->next(), c);
        EXPECT_EQ(c->previous(), c);
        EXPECT_EQ(c->edge()->geometry(), nullptr);
        EXPECT_NEAR((c->start()->geometry()->coords() - p.pos()).len(), 0.0, 1e-12);

        sing_vert q(sp, uv = sp.param(position(2, 2.5, 2)), nullptr);
        q.add_isol_vertex(top);
        LOOP *iso2 = top->loop();
        // Loops listed with the one far from p first: p takes the second, which sits there.
        loop_list *loops = new loop_list(iso2, new loop_list(iso, nullptr));
        p.replace_isol_vertex(loops);
        EXPECT_EQ(loops->loop(), iso);
        EXPECT_EQ(loops->next()->loop(), iso2);
        EXPECT_NEAR((iso2->start()->start()->geometry()->coords() - q.pos()).len(), 0.0, 1e-12) << "not moved";
        // With only the far one, it is moved to the point.
        loop_list *one = loops->next();
        loops->set_next(nullptr);
        loops->remove_list();
        p.replace_isol_vertex(one);
        EXPECT_NEAR((iso2->start()->start()->geometry()->coords() - p.pos()).len(), 0.0, 1e-12);
        one->remove_list();
    });
}

// The cone with its apex at p, axis z, half angle 45 degrees.
cone apex_cone(position const &p) {
    double const s = sin(M_PI / 4), c = cos(M_PI / 4);
    cone const at0(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s, c);
    double const dz = sing_list(at0, space()).head()->pos().z();
    return cone(position(p.x(), p.y(), p.z() - dz), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, s, c);
}

int isolated_count(FACE *f) {
    int n = 0;
    for (LOOP *l = f->loop(); l; l = l->next())
        n += l->start()->edge()->geometry() == nullptr;
    return n;
}

// The block's top on a cone whose apex lies inside it gains a vertex there; the apex moving
// takes the vertex along; an apex at a corner or outside adds none.
TEST_F(LopSing, AnApexInsideAFace) {
    obri_test::trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        loop_list *none = nullptr;
        {
            cone const k = apex_cone(position(2, 1.5, 2));
            sing_list pts(k, space());
            EXPECT_EQ(pts.test_isol_verts(top, none, k), 1);
        }
        ASSERT_EQ(isolated_count(top), 1);
        LOOP *iso = top->loop();
        EXPECT_NEAR((iso->start()->start()->geometry()->coords() - position(2, 1.5, 2)).len(), 0.0, 1e-9);
        {
            cone const k = apex_cone(position(3, 1, 2));
            sing_list pts(k, space());
            loop_list *loops = new loop_list(iso, nullptr);
            EXPECT_EQ(pts.test_isol_verts(top, loops, k), 1);
            EXPECT_EQ(loops, nullptr) << "the vertex was used";
        }
        EXPECT_EQ(isolated_count(top), 1);
        EXPECT_NEAR((iso->start()->start()->geometry()->coords() - position(3, 1, 2)).len(), 0.0, 1e-9);
        for (position const &p : {position(4, 3, 2), position(6, 1, 2)}) {
            cone const k = apex_cone(p);
            sing_list pts(k, space());
            loop_list *loops = nullptr;
            EXPECT_EQ(pts.test_isol_verts(top, loops, k), 1);
            EXPECT_EQ(isolated_count(top), 1);
        }
    });
}

// The only face of its shell is accepted on a sphere or a surface closed both ways; an open
// surface without two singular points is refused.
TEST_F(LopSing, TheOnlyFaceOfItsShell) {
    struct row {
        char const *what;
        surface const *s;
        int ok;
    };
    sphere const sp(position(0, 0, 0), 2.0);
    torus const to(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    plane const pl(position(0, 0, 0), unit_vector(0, 0, 1));
    row const rows[] = {{"sphere", &sp, 1}, {"torus", &to, 1}, {"plane", &pl, 0}};
    for (row const &r : rows)
        obri_test::trial([&] {
            SCOPED_TRACE(r.what);
            FACE *f = new FACE(nullptr, nullptr, make_surface(*r.s), 0);
            SHELL *sh = new SHELL(f, nullptr, nullptr);
            f->set_shell(sh);
            sing_list pts(*r.s, space());
            loop_list *loops = nullptr;
            lop_init();
            EXPECT_EQ(pts.test_isol_verts(f, loops, *r.s), r.ok);
            EXPECT_EQ(lop_pending_error(), r.ok ? -1 : facemover_test::lop_code("LOP_TWK_BAD_SURFACE"));
            lop_init();
        });
}

}  // namespace
