// The face and edge queries of the visibility stages, against closed forms on real surfaces and
// curves, with surfaces and curves that raise to show the fallbacks.

#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using FaceQueries = ViewModelTest;
using EdgeQueries = ViewModelTest;

// A plane whose evaluations raise.
class raising_plane : public plane {
public:
    using plane::plane;
    // The override keeps the derived type: a copy made through the base would be an ordinary
    // plane, whose evaluations succeed and leave the fallbacks untested.
    surface *make_copy() const override { return new raising_plane(*this); }
    // The values after sys_error differ on purpose from the fallbacks the tests expect. If control
    // came back here, the normal would be (0, 0, 1) where (1, 1, 1) / sqrt 3 is expected, and the
    // test would fail.
    unit_vector point_normal(position const &, par_pos const & = NULL_REF) const override {
        sys_error(MATH_DOMAIN);
        return unit_vector(0, 0, 1);
    }
    unit_vector eval_normal(par_pos const &) const override {
        sys_error(MATH_DOMAIN);
        return unit_vector(0, 0, 1);
    }
    // The pair (5, 5) matches neither the expected fallback (0, 0) nor the guess (2, 2) that the
    // test passes in, so the three outcomes can be told apart.
    par_pos param(position const &, par_pos const & = NULL_REF) const override {
        sys_error(MATH_DOMAIN);
        return par_pos(5, 5);
    }
};

// A straight whose point test raises.
class raising_straight : public straight {
public:
    using straight::straight;
    curve *make_copy() const override { return new raising_straight(*this); }
    // A 1 here would mean "on the curve", while the test expects 0 from the caller, so an error
    // that failed to unwind would show.
    int test_point_tol(position const &, double, parameter const & = NULL_REF,
                       parameter & = NULL_REF) const override {
        sys_error(MATH_DOMAIN);
        return 1;
    }
};

// Stores the pointer as it is, without copying. A caller that still needs the surface, or deletes
// it later, has to pass a copy. There is no kernel FACE behind the result, just geometry and
// sense.
HFACE *face_on(surface *s, int sense = 1) {
    HFACE *f = new HFACE(nullptr);
    f->surface = s;
    f->sense = sense;
    return f;
}

// Compares component by component, so the tolerance bounds each coordinate and not the length of
// the difference.
void expect_vector(vector const &a, vector const &b, std::string const &what, double tol = 1e-12) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// The outward normal of each surface at a point of it, by its closed form.
TEST_F(FaceQueries, NormalsAtAPointAndAtParametersAgainstClosedForms) {
    // The table owns each geometry. The truth function returns the unit normal for sense 1, and
    // the loop flips it for sense -1.
    struct normal_case {
        char const *name;
        surface *geometry;
        par_pos uv;
        vector (*truth)(position const &);
    } const cases[] = {
        {"plane", new plane(position(1, 2, 3), unit_vector(0, 1, 1)), par_pos(0.3, -0.7),
         [](position const &) { return vector(0, 1 / sqrt(2.0), 1 / sqrt(2.0)); }},
        {"cylinder", new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1, 0, 1), par_pos(0.4, 1.1),
         [](position const &p) { return vector(p.x() / 2, p.y() / 2, 0); }},
        {"sphere", new sphere(position(1, -1, 2), 3), par_pos(0.5, 2.0),
         [](position const &p) { return (p - position(1, -1, 2)) / 3.0; }},
        {"torus", new torus(position(0, 0, 1), unit_vector(0, 0, 1), 4, 1), par_pos(0.8, -2.5),
         [](position const &p) {
             vector const radial(p.x(), p.y(), 0);
             // The nearest point of the circle of radius 4 about the axis, at height 1. The minor
             // radius is 1, so the vector from here to p already has unit length and needs no
             // scaling.
             position const spine = position(0, 0, 1) + 4.0 * normalise(radial);
             return p - spine;
         }},
    };
    for (normal_case const &k : cases) {
        for (int sense : {1, -1}) {
            std::string const what = std::string(k.name) + (sense < 0 ? ", reversed" : "");
            // Each sense gets its own copy, because the original is still evaluated below and is
            // deleted after both rounds.
            HFACE *f = face_on(k.geometry->make_copy(), sense);
            position const p = k.geometry->eval_position(k.uv);
            vector const n = sense * k.truth(p);
            expect_vector(f->normal(p, NULL_REF), n, what + " at the point");
            // The guess is the exact answer here, and the result has to be the same as with no
            // guess at all.
            expect_vector(f->normal(p, k.uv), n, what + " at the point with a guess");
            expect_vector(f->normal(k.uv), n, what + " at the parameters");
        }
        delete k.geometry;
    }
}

TEST_F(FaceQueries, ASurfaceThatRaisesGivesTheFallbacksAndTheWorkGoesOn) {
    double const third = 1 / sqrt(3.0);
    for (int sense : {1, -1}) {
        HFACE *f = face_on(new raising_plane(position(0, 0, 0), unit_vector(0, 0, 1)), sense);
        // The fallback follows the sense too: about (0.577, 0.577, 0.577) for sense 1 and its
        // negative for sense -1.
        vector const fallback = sense * vector(third, third, third);
        expect_vector(f->normal(position(1, 1, 0), NULL_REF), fallback, "at a point");
        expect_vector(f->normal(par_pos(1, 1)), fallback, "at parameters");
        par_pos const uv = f->param(position(1, 1, 0), par_pos(2, 2));
        EXPECT_EQ(uv.u, 0.0);
        EXPECT_EQ(uv.v, 0.0);
    }
    // Six calls have raised by now, three for each sense. A query that left its error frame open
    // on the way out would leave the count above 1.
    EXPECT_EQ(error_nesting(), 1) << "every frame closed";
}

// An interrupt raised by the poll in the frame is caught as an error: the fallback is used and
// the interrupt stays pending for the driver.
TEST_F(FaceQueries, AnInterruptInTheFrameGivesTheFallbackAndStaysPending) {
    // The checker lambda captures nothing, so a counter it shares with the test body must have
    // static storage. The separate reset below matters when the test runs again in one process,
    // since the initialiser runs once.
    static int polls = 0;
    polls = 0;
    set_obri_interrupt_checker([](char const *name) {
        if (std::string(name) == "API")
            ++polls;
        // The flag has to be set before the raise, because sys_error leaves the lambda and nothing
        // after it would run.
        set_obri_interrupted(1);
        sys_error(0);
    });
    // An ordinary plane, which evaluates without error: the fallback below can come from the poll
    // alone.
    HFACE *f = face_on(new plane(position(0, 0, 0), unit_vector(0, 0, 1)));
    unit_vector const n = f->normal(par_pos(0, 0));
    par_pos const uv = f->param(position(3, 4, 0), NULL_REF);
    // Read before the clean-up below, which clears the flag. The checker goes first, so that no
    // poll can set the flag again, and both are reset before later tests can meet them.
    int const pending = obri_interrupted();
    set_obri_interrupt_checker(nullptr);
    set_obri_interrupted(0);
    double const third = 1 / sqrt(3.0);
    expect_vector(n, vector(third, third, third), "fallback normal");
    EXPECT_EQ(uv.u, 0.0);
    // One poll named "API" for each of the two queries, normal and param.
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(pending, 1);
}

TEST_F(FaceQueries, ParametersMovedNextToTheReference) {
    HFACE *t = face_on(new torus(position(0, 0, 0), unit_vector(0, 0, 1), 4, 1));
    HFACE *s = face_on(new sphere(position(0, 0, 0), 2));
    surface const &ts = *t->surface;
    ASSERT_TRUE(ts.periodic_u());
    double const period = ts.param_period_u();
    // The expected values below are written for a period of 2 pi, so the test stops here if the
    // surface reports another.
    ASSERT_NEAR(period, 2 * test_pi, 1e-9);
    struct shift_case {
        char const *name;
        HFACE *face;
        par_pos ref, uv, expected;
    } const cases[] = {
        {"across the seam", t, par_pos(-test_pi + 0.1, 0), par_pos(test_pi - 0.1, 0),
         par_pos(-test_pi - 0.1, 0)},
        {"exactly half a period stays", t, par_pos(0, 0), par_pos(period / 2, 0), par_pos(period / 2, 0)},
        {"half a period below stays", t, par_pos(0, 0), par_pos(-period / 2, 0), par_pos(-period / 2, 0)},
        {"a thousand periods away", t, par_pos(0.25, 0.5), par_pos(0.3 + 1000 * period, 0.5 - 1000 * period),
         par_pos(0.3, 0.5)},
        // The sphere is singular at u = pi/2 (its pole): u is the reference's, v moves by periods.
        {"at the sphere's pole", s, par_pos(0.2, 1.0), par_pos(1.5707963267949, 3.0 + 2 * test_pi),
         par_pos(0.2, 3.0)},
    };
    for (shift_case const &k : cases) {
        par_pos const r = k.face->get_par_pos(k.ref, k.uv);
        // The case a thousand periods away subtracts numbers near 6283, where doubles are about
        // 1e-12 apart, so 1e-9 leaves room for rounding but not for a missed period.
        EXPECT_NEAR(r.u, k.expected.u, 1e-9) << k.name;
        EXPECT_NEAR(r.v, k.expected.v, 1e-9) << k.name;
    }
}

// A surface singular in u at one value: there u is the reference's.
class pole_line_plane : public plane {
public:
    using plane::plane;
    surface *make_copy() const override { return new pole_line_plane(*this); }
    // Exact comparison is enough, since the test passes the literals 1.0 and 2.0 themselves.
    int singular_u(double u) const override { return u == 1.0; }
    int singular_v(double v) const override { return v == 2.0; }
};

TEST_F(FaceQueries, OnASingularLineTheReferencesValueIsTaken) {
    HFACE *f = face_on(new pole_line_plane(position(0, 0, 0), unit_vector(0, 0, 1)));
    // u = 1 is singular and becomes the reference's 7, while v = 3 is ordinary and stays. The
    // second call swaps the roles: u = 1.5 stays and v = 2 becomes 8. The two directions are
    // decided independently.
    par_pos r = f->get_par_pos(par_pos(7, 8), par_pos(1.0, 3.0));
    EXPECT_EQ(r.u, 7.0);
    EXPECT_EQ(r.v, 3.0);
    r = f->get_par_pos(par_pos(7, 8), par_pos(1.5, 2.0));
    EXPECT_EQ(r.u, 1.5);
    EXPECT_EQ(r.v, 8.0);
}

// A surface that says it is periodic with a period it cannot use.
class zero_period_plane : public plane {
public:
    using plane::plane;
    surface *make_copy() const override { return new zero_period_plane(*this); }
    // u reports a period of 0 and v one of -1, so both kinds of unusable period are covered by one
    // call.
    int periodic_u() const override { return 1; }
    double param_period_u() const override { return 0.0; }
    int periodic_v() const override { return 1; }
    double param_period_v() const override { return -1.0; }
};

TEST_F(FaceQueries, APeriodNotAboveZeroLeavesTheParameters) {
    HFACE *f = face_on(new zero_period_plane(position(0, 0, 0), unit_vector(0, 0, 1)));
    // The values lie a million from the reference, so any attempt to shift them would show. They
    // are compared exactly because no arithmetic may touch them.
    par_pos const r = f->get_par_pos(par_pos(0, 0), par_pos(1e6, -1e6));
    EXPECT_EQ(r.u, 1e6);
    EXPECT_EQ(r.v, -1e6);
}

TEST_F(FaceQueries, PolesOfConesSpheresAndTori) {
    // Half angle with sine 0.6: the apex lies 1/tan of it below the unit base circle.
    cone const c(position(1, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0.6, 0.8);
    // At u = -1/0.6 the radius is 1 - 0.6/0.6 = 0 and the height is -0.8/0.6 = -4/3. Every v gives
    // the same point there, so 0.3 is arbitrary.
    position const apex = c.eval_position(par_pos(-1 / 0.6, 0.3));
    EXPECT_LT((apex - position(1, 0, -4.0 / 3)).len(), 1e-12);
    // The lemon torus has major radius -1 and minor radius 2, so it meets its axis where 1 + z * z
    // = 4, at z = +-sqrt 3. The doughnut's major radius 3 exceeds its minor radius 1, so it does
    // not reach the axis.
    double const root3 = sqrt(3.0);
    // The cases beside the apex fix the tolerance: half of resabs away still counts as the pole,
    // twice resabs does not.
    struct pole_case {
        char const *name;
        surface *geometry;
        position p;
        int expected;
    } const cases[] = {
        {"cone apex", new cone(c), position(1, 0, -4.0 / 3), 1},
        {"near the cone apex", new cone(c), position(1, 0, -4.0 / 3 + 0.5 * resabs), 1},
        {"beside the cone apex", new cone(c), position(1, 0, -4.0 / 3 + 2 * resabs), 0},
        {"cone base", new cone(c), position(2, 0, 0), 0},
        {"cylinder", new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1), position(0, 0, 0), 0},
        {"sphere north pole", new sphere(position(1, 2, 3), 2), position(1, 2, 5), 1},
        {"sphere south pole", new sphere(position(1, 2, 3), 2), position(1, 2, 1), 1},
        {"hollow sphere pole", new sphere(position(1, 2, 3), -2), position(1, 2, 1), 1},
        {"sphere equator", new sphere(position(1, 2, 3), 2), position(3, 2, 3), 0},
        {"lemon apex above", new torus(position(0, 0, 0), unit_vector(0, 0, 1), -1, 2), position(0, 0, root3), 1},
        {"lemon apex below", new torus(position(0, 0, 0), unit_vector(0, 0, 1), -1, 2), position(0, 0, -root3), 1},
        {"lemon centre", new torus(position(0, 0, 0), unit_vector(0, 0, 1), -1, 2), position(0, 0, 0), 0},
        {"doughnut", new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3, 1), position(0, 0, 0), 0},
        {"plane", new plane(position(0, 0, 0), unit_vector(0, 0, 1)), position(0, 0, 0), 0},
    };
    // The surface goes to the face without a copy, which is why every row makes its own, even
    // where two rows describe the same shape.
    for (pole_case const &k : cases)
        EXPECT_EQ(face_on(k.geometry)->pole_of_face(k.p), k.expected) << k.name;
}

TEST_F(FaceQueries, OnTheSilhouetteOfASphere) {
    // On a unit sphere about the origin the normal at a point equals its position vector, so with
    // the view along z its cosine with the view is the point's z. The silhouette is the circle z =
    // 0.
    HFACE *f = face_on(new sphere(position(0, 0, 0), 1));
    double const a = 0.6;
    EXPECT_EQ(f->on_silhouette(position(1, 0, 0)), 1);
    EXPECT_EQ(f->on_silhouette(position(cos(a), sin(a), 0)), 1);
    EXPECT_EQ(f->on_silhouette(position(0, 0, 1)), 0);
    EXPECT_EQ(f->on_silhouette(position(0.6, 0, 0.8)), 0);
    // Within the tolerance of the circle: the normal's cosine with the view below 0.001.
    EXPECT_EQ(f->on_silhouette(position(sqrt(1 - 0.0009 * 0.0009), 0, 0.0009)), 1);
    // The cosine is 0.002, twice the limit. The x coordinate is computed so that the point stays
    // on the sphere and the angle alone decides.
    EXPECT_EQ(f->on_silhouette(position(sqrt(1 - 0.002 * 0.002), 0, 0.002)), 0);
}

TEST_F(EdgeQueries, TangentsAtAPointAndAtAParameter) {
    // With radius 2 the derivative has length 2, while the expected tangents have length 1, so the
    // test also shows that the result is normalised.
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    SEDGE *s = sedge_on(circle, node(2, 0, 0), node(-2, 0, 0), 0, test_pi);
    for (double t : {0.0, 0.7, 2.0}) {
        vector const truth(-sin(t), cos(t), 0);
        expect_vector(s->hedge->tangent(t), truth, "at a parameter", 1e-12);
        expect_vector(s->hedge->tangent(position(2 * cos(t), 2 * sin(t), 0)), truth, "at a point", 1e-12);
    }
    // Without a curve the answer is the zero vector, which a caller can tell from a real tangent
    // by its length.
    expect_vector(bare(node(0, 0, 0), node(1, 0, 0))->hedge->tangent(0.5), vector(0, 0, 0), "no curve");
}

TEST_F(EdgeQueries, ATestPointThatRaisesAnswersZeroAndSaysSo) {
    SEDGE *ok = segment(node(0, 0, 0), node(2, 0, 0));
    raising_straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    SEDGE *bad = sedge_on(line, node(0, 0, 0), node(2, 0, 0), 0, 2);
    captured_file debug;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    parameter t = 0.0;
    // The guess 1.0 is deliberately not the answer 1.5, so t must come from the point test and not
    // from the guess.
    int const on = ok->hedge->test_point(position(1.5, 0, 0), parameter(1.0), t);
    parameter t2 = 0.0;
    int const off = ok->hedge->test_point(position(1.5, 0.1, 0), parameter(1.0), t2);
    int const raised = bad->hedge->test_point(position(1.5, 0, 0), parameter(1.0), t2);
    // The debug file is global, so it is put back before the checks, while the captured file still
    // exists.
    set_debug_file_ptr(previous);
    EXPECT_EQ(on, 1);
    EXPECT_NEAR((double)t, 1.5, 1e-12);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(raised, 0);
    // The whole text is compared: the two calls on the ordinary line must write nothing, and the
    // raising one writes its message once.
    EXPECT_EQ(debug.text(), "in HEDGE::test_point we had a problem at \n");
}

TEST_F(EdgeQueries, PartSplitsTheSubEdgeHoldingTheParameter) {
    SEDGE *s = segment(node(0, 0, 0), node(4, 0, 0));
    HEDGE *h = s->hedge;
    // Counts the pieces by walking the chain from the first sub-edge of the edge, so it sees each
    // split as soon as it is linked in.
    auto pieces = [&] {
        int n = 0;
        for (SEDGE *x = h->sedge; x; x = x->next_of_hedge)
            ++n;
        return n;
    };
    // Splitting here would leave a piece shorter than resabs.
    h->part(0.5 * resabs, node(0, 0, 0));
    h->part(4 - 0.5 * resabs, node(4, 0, 0));
    h->part(5, node(5, 0, 0));
    EXPECT_EQ(pieces(), 1) << "nothing within resabs of an end or outside";
    ENODE *mid = node(1, 0, 0);
    h->part(1, mid);
    ASSERT_EQ(pieces(), 2);
    EXPECT_EQ(h->sedge->u_end, 1.0);
    EXPECT_EQ(h->sedge->node_end, mid);
    // At the common end of two pieces: nothing; beyond it the second piece is split.
    h->part(1 + 0.5 * resabs, node(1, 0, 0));
    EXPECT_EQ(pieces(), 2);
    ENODE *three = node(3, 0, 0);
    // Parameter 3 lies in the second piece, [1, 4], which becomes [1, 3] and [3, 4]. The first
    // piece is untouched, and the node passed in becomes the common end.
    h->part(3, three);
    ASSERT_EQ(pieces(), 3);
    SEDGE *second = h->sedge->next_of_hedge;
    EXPECT_EQ(second->u_start, 1.0);
    EXPECT_EQ(second->u_end, 3.0);
    EXPECT_EQ(second->node_end, three);
    EXPECT_EQ(second->next_of_hedge->u_end, 4.0);
}

// The sub-edge along d through the origin, seen from +z, crosses the other sub-edge (along e,
// at depth -1) at its parameter 1.
TEST_F(EdgeQueries, PartsOfEdgesChangeTheHidingCountAtSilhouettes) {
    // For crossing directions the expected jump is minus the sign of the z component of d x e,
    // times the sign of the outline sum. With d = (1, 0, 0) and e = (0, 1, 0) that component is 1,
    // so a sum of 1 gives -1. When d and e are parallel in projection the component is 0 and the z
    // of d decides: rising gives -1, falling gives 1. A sum of 0 gives no jump.
    struct jump_case {
        char const *name;
        vector d, e;
        int silhouette;
        int expected;
    } const cases[] = {
        {"behind a silhouette from its right", vector(1, 0, 0), vector(0, 1, 0), 1, -1},
        {"behind a silhouette from its left", vector(1, 0, 0), vector(0, -1, 0), 1, 1},
        {"a silhouette of outline sum 2 counts once", vector(1, 0, 0), vector(0, -1, 0), 2, 1},
        // An outline whose hiding faces lie on the other side of its curve: the sum's sign.
        {"behind an outline of sum -1 from its right", vector(1, 0, 0), vector(0, 1, 0), -1, 1},
        {"behind an outline of sum -1 from its left", vector(1, 0, 0), vector(0, -1, 0), -1, -1},
        {"an outline of sum -2 counts once", vector(1, 0, 0), vector(0, -1, 0), -2, -1},
        {"an ordinary edge", vector(1, 0, 0), vector(0, 1, 0), 0, 0},
        {"an ordinary edge from the other side", vector(1, 0, 0), vector(0, -1, 0), 0, 0},
        {"parallel in projection, leaving the eye", vector(1, 0, 1), vector(1, 0, 0), 1, -1},
        {"parallel in projection, going away", vector(1, 0, -1), vector(1, 0, 0), 1, 1},
    };
    for (jump_case const &k : cases) {
        SCOPED_TRACE(k.name);
        unit_vector const d = normalise(k.d), e = normalise(k.e);
        // The line starts at -d, so parameter 1 is the origin and parameter 2 is the point d,
        // where the other sub-edge crosses in projection.
        SEDGE *mine = sedge_on(straight(position(0, 0, 0) - d, d), node(-1, 0, 0), node(1, 0, 0), 0, 3);
        // The same projection as parameter 2 of the first sub-edge, one unit lower in z. The other
        // line starts two units before it, so the crossing has parameter 2 on both.
        position const at(d.x(), d.y(), d.z() - 1);
        SEDGE *other = sedge_on(straight(at - 2.0 * e, e), node(0, 0, 0), node(0, 0, 0), 0, 4);
        other->silhouette = k.silhouette;
        PART_OF_HEDGE *p = new PART_OF_HEDGE(mine);
        // A jump that no crossing here can produce, so it shows where the old value ends up after
        // the split.
        p->jump = 7;
        INTER_OF_SEDGE *x = new INTER_OF_SEDGE(mine, 2.0, other, 2.0);
        PART_OF_HEDGE *after = nullptr;
        p->next = after;
        p->part(x);
        EXPECT_EQ(p->inter, x);
        EXPECT_EQ(p->u_start, 0.0);
        EXPECT_EQ(p->u_end, 2.0);
        // The crossing ends the first part, so that part takes the record and the new jump. The
        // old jump belonged to the old end at 3, which is now the end of the new part, and moves
        // there with it.
        EXPECT_EQ(p->jump, k.expected);
        ASSERT_NE(p->next, nullptr);
        EXPECT_EQ(p->next->u_start, 2.0);
        EXPECT_EQ(p->next->u_end, 3.0);
        EXPECT_EQ(p->next->jump, 7) << "the new part keeps the old jump";
        EXPECT_EQ(p->next->inter, nullptr);
        EXPECT_EQ(p->next->sedge, mine);
    }
}

}  // namespace
}  // namespace hidlines_test
