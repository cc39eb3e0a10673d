// Silhouette curves on a sphere: the parallel outline (the equator), a curve of constant slope
// and the circle of tangency from an eye, against their closed forms; derivatives against
// differences of exact points; the working surface point and bounded surface through copies,
// transforms, splits and restores; the degenerate rules of each kind; saved forms byte for
// byte.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/subtype/subtype_check.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

class SilhIntCur : public CurveTest {};

position const O(0, 0, 0);

// The horizontal circle of radius R at height z about the z axis, over the angles [a0, a1],
// as a B-spline a little off it (scaled by 1 + off) so that relaxation has work to do.
bs3_curve near_circle(double z, double R, double off, double a0 = 0.3, double a1 = 2.6) {
    // With z = 0, R = 2 and off = 0.01 the radius is 2.02. Tests below use that figure to tell an
    // answer from the approximation from an exact one, whose radius is 2.
    return bs3_curve_make_ellipse(position(0, 0, z * (1 + off)), vector(0, 0, 1), vector(R * (1 + off), 0, 0), 1.0, a0,
                                  a1);
}

// The parameter curve of that circle on the sphere: latitude asin(z / r), longitude the angle.
bs2_curve circle_pcurve(sphere const &s, double z, double a0 = 0.3, double a1 = 2.6) {
    // On the sphere of radius 2, z = 1 gives the latitude asin(0.5), a sixth of pi.
    double lat = asin(z / s.radius);
    double got = 0.0;
    bs2_curve c = bs2_curve_make_line(par_pos(lat, a0), par_pos(lat, a1), 0.0, got);
    // The line is given the range [a0, a1] so that its parameter equals the longitude and matches
    // the range of near_circle. Without that the parameter curve would supply start values for a
    // different point.
    bs2_curve_reparam(a0, a1, c);
    return c;
}

struct circle_truth {
    double z, R;
    // The sum of the radial and the height error is zero just on the circle itself, so one bound
    // covers both.
    double off(position const &P) const { return fabs(sqrt(P.x() * P.x() + P.y() * P.y()) - R) + fabs(P.z() - z); }
};

// Returns the derivative of order k, with order 0 meaning the point as a vector from the origin.
// This lets expect_derivatives difference any order in the same way. At least one derivative is
// requested even for the point.
vector evaluated(int_cur const &d, double t, int k) {
    vector D[3];
    vector *slots[3] = {&D[0], &D[1], &D[2]};
    position P;
    d.evaluate(t, P, slots, k < 1 ? 1 : k);
    return k == 0 ? P - O : D[k - 1];
}

// Each order is compared with a central difference of the order below it, the first one with
// differences of points. The chain is anchored by the separate check of the points against the
// closed form. Both t - 1e-4 and t + 1e-4 must lie inside the curve's range.
void expect_derivatives(int_cur const &d, double t, char const *what) {
    vector D[3];
    vector *slots[3] = {&D[0], &D[1], &D[2]};
    position P;
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // check.
    ASSERT_EQ(d.evaluate(t, P, slots, 3), 3) << what;
    for (int k = 1; k <= 3; ++k) {
        double h = 1e-4;
        vector diff = (1.0 / (2.0 * h)) * (evaluated(d, t + h, k - 1) - evaluated(d, t - h, k - 1));
        EXPECT_LT((D[k - 1] - diff).len(), 1e-5 * (1.0 + diff.len())) << what << " order " << k << " at " << t;
    }
}

// A plane that claims only one accurate derivative.
class rough_plane : public plane {
public:
    using plane::plane;
    // Copies must keep the reduced claim: a copy made as an ordinary plane would lose the override
    // below.
    surface *make_copy() const override { return new rough_plane(*this); }
    int accurate_derivs(par_box const &) const override { return 1; }
};

}  // namespace

TEST_F(SilhIntCur, ClosedFormCircles) {
    sphere ball(O, 2.0);
    // A point P of the sphere is seen edge-on from the eye E when P % E equals the squared radius.
    // With the eye at height 6 this is 6z = 4, so z = 2/3 and the circle's radius is sqrt(4 -
    // 4/9). In the slope row the unit normal's z component is z / 2 = 0.5, which gives z = 1 and
    // the radius sqrt(3).
    double const z6 = 2.0 / 3.0;
    struct row {
        char const *name;
        bool parallel, with_pcurve;
        double c;  // the value of the parallel kind
        circle_truth truth;
    } const rows[] = {
        {"outline, from the foot", true, false, 0.0, {0.0, 2.0}},
        {"outline, from the pcurve", true, true, 0.0, {0.0, 2.0}},
        {"slope 0.5", true, true, 0.5, {1.0, sqrt(3.0)}},
        {"eye at (0, 0, 6)", false, true, 0.0, {z6, sqrt(4.0 - z6 * z6)}},
        {"eye at (0, 0, 6), from the foot", false, false, 0.0, {z6, sqrt(4.0 - z6 * z6)}},
    };
    position const eye(0, 0, 6);
    for (row const &r : rows) {
        bs3_curve c = near_circle(r.truth.z, r.truth.R, 0.01);
        // Without a parameter curve the start values have to come from the foot of the
        // approximation's point on the surface; the rows cover both ways for each kind.
        bs2_curve pc = r.with_pcurve ? circle_pcurve(ball, r.truth.z) : nullptr;
        silh_int_cur *d = nullptr;
        if (r.parallel)
            d = new para_silh_int_cur(unit_vector(0, 0, 1), r.c, c, 1e-2, ball, pc);
        else
            d = new persp_silh_int_cur(eye, c, 1e-2, ball, pc);
        held<silh_int_cur> h(d);
        ASSERT_NE(d->sv(), nullptr);
        ASSERT_NE(d->bounded_surface(), nullptr);
        for (double t : {0.5, 1.1, 1.7, 2.3}) {
            position P;
            vector D[3];
            vector *slots[3] = {&D[0], &D[1], &D[2]};
            ASSERT_EQ(d->evaluate(t, P, slots, 3), 3) << r.name;
            EXPECT_LT(r.truth.off(P), 1e-10) << r.name << " " << t;
            position B;
            vector Bd;
            bs3_curve_eval(t, c, B, Bd);
            // The exact point lies in the plane through the approximation's point, perpendicular
            // to its tangent there. This is what ties the parameter of the exact curve to that of
            // the approximation.
            EXPECT_NEAR((P - B) % Bd, 0.0, 1e-10) << r.name;
            expect_derivatives(*d, t, r.name);
            // Horizontal circle: the tangent horizontal, the curvature 1/R towards the axis.
            vector radial = normalise(vector(P.x(), P.y(), 0));
            EXPECT_NEAR(D[0] % radial, 0.0, 1e-8) << r.name;
            EXPECT_NEAR(D[0].z(), 0.0, 1e-8) << r.name;
            double L = D[0].len();
            // The parameter is not arc length, so the part of D[1] along the tangent is removed
            // first and the rest is divided by the squared speed. For a circle that leaves a
            // vector of length 1/R pointing against radial, and the sum below vanishes.
            vector k = (1.0 / (L * L)) * (D[1] - ((D[1] % D[0]) / (L * L)) * D[0]);
            EXPECT_LT((k + (1.0 / r.truth.R) * radial).len(), 1e-7) << r.name;
        }
        // Four asked, three delivered.
        position P;
        vector D[4];
        vector *slots[4] = {&D[0], &D[1], &D[2], &D[3]};
        // Asking for more than the curve can deliver is not an error; the return value tells how
        // many derivatives are valid.
        EXPECT_EQ(d->evaluate(1.0, P, slots, 4), 3) << r.name;
    }
}

TEST_F(SilhIntCur, WorkingPointAndBoundedSurface) {
    sphere ball(O, 2.0);
    // Without a surface: no point and no bounded surface; the approximation answers.
    held<para_silh_int_cur> bare(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0, near_circle(0, 2, 0.01), 1e-2,
                                                       NULL_REF, nullptr));
    EXPECT_EQ(bare->sv(), nullptr);
    EXPECT_EQ(bare->bounded_surface(), nullptr);
    position P;
    EXPECT_EQ(bare->evaluate(1.0, P, nullptr, 0), 0);
    // 2.02 is the radius of the approximation, 2 * 1.01, so no relaxation took place.
    EXPECT_LT(fabs(sqrt(P.x() * P.x() + P.y() * P.y()) - 2.02), 1e-9);

    held<para_silh_int_cur> d(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0, near_circle(0, 2, 0.01), 1e-2, ball,
                                                    circle_pcurve(ball, 0.0)));
    par_box before = d->bounded_surface()->range();
    // A copy has its own point and bounded surface; evaluating it leaves the original's point.
    d->evaluate(0.7, P);
    // The working point remembers the parameters of the last evaluation. Saving them here lets the
    // test see whether evaluating the copy at 2.0 disturbs the original.
    par_pos at = d->sv()->uv();
    held<para_silh_int_cur> c(static_cast<para_silh_int_cur *>(d->copy()));
    EXPECT_NE(c->sv(), d->sv());
    EXPECT_NE(c->bounded_surface(), d->bounded_surface());
    EXPECT_TRUE(c->bounded_surface()->range().u_range() == before.u_range());
    c->evaluate(2.0, P);
    EXPECT_EQ(d->sv()->uv().u, at.u);
    EXPECT_EQ(d->sv()->uv().v, at.v);
    // Each evaluation starts again from the pcurve: the same answer whatever came before.
    position A, B2;
    d->evaluate(1.3, A);
    d->evaluate(0.4, P);
    d->evaluate(1.3, B2);
    // The difference must be exactly zero. If an evaluation started from where the previous one
    // ended, the last bits could depend on the call at 0.4 in between.
    EXPECT_EQ((A - B2).len(), 0.0);
    // A translation keeps the parameter box; the exact points move with it.
    position before_t;
    d->evaluate(1.3, before_t);
    *d *= translate_transf(vector(1, 2, 3));
    EXPECT_TRUE(d->bounded_surface()->range().u_range() == before.u_range());
    EXPECT_TRUE(d->bounded_surface()->range().v_range() == before.v_range());
    // After the transform the bounded surface has to refer to the curve's present surface, not to
    // one from before the move.
    EXPECT_EQ(d->bounded_surface()->sf(), d->surf1());
    position moved;
    d->evaluate(1.3, moved);
    EXPECT_LT((moved - (before_t + vector(1, 2, 3))).len(), 1e-10);
    // Assignment rebuilds its own.
    held<para_silh_int_cur> e(new para_silh_int_cur(unit_vector(1, 0, 0), 0.25, near_circle(0, 2, 0.01), 1e-2, ball,
                                                    nullptr));
    *e = *c;
    EXPECT_NE(e->bounded_surface(), c->bounded_surface());
    // The assigned curve must refer to its own surface and not to that of c, or it would depend on
    // the lifetime of c. It began with another direction and value so that the assignment has
    // something to replace.
    EXPECT_EQ(e->bounded_surface()->sf(), e->surf1());
    EXPECT_TRUE(*e == *c);
    // Split: the new piece gets its own bounded surface over the same box and the view.
    int_cur *pieces[2] = {nullptr, nullptr};
    c->split(1.5, NULL_REF, pieces);
    ASSERT_TRUE(pieces[0] && pieces[1]);
    // One of the two pieces is c itself, cut down in place, and the other is new. The new one is
    // picked by comparing pointers and gets a holder of its own, as c already has one.
    para_silh_int_cur *made = static_cast<para_silh_int_cur *>(pieces[0] == c.d ? pieces[1] : pieces[0]);
    held<para_silh_int_cur> keep(made);
    ASSERT_NE(made->bounded_surface(), nullptr);
    EXPECT_NE(made->bounded_surface(), c->bounded_surface());
    EXPECT_TRUE(made->bounded_surface()->range().u_range() == c->bounded_surface()->range().u_range());
    EXPECT_LT((vector(made->view_direction()) - vector(0, 0, 1)).len(), 1e-15);
    // The radius 2 at the middle of the new piece shows that it still relaxes onto the sphere; its
    // approximation alone would give 2.02.
    made->evaluate(made->param_range().mid_pt(), P);
    EXPECT_LT(fabs(sqrt(P.x() * P.x() + P.y() * P.y()) - 2.0) + fabs(P.z()), 1e-10);

    // Accurate derivatives: the surface's less one, within 0 to 3.
    rough_plane rough(O, unit_vector(0, 0, 1));
    held<para_silh_int_cur> r(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0,
                                                    bs3_curve_make_line(O, position(1, 0, 0), 0.0, 1.0), 1e-2, rough,
                                                    nullptr));
    // The silhouette condition involves the surface normal, which uses up one derivative: the
    // rough plane's 1 leaves 0. The sphere's curve reports the upper limit of 3.
    EXPECT_EQ(r->accurate_derivs(), 0);
    EXPECT_EQ(d->accurate_derivs(), 3);
}

TEST_F(SilhIntCur, SafeRangeSidesAndDegenerateRules) {
    sphere ball(O, 2.0);
    double k = bs3_curve_knottol();
    held<para_silh_int_cur> d(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0, near_circle(0, 2, 0.01), 1e-2, ball,
                                                    circle_pcurve(ball, 0.0), interval(0.5, 2.0)));
    // This parameter is past the end of the safe range by half the knot tolerance, so the side
    // asked for decides. From below it still counts as inside and is relaxed to radius 2; from
    // above it is outside and the approximation answers with 2.02.
    double t = 2.0 + k / 2;
    position below, above;
    d->evaluate(t, below, nullptr, 0, evaluate_curve_below);
    d->evaluate(t, above, nullptr, 0, evaluate_curve_above);
    EXPECT_LT(fabs(sqrt(below.x() * below.x() + below.y() * below.y()) - 2.0), 1e-10);
    EXPECT_LT(fabs(sqrt(above.x() * above.x() + above.y() * above.y()) - 2.02), 1e-9);

    // The approximation vertical through an outline point: the system is singular there.
    bs3_curve up = bs3_curve_make_line(position(2, 0, -1), position(2, 0, 1), 0.0, 1.0);
    held<para_silh_int_cur> para(new para_silh_int_cur(unit_vector(0, 0, 1), 0.0, up, 1e-2, ball, nullptr));
    // The eye is straight above (2, 0, 0), so the line of sight touches the sphere there and the
    // silhouette's tangent (0, 1, 0) also lies in the cutting plane. The approximation is copied
    // because the first curve was given up itself.
    held<persp_silh_int_cur> persp(
        new persp_silh_int_cur(position(2, 0, 5), bs3_curve_copy(up), 1e-2, ball, nullptr));
    // A value no derivative here can take, so a slot that was never written can be recognised.
    vector const unset(7, 7, 7);
    struct row {
        char const *name;
        silh_int_cur const *d;
        int want;
        bool approximation;
    } const rows[] = {{"parallel: position only", para.d, 0, false},
                      {"perspective: the approximation's derivatives", persp.d, 3, true}};
    for (row const &r : rows) {
        position P;
        vector D[3] = {unset, unset, unset};
        vector *slots[3] = {&D[0], &D[1], &D[2]};
        EXPECT_EQ(r.d->evaluate(0.5, P, slots, 3), r.want) << r.name;
        EXPECT_LT((P - position(2, 0, 0)).len(), 1e-12) << r.name;
        if (r.approximation) {
            // The line climbs from z = -1 to z = 1 over a unit of parameter, so its first
            // derivative is (0, 0, 2) and the higher ones are zero.
            EXPECT_LT((D[0] - vector(0, 0, 2)).len(), 1e-12) << r.name;
            EXPECT_LT(D[1].len() + D[2].len(), 1e-12) << r.name;
        } else {
            EXPECT_EQ((D[0] - unset).len(), 0.0) << r.name;
        }
    }
}

TEST_F(SilhIntCur, Equality) {
    sphere ball(O, 2.0);
    auto make = [&](vector m, double c) {
        return new para_silh_int_cur(normalise(m), c, near_circle(0, 2, 0.01), 1e-2, ball, nullptr);
    };
    held<para_silh_int_cur> a(make(vector(0, 0, 1), 0.0));
    struct row {
        char const *name;
        vector m;
        double c;
        bool equal;
    } const rows[] = {
        {"same", vector(0, 0, 1), 0.0, true},
        {"direction within resabs", vector(resabs / 4, 0, 1), 0.0, true},
        {"direction beyond resabs", vector(10 * resabs, 0, 1), 0.0, false},
        {"value a little different", vector(0, 0, 1), 1e-15, false},
    };
    // Directions are compared within resabs, but the value is held to a far tighter standard: a
    // difference of 1e-15 already makes two curves unequal.
    for (row const &r : rows) {
        held<para_silh_int_cur> b(make(r.m, r.c));
        EXPECT_EQ(*a == *b, r.equal ? 1 : 0) << r.name;
    }
    held<persp_silh_int_cur> p(new persp_silh_int_cur(position(0, 0, 6), near_circle(0, 2, 0.01), 1e-2, ball, nullptr));
    held<persp_silh_int_cur> q(
        new persp_silh_int_cur(position(resabs / 4, 0, 6), near_circle(0, 2, 0.01), 1e-2, ball, nullptr));
    held<persp_silh_int_cur> w(
        new persp_silh_int_cur(position(10 * resabs, 0, 6), near_circle(0, 2, 0.01), 1e-2, ball, nullptr));
    EXPECT_EQ(*p == *q, 1);
    EXPECT_EQ(*p == *w, 0);
    // The cast selects the comparison through the common base class. Curves of different kinds
    // must compare unequal there even though they share the surface and the approximation's shape.
    EXPECT_EQ(p->operator==(static_cast<subtype_object const &>(*a)), 0);
}

TEST_F(SilhIntCur, SavedForms) {
    sphere ball(O, 2.0);
    // The three versions take different branches of the format: 300 has every field, 107 drops the
    // discontinuity data, and 103 also lacks the safe range and the enclosing braces.
    for (int v : {300, 107, 103}) {
        for (int kind = 0; kind < 2; ++kind) {
            double z = kind == 0 ? 1.0 : 2.0 / 3.0;
            bs3_curve c = near_circle(z, kind == 0 ? sqrt(3.0) : sqrt(4.0 - z * z), 0.01);
            bs2_curve pc = circle_pcurve(ball, z);
            interval safe(0.4, 2.5);
            silh_int_cur *d = kind == 0 ? (silh_int_cur *)new para_silh_int_cur(unit_vector(0, 0, 1), 0.5, c, 1e-2,
                                                                                 ball, pc, safe)
                                        : new persp_silh_int_cur(position(0, 0, 6), c, 1e-2, ball, pc, safe);
            held<silh_int_cur> h(d);
            std::string nl = saved_text(v, [] { write_newline(1); });
            // The expected text is put together field by field with the same writers and under the
            // same version as the save. The comparison therefore fixes the order of the fields,
            // the line breaks and what each version includes, rather than the spelling of numbers.
            std::string body = saved_text(v, [&] { bs3_curve_save(c); });
            body += saved_text(v, [&] { write_real(1e-2); }) + nl;
            body += saved_text(v, [&] { save_surface(&ball); }) + nl;
            // The second surface and the second parameter curve are written as null, since a
            // silhouette lies on a single surface; their places in the format remain.
            body += saved_text(v, [&] { save_surface(nullptr); }) + nl;
            body += saved_text(v, [&] { bs2_curve_save(pc); }) + nl;
            body += saved_text(v, [&] { bs2_curve_save(nullptr); }) + nl;
            if (v >= 107)
                body += saved_text(v, [&] { write_interval(safe); });
            if (v >= 300) {
                discontinuity_info none;
                body += nl + saved_text(v, [&] { none.save(); });
            }
            if (kind == 0)
                body += saved_text(v, [&] {
                    write_vector(vector(0, 0, 1));
                    write_real(0.5);
                });
            else
                body += saved_text(v, [&] { write_position(position(0, 0, 6)); });
            char const *id = kind == 0 ? "parasil" : "perspsil";
            std::string want = v >= 104 ? std::string("{ ") + id + " " + body + "} " : std::string(id) + " " + body;

            set_versions(v);
            text_file f;
            // The save and the restore each run between their own init and empty of the subtype
            // table, so neither sees entries left by the other.
            init_subtype_io_table();
            d->save();
            empty_subtype_io_table();
            std::string text = f.bytes();
            EXPECT_EQ(text, want) << v << " " << id;
            // The pointer is volatile because it is set inside the trapped block and read
            // afterwards; a block left by a jump could otherwise leave a stale value.
            subtype_object *volatile got = nullptr;
            EXPECT_EQ(trapped([&] {
                          init_subtype_io_table();
                          got = restored_subtype_as<int_cur>(dispatch_restore_subtype("cur", nullptr, 0));
                          // This reference keeps the restored curve alive through the checks and
                          // is given back by the remove_ref at the end of the pass.
                          if (got)
                              got->add_ref();
                          empty_subtype_io_table();
                      }),
                      0);
            ASSERT_NE(got, nullptr) << v << " " << id;
            silh_int_cur *back = static_cast<silh_int_cur *>((subtype_object *)got);
            EXPECT_STREQ(back->type_name(), id);
            // This has to hold for version 103 too, where the safe range is not restored, so
            // equality does not take the safe range into account.
            EXPECT_TRUE(*back == *d) << v << " " << id;
            ASSERT_NE(back->bounded_surface(), nullptr);
            EXPECT_NE(back->bounded_surface(), d->bounded_surface());
            EXPECT_TRUE(back->bounded_surface()->range().u_range() == d->bounded_surface()->range().u_range());
            // Before version 107 the file has no safe range, and the restored curve falls back to
            // an unlimited one.
            if (v < 107) {
                EXPECT_TRUE(back->safe_range_of().infinite()) << v;
            }
            // All three parameters lie inside the safe range [0.4, 2.5], so the original and the
            // restored curve both relax, even where the latter's range is infinite.
            for (double t : {0.6, 1.4, 2.2}) {
                position P, Q;
                d->evaluate(t, P);
                back->evaluate(t, Q);
                EXPECT_LT((P - Q).len(), 1e-12) << v << " " << id;
            }
            back->remove_ref();
        }
    }
}
