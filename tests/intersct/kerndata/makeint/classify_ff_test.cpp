#include <gtest/gtest.h>

#include "intersct/kerndata/makeint/classify_ff.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"

namespace {

using namespace makeint_test;

// The unit square on z = 0 (normal +z, anticlockwise) against planes x = const.
class ClassifyFf : public CrossingsTest {
protected:
    polygon_face square;

    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            square = make_polygon_face({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
        });
    }
    void TearDown() override {
        in_board([&] { lose_polygon_face(square); });
        CrossingsTest::TearDown();
    }
};

// A record of coedge c at point p (edge parameter s, curve parameter t), the edge's relations
// before and after given.
struct boundary_point {
    edge_face_int *ef;
    face_face_int ff;

    boundary_point(COEDGE *c, position const &p, double s, double t, curve_surf_rel before, curve_surf_rel after)
        : ef(new edge_face_int(nullptr, c->edge(), new curve_surf_int(nullptr, p, s, before, after))),
          ff(t, ef, c, cont_unknown, tan_none) {}
    ~boundary_point() { delete ef; }
    boundary_point(boundary_point const &) = delete;
    boundary_point &operator=(boundary_point const &) = delete;
};

TEST_F(ClassifyFf, CrossingsTangenciesAndReflection) {
    plane const face_plane(position(0, 0, 0), z_axis);
    // The line x = 0.5 runs along +y; to its left (-x) the face's surface is inside x = 0.5.
    surf_surf_int *ci = int_plane_plane(face_plane, plane(position(0.5, 0, 0), x_axis));
    ASSERT_NE(ci, nullptr);
    ASSERT_EQ(ci->left_containment[0], surf_inside);
    ASSERT_GT(ci->int_curve->eval_direction(0.0).y(), 0.9);
    transf const mirror = reflect_transf(vector(0, 0, 1));
    struct Case {
        char const *what;
        int coedge;
        position p;
        curve_surf_rel before, after;
        bool reversed, reflected;
        int want_before, want_after;
    } const cases[] = {
        // Coedge 0 runs +x at y = 0, from inside x = 0.5 to outside: the curve enters the face.
        {"in to out, forward", 0, position(0.5, 0, 0), cur_surf_inside, cur_surf_outside, false, false, cont_out, cont_in},
        {"in to out, reversed coedge", 0, position(0.5, 0, 0), cur_surf_inside, cur_surf_outside, true, false, cont_in,
         cont_out},
        {"in to out, reflected", 0, position(0.5, 0, 0), cur_surf_inside, cur_surf_outside, false, true, cont_in,
         cont_out},
        // Coedge 2 runs -x at y = 1, from outside to inside: the curve leaves the face.
        {"out to in, forward", 2, position(0.5, 1, 0), cur_surf_outside, cur_surf_inside, false, false, cont_in, cont_out},
        {"out to in, reversed coedge", 2, position(0.5, 1, 0), cur_surf_outside, cur_surf_inside, true, false, cont_out,
         cont_in},
        {"out to in, reflected", 2, position(0.5, 1, 0), cur_surf_outside, cur_surf_inside, false, true, cont_out,
         cont_in},
    };
    for (Case const &c : cases) {
        COEDGE *co = square.coedges[(size_t)c.coedge];
        if (c.reversed)
            in_board([&] { co->set_sense(1); });
        boundary_point b(co, c.p, 0.5, c.p.y(), c.before, c.after);
        classify_ff_int(&b.ff, c.reflected ? mirror : transf(), ci, 0, ff_inside_curve);
        EXPECT_EQ(b.ff.before_cont, c.want_before) << c.what;
        EXPECT_EQ(b.ff.after_cont, c.want_after) << c.what;
        EXPECT_EQ(b.ff.tangency_kind, tan_none) << c.what;
        if (c.reversed)
            in_board([&] { co->set_sense(0); });
    }
    delete ci;
}

TEST_F(ClassifyFf, EdgeAlongTheCurve) {
    // x = 1 runs along +y, as coedge 1 does.
    surf_surf_int *ci = int_plane_plane(plane(position(0, 0, 0), z_axis), plane(position(1, 0, 0), x_axis));
    ASSERT_NE(ci, nullptr);
    COEDGE *co = square.coedges[1];
    struct Case {
        char const *what;
        curve_surf_rel before, after;
        int want_before, want_after, want_tan;
    } const cases[] = {
        {"coincident before", cur_surf_coincident, cur_surf_outside, cont_on, cont_unknown, tan_tangent},
        {"coincident after", cur_surf_outside, cur_surf_coincident, cont_unknown, cont_on, tan_tangent},
        {"dummy coincidence before", cur_surf_dummy_coin, cur_surf_inside, cont_on, cont_unknown, tan_tangent},
    };
    for (Case const &c : cases) {
        boundary_point b(co, position(1, 0, 0), 0.0, 0.0, c.before, c.after);
        classify_ff_int(&b.ff, NULL_REF, ci, 0, ff_inside_curve);
        EXPECT_EQ(b.ff.before_cont, c.want_before) << c.what;
        EXPECT_EQ(b.ff.after_cont, c.want_after) << c.what;
        EXPECT_EQ(b.ff.tangency_kind, c.want_tan) << c.what;
    }
    // A side index past the record's two.
    boundary_point odd(co, position(1, 0, 0), 0.0, 0.0, cur_surf_inside, cur_surf_outside);
    classify_ff_int(&odd.ff, NULL_REF, ci, 2, ff_inside_curve);
    EXPECT_EQ(odd.ff.before_cont, cont_unknown);
    EXPECT_EQ(odd.ff.after_cont, cont_unknown);
    // Touching the surface from one side where the curve is no tangent curve.
    boundary_point touch(co, position(1, 0, 0), 0.0, 0.0, cur_surf_inside, cur_surf_inside);
    EXPECT_EQ(raised_by([&] { classify_ff_int(&touch.ff, NULL_REF, ci, 0, ff_inside_curve); }), UNEXPECTED_TAN);
    delete ci;
}

TEST_F(ClassifyFf, TangentCurveEntersOrLeaves) {
    // A straight curve at a term on coedge 0 with the relation before unknown: the directions
    // decide.
    straight const up(position(0.5, 0, 0), unit_vector(0, 1, 0));
    straight const down(position(0.5, 0, 0), unit_vector(0, -1, 0));
    struct Case {
        char const *what;
        curve const &c;
        int want_before, want_after;
    } const cases[] = {
        {"into the face", up, cont_out, cont_in},
        {"out of the face", down, cont_in, cont_out},
    };
    for (Case const &c : cases) {
        boundary_point b(square.coedges[0], position(0.5, 0, 0), 0.5, 0.0, cur_surf_unknown, cur_surf_outside);
        set_ff_containment(&b.ff, cur_surf_unknown, cur_surf_outside, surf_inside, NULL_REF, &c.c, 1);
        EXPECT_EQ(b.ff.before_cont, c.want_before) << c.what;
        EXPECT_EQ(b.ff.after_cont, c.want_after) << c.what;
    }
    // Without an intersection curve the record is in on both sides.
    boundary_point bare(square.coedges[0], position(0.5, 0, 0), 0.5, 0.0, cur_surf_inside, cur_surf_outside);
    set_ff_containment(&bare.ff, cur_surf_inside, cur_surf_outside, surf_inside, NULL_REF, nullptr, 0);
    EXPECT_EQ(bare.ff.before_cont, cont_in);
    EXPECT_EQ(bare.ff.after_cont, cont_in);
}

TEST_F(ClassifyFf, FuzzyIntersectionNeedsAnAuxiliary) {
    surf_surf_int *ci = int_plane_plane(plane(position(0, 0, 0), z_axis), plane(position(0.5, 0, 0), x_axis));
    boundary_point b(square.coedges[0], position(0.5, 0, 0), 0.5, 0.0, cur_surf_inside, cur_surf_outside);
    b.ef->cs_int->fuzzy = 1;
    EXPECT_EQ(raised_by([&] { classify_ff_int(&b.ff, NULL_REF, ci, 0, ff_inside_curve); }), NO_AUX_INT);
    // An auxiliary with both relations decides, against the auxiliary side.
    b.ef->aux_cs_ints = new curve_surf_int(nullptr, position(0.5, 0, 0), 0.5, cur_surf_outside, cur_surf_inside);
    ci->aux_left_sides[0] = surf_outside;
    classify_ff_int(&b.ff, NULL_REF, ci, 0, ff_inside_curve);
    EXPECT_EQ(b.ff.before_cont, cont_out);
    EXPECT_EQ(b.ff.after_cont, cont_in);
    delete ci;
}

TEST_F(ClassifyFf, ZeroOutwardDirectionLeavesBothUnknown) {
    // A vortex torus (major = minor radius) is singular at its centre; the edge runs through it.
    FACE *face = nullptr;
    COEDGE *co = nullptr;
    in_board([&] {
        auto *e = new EDGE(new VERTEX(new APOINT(position(-0.5, 0, 0))), new VERTEX(new APOINT(position(0.5, 0, 0))),
                           new STRAIGHT(position(-0.5, 0, 0), x_axis), 0);
        co = new COEDGE(e, 0, nullptr, nullptr);
        face = new FACE(new LOOP(co, nullptr), nullptr, new TORUS(torus(position(0, 0, 0), z_axis, 1.0, 1.0)), 0);
    });
    straight const across(position(0, 0, 0), unit_vector(0, 1, 0));
    boundary_point b(co, position(0, 0, 0), 0.5, 0.0, cur_surf_unknown, cur_surf_outside);
    set_ff_containment(&b.ff, cur_surf_unknown, cur_surf_outside, surf_inside, NULL_REF, &across, 1);
    EXPECT_EQ(b.ff.before_cont, cont_unknown);
    EXPECT_EQ(b.ff.after_cont, cont_unknown);
    in_board([&] {
        LOOP *l = face->loop();
        EDGE *e = co->edge();
        co->lose();
        e->start()->lose();
        e->end()->lose();
        e->lose();
        l->lose();
        face->lose();
    });
}

TEST_F(ClassifyFf, MeshRuleNeedsMeshGeometry) {
    // A planar face with a straight edge has no mesh elements to ask: both sides stay unknown.
    straight const up(position(0.5, 0, 0), unit_vector(0, 1, 0));
    boundary_point b(square.coedges[0], position(0.5, 0, 0), 0.5, 0.0, cur_surf_inside, cur_surf_outside);
    b.ff.before_cont = b.ff.after_cont = cont_in;
    set_mesh_ff_containment(&b.ff, cur_surf_inside, cur_surf_outside, NULL_REF, &up);
    EXPECT_EQ(b.ff.before_cont, cont_unknown);
    EXPECT_EQ(b.ff.after_cont, cont_unknown);
}

}  // namespace
