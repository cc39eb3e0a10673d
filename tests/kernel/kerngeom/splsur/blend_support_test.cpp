// Blend supports: contacts and their t-derivatives against closed forms and differences, the
// evaluation cache, the failing cases, and the saved record with its periodic-pcurve repair.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

// Supports are built over analytic geometry and driven through evaluate() by a cursor moved along
// a spine curve, and the contact and its derivatives are compared with values known in advance.
// The main test walks a table of cases, each supplying factories for the support and the spine
// plus the true contact. Smaller tests cover the cache in front of evaluate_internal(), the
// answers for degenerate input and the class ids. The last two write a support out and read it
// back through read_back_support(), where version, file, save and read must follow in that order.
class BlendSupportTest : public SplsurTest {};

// The contact of a case in closed form, or the null function when only differences judge it.
struct support_case {
    char const *what;
    // Both factories return an owned raw pointer, which the loop puts straight into a unique_ptr,
    // so each case gets fresh objects.
    std::function<blend_support *()> make;
    std::function<curve *()> spine;
    double t;
    double offset;
    int count;      // asked
    // Differs from count where a support delivers fewer derivatives than asked: the relaxation
    // case asks 4 and gets 3, the point case asks 6 and gets 4.
    int expect;     // delivered
    // The loop calls this without testing it, at t and at up to 0.02 either side for the
    // differences, so each case has to set it and it must be defined around t.
    std::function<position(double)> truth;  // the contact at t in closed form
};

position proj_z0(position const &p) { return position(p.x(), p.y(), 0.0); }

TEST_F(BlendSupportTest, ContactDerivativesAgreeWithClosedFormsAndDifferences) {
    // The major axis must be perpendicular to the normal: 0.2 * 3 + 1.0 * (-0.6) = 0. The ratio
    // 1.0 makes it a circle, and it passes around the z axis without touching it, so the cylinder
    // case can divide by the distance from the axis.
    ellipse const tilted(position(1, 0.5, 2), normalise(vector(0.2, 0.3, 1.0)), vector(3, 0, -0.6), 1.0);
    straight const axis_line(position(0, 0, 0), z_axis);
    double const R = 2.0, c = 0.5, rho = 3.0, a = 4.0;
    // The circle spine in the yz plane, tangent along +z at t = 0 (the foot-condition case).
    ellipse const yz_circle(position(a, rho, 0), x_axis, vector(0, -rho, 0), 1.0);
    // The four numbers after the spine are t, offset, count and expect. In the normal-plane helix
    // case the spine parameter is the height, so the helix angle is t / c: t = 0.6 gives 1.2
    // radians, which rises 0.5 * 1.2 = 0.6 again.
    support_case const cases[] = {
        {"plane, straight spine", [] { return new blend_support_surface(plane(position(0, 0, 0), z_axis), nullptr); },
         [] { return limited_line(position(1, 2, 3), normalise(vector(1, 0.5, 0.3)), -5, 5); }, 0.4, 0.0, 4, 4,
         [](double t) { return proj_z0(position(1, 2, 3) + t * normalise(vector(1, 0.5, 0.3))); }},
        {"plane, circle spine", [] { return new blend_support_surface(plane(position(0, 0, 0), z_axis), nullptr); },
         [&] { return tilted.make_copy(); }, 0.7, 0.0, 4, 4,
         [&](double t) { return proj_z0(tilted.eval_position(t)); }},
        {"cylinder, circle spine",
         [] {
             return new blend_support_surface(cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0), nullptr);
         },
         [&] { return tilted.make_copy(); }, 0.7, 0.0, 4, 4,
         [&](double t) {
             // The foot on the unit cylinder lies on the same radius from the axis, so x and y are
             // scaled to length 1 and z is kept.
             position const p = tilted.eval_position(t);
             double const r = hypot(p.x(), p.y());
             return position(p.x() / r, p.y() / r, p.z());
         }},
        {"helix curve, normal plane", [&] { return new blend_support_curve(*std::unique_ptr<curve>(make_helix(R, c, -6, 6)), nullptr); },
         [] { return limited_line(position(0, 0, 0), z_axis, -3, 3); }, 0.6, 0.0, 4, 4,
         [&](double t) { return helix_shape{R, c}.point(t / c); }},
        {"circle curve by relaxation, foot condition",
         [&] { return new blend_support_curve(*std::unique_ptr<curve>(make_helix(R, 0.0, -3, 3)), nullptr); },
         [&] { return yz_circle.make_copy(); }, 0.0, 0.0, 4, 3,
         [&](double t) {
             // The point of a circle about the z axis nearest to p has the same polar angle as p,
             // whatever the height of p. At t = 0 the spine is at (4, 0, 0), so the angle is 0 and
             // the contact is (2, 0, 0).
             position const p = yz_circle.eval_position(t);
             double const s = atan2(p.y(), p.x());
             return position(R * cos(s), R * sin(s), 0.0);
         }},
        {"straight curve, its own foot",
         [] { return new blend_support_curve(*std::unique_ptr<curve>(limited_line(position(0, 0, 0), z_axis, -9, 9)), nullptr); },
         [&] { return make_helix(1.5, c, -6, 6); }, 0.9, 0.0, 4, 4,
         [&](double t) { return position(0, 0, c * t); }},
        {"circle curve, its own foot",
         [] { return new blend_support_curve(ellipse(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), nullptr); },
         [] { return new ellipse(position(0, 0, 1.5), z_axis, vector(3, 0, 0), 1.0); }, 0.9, 0.0, 4, 4,
         [](double t) { return position(2 * cos(t), 2 * sin(t), 0); }},
        {"zero curve", [&] { return new blend_support_zero_curve(*std::unique_ptr<curve>(make_helix(R, c, -6, 6))); },
         [&] { return make_helix(0.5, c, -6, 6); }, 0.8, 0.7, 4, 4,
         [&](double t) {
             // Both curves are taken at the same parameter. Removing the tangent part of d leaves
             // the direction in the spine's normal plane, and the contact lies on it at 0.7, which
             // must match the offset given in the case.
             helix_shape const spine{0.5, c}, zero{R, c};
             position const P = spine.point(t);
             unit_vector const T = normalise(spine.deriv(t, 1));
             vector const d = zero.point(t) - P;
             vector const w = d - (d % T) * T;
             return P + 0.7 * (w / w.len());
         }},
        {"point", [] { return new blend_support_point(position(1, 2, 3)); },
         [] { return limited_line(position(0, 0, 0), x_axis, -3, 3); }, 0.3, 0.0, 6, 4,
         [](double) { return position(1, 2, 3); }},
    };
    for (support_case const &k : cases) {
        SCOPED_TRACE(k.what);
        std::unique_ptr<blend_support> s(k.make());
        std::unique_ptr<curve> spine(k.spine());
        curve_cursor cur(*spine);
        position C;
        // Six slots, because the point case asks for six derivatives. Only the first got of them
        // are read below.
        vector D[6];
        int const got = s->evaluate(cur.at(k.t), k.offset, C, D, k.count);
        // Fatal on mismatch, since got decides how many entries of D the loop below compares.
        ASSERT_EQ(got, k.expect);
        expect_near(C, k.truth(k.t), 1e-8, "contact");
        // Each derivative against central differences of the closed form.
        auto P = [&](double x) { return k.truth(x) - position(0, 0, 0); };
        double const t = k.t;
        for (int order = 1; order <= got; ++order) {
            vector want;
            double tol;
            if (order == 1) {
                // The step grows with the order because rounding error is divided by h to that
                // power. With h = 1e-5 a fourth difference would divide errors near 1e-16 by
                // 1e-20, while h = 1e-2 divides them by 1e-8. The larger step costs truncation
                // error, so the tolerances loosen too.
                double const h = 1e-5;
                want = (P(t + h) - P(t - h)) / (2 * h);
                tol = 1e-7;
            } else if (order == 2) {
                double const h = 1e-4;
                want = (P(t + h) - 2.0 * P(t) + P(t - h)) / (h * h);
                tol = 1e-5;
            } else if (order == 3) {
                double const h = 1e-3;
                want = (P(t + 2 * h) - 2.0 * P(t + h) + 2.0 * P(t - h) - P(t - 2 * h)) / (2 * h * h * h);
                tol = 1e-4;
            } else {
                double const h = 1e-2;
                want = (P(t + 2 * h) - 4.0 * P(t + h) + 6.0 * P(t) - 4.0 * P(t - h) + P(t - 2 * h)) / (h * h * h * h);
                tol = 2e-3;
            }
            char what[32];
            snprintf(what, sizeof what, "order %d", order);
            // The tolerance is absolute for small derivatives and relative for large ones. The
            // point support's derivatives are zero, so there it is tol itself.
            expect_near(D[order - 1], want, tol * (1 + want.len()), what);
        }
    }
}

TEST_F(BlendSupportTest, CurveOnSurfaceCannotEvaluateAndEqualsASurfaceSupport) {
    plane const p(position(0, 0, 0), z_axis);
    std::unique_ptr<curve> line(limited_line(position(0, 0, 0), x_axis, -3, 3));
    blend_support_curve_on_surface cos_sup(p, *line, nullptr);
    curve_cursor cur(*line);
    position C;
    vector D[4];
    EXPECT_EQ(cos_sup.evaluate(cur.at(0.5), 0.0, C, D, 2), -1);
    // Same surface; the curve of the other is absent, so only the surfaces and points count.
    blend_support_surface surf(p, nullptr);
    // Without a curve this compares equal to a plain surface support although the classes differ,
    // while cos_sup, which has one, does not.
    blend_support_curve_on_surface same_surface(p, NULL_REF, nullptr);
    EXPECT_TRUE(surf == same_surface);
    EXPECT_FALSE(surf == cos_sup);
}

TEST_F(BlendSupportTest, TheCacheAnswersOnlyForTheSameTSideAndEnoughDerivatives) {
    struct counting : blend_support_point {
        int calls = 0;
        explicit counting(position const &p) : blend_support_point(p) {}
        // evaluate() reaches this only when its cache cannot answer, so the count of calls shows
        // hits and misses.
        int evaluate_internal(CVEC &s, double o, position &P, vector *d, int n) override {
            ++calls;
            return blend_support_point::evaluate_internal(s, o, P, d, n);
        }
    };
    std::unique_ptr<curve> line(limited_line(position(0, 0, 0), x_axis, -3, 3));
    curve_cursor cur(*line);
    position C;
    vector D[4];
    struct step {
        double t;
        int side, count, calls_after;
    };
    // Read in order: a first call, then a miss because 3 derivatives exceed the cached 1, a hit
    // for the same request, a hit for fewer, a miss for the other side, and a miss for a new t.
    step const first_low[] = {{0.5, 0, 1, 1}, {0.5, 0, 3, 2}, {0.5, 0, 3, 2}, {0.5, 0, 1, 2}, {0.5, 1, 1, 3}, {0.6, 1, 1, 4}};
    step const first_high[] = {{0.5, 0, 3, 1}, {0.5, 0, 1, 1}};
    for (auto const *steps : {first_low, first_high}) {
        // A new support for each sequence, so both start with an empty cache and a count of zero.
        counting s(position(1, 1, 1));
        // The arrays have decayed to pointers here, so their lengths are repeated by hand and must
        // change with the tables.
        int const n = steps == first_low ? 6 : 2;
        for (int i = 0; i < n; ++i) {
            s.evaluate(cur.at(steps[i].t, steps[i].side), 0.0, C, D, steps[i].count);
            EXPECT_EQ(s.calls, steps[i].calls_after) << i;
        }
    }
}

TEST_F(BlendSupportTest, FailingCasesAnswerTheirCounts) {
    // The spine passes through a centre of curvature of the support curve: the foot condition's
    // divisor vanishes, so the contact comes without derivatives.
    std::unique_ptr<curve> circle_ish(make_helix(2.0, 0.0, -3, 3));
    std::unique_ptr<curve> through_centre(limited_line(position(0, 0, 0), z_axis, -3, 3));
    {
        blend_support_curve s(*circle_ish, nullptr);
        curve_cursor cur(*through_centre);
        position C;
        vector D[4];
        // Start the relaxation off the axis so that it lands on a definite point.
        int const got = s.evaluate(cur.at(0.0), 0.0, C, D, 2);
        // Zero still means a valid contact, only without derivatives. A failed evaluation answers
        // -1, as in the next two cases.
        EXPECT_EQ(got, 0);
    }
    // A zero curve whose point lies on the spine's tangent line: no direction, a failed section.
    {
        std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), x_axis, -3, 3));
        // Spine and zero curve coincide, so at t = 0.5 both points are (0.5, 0, 0) and nothing is
        // left to give the offset a direction.
        std::unique_ptr<curve> zero(limited_line(position(0, 0, 0), x_axis, -3, 3));
        blend_support_zero_curve s(*zero);
        curve_cursor cur(*spine);
        position C;
        vector D[4];
        EXPECT_EQ(s.evaluate(cur.at(0.5), 1.0, C, D, 2), -1);
    }
    // A point support asked a negative count.
    {
        std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), x_axis, -3, 3));
        blend_support_point s(position(0, 0, 0));
        curve_cursor cur(*spine);
        position C;
        EXPECT_EQ(s.evaluate(cur.at(0.5), 1.0, C, nullptr, -1), -1);
    }
}

TEST_F(BlendSupportTest, TheSixClassesShareOneCounter) {
    int const ids[] = {blend_support::id(),       blend_support_surface::id(), blend_support_curve::id(),
                       blend_support_zero_curve::id(), blend_support_point::id(),
                       blend_support_curve_on_surface::id()};
    // Six different values within 1 to 6 must use each number once. Which class gets which number
    // is left open.
    for (int i = 0; i < 6; ++i) {
        EXPECT_GE(ids[i], 1);
        EXPECT_LE(ids[i], 6);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
    blend_support_point p(position(0, 0, 0));
    EXPECT_EQ(p.type(), blend_support_point::id());
}

// A support record read back: the blend reads the type name and makes the kind.
blend_support *read_back_support() {
    char name[64];
    // The type name leads the record and has to be consumed first, because it selects the class
    // whose restore_data() reads the rest.
    read_string(name, sizeof name);
    std::unique_ptr<blend_support> s(make_empty_blend_support(name));
    if (s)
        s->restore_data();
    // Ownership passes to the caller. The result is null when no support was made for the name, so
    // callers assert it before use.
    return s.release();
}

TEST_F(BlendSupportTest, ARecordReadsBackEqual) {
    par_pos const ends[2] = {par_pos(0.1, 0.2), par_pos(0.6, 0.9)};
    double got = 0.0;
    bs2_curve line2 = bs2_curve_make_line(ends[0], ends[1], 1e-6, got);
    plane const pl(position(0, 0, 1), z_axis);
    std::unique_ptr<curve> helix(make_helix(2.0, 0.5, -3, 3));
    std::unique_ptr<blend_support> made[] = {
        std::unique_ptr<blend_support>(new blend_support_surface(pl, line2)),
        std::unique_ptr<blend_support>(new blend_support_point(position(1, 2, 3))),
        std::unique_ptr<blend_support>(new blend_support_curve_on_surface(pl, *std::unique_ptr<curve>(limited_line(position(0, 0, 1), x_axis, -1, 1)), line2)),
    };
    // The supports are saved and compared after this, so the test relies on them not sharing this
    // pcurve.
    bs2_curve_delete(line2);
    for (auto const &s : made) {
        SCOPED_TRACE(s->type_name());
        std::string const text = saved_text(300, [&] { s->save_data(); });
        // The expected record is spelled out field by field, in one order for all three kinds and
        // under the same version, so a changed order or a dropped field shows up as a text
        // difference.
        std::string const want = saved_text(300, [&] {
            write_string(s->type_name());
            save_surface(s->support_surf());
            save_curve(s->support_cur());
            bs2_curve_save(s->bs2_cur());
            write_position(s->point());
            write_newline(0);
        });
        EXPECT_EQ(text, want);
        set_versions(300);
        text_file f;
        s->save_data();
        f.bytes();
        std::unique_ptr<blend_support> back(read_back_support());
        ASSERT_TRUE(back);
        EXPECT_STREQ(back->type_name(), s->type_name());
        EXPECT_TRUE(*back == *s);
        // Equality of the supports is checked above; these two check that the evaluators are
        // present again after restoring exactly where the original had them.
        EXPECT_EQ(back->svec() != nullptr, s->svec() != nullptr);
        EXPECT_EQ(back->cvec() != nullptr, s->cvec() != nullptr);
    }
}

TEST_F(BlendSupportTest, APeriodicPcurveSpanningLittleOfThePeriodIsRebuiltOnRestore) {
    // A cylinder periodic in u over one turn; pcurves that are periodic B-splines.
    cone const cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    interval const vr = cyl.param_range_v();  // the angle: the periodic direction
    ASSERT_TRUE(cyl.periodic_v());
    ASSERT_FALSE(cyl.periodic_u());
    double const L = vr.length();
    struct pc_case {
        double span;  // of the period, between the curve's ends
        bool rebuilt;
    };
    // The ends run from 0.95 L below the range start up to the start itself for span 0.95, and up
    // to 0.45 L below it for span 0.5. The limit between keeping and rebuilding lies somewhere
    // between these spans and is not pinned down here.
    for (pc_case const k : {pc_case{0.95, false}, pc_case{0.5, true}}) {
        SCOPED_TRACE(k.span);
        // Control points run in v from below the range by a whole period.
        double const v0 = vr.start_pt() - L + 0.05 * L;
        position pts[4] = {position(0.0, v0, 0), position(0.3, v0 + k.span * L / 3, 0),
                           position(0.6, v0 + 2 * k.span * L / 3, 0), position(0.9, v0 + k.span * L, 0)};
        // A clamped cubic with four control points needs 4 + 3 + 1 = 8 knots. The control points
        // are evenly spaced, so the curve is a straight segment in parameter space.
        double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        bs2_curve pc = bs2_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-6, 8, knots, 1e-10);
        ASSERT_NE(pc, nullptr);
        bs2_curve_set_periodic(pc);
        ASSERT_TRUE(bs2_curve_periodic(pc));
        blend_support_surface s(cyl, pc);
        bs2_curve_delete(pc);
        set_versions(300);
        text_file f;
        s.save_data();
        f.bytes();
        std::unique_ptr<blend_support> back(read_back_support());
        ASSERT_TRUE(back);
        // With tolerance 0.0, a pcurve that is not rebuilt has to come back exactly as it was
        // saved.
        bool const same = bs2_curve_same(back->bs2_cur(), s.bs2_cur(), 0.0) != 0;
        EXPECT_EQ(!same, k.rebuilt);
        if (k.rebuilt) {
            // Every control point now lies within the period range, the ends on its ends.
            int deg = 0, rat = 0, form = 0, n = 0, nk = 0;
            position *cp = nullptr;
            double *w = nullptr, *kn = nullptr;
            // The arrays are allocated by the call and freed below. The weights may stay null,
            // which delete[] accepts.
            bs2_curve_to_array(back->bs2_cur(), deg, rat, form, n, cp, w, nk, kn);
            for (int i = 0; i < n; ++i) {
                EXPECT_GE(cp[i].y(), vr.start_pt() - 1e-12);
                EXPECT_LE(cp[i].y(), vr.end_pt() + 1e-12);
                // Rebuilding moves only the periodic coordinate; the other keeps its values 0,
                // 0.3, 0.6 and 0.9.
                EXPECT_DOUBLE_EQ(cp[i].x(), 0.3 * i);
            }
            delete[] cp;
            delete[] w;
            delete[] kn;
        }
    }
}

}  // namespace
