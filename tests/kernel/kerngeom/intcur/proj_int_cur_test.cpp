// Projection curves: circles projected onto a cylinder and a sphere by the projection fitter,
// checked against the closed-form images; the evaluation's cases (exact curve, caches, side
// switch, leaving the surface, step reduction); the projected-curve parameter, split and
// append; and the saved forms.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/proj_int_cur.h"
#include "kernel/kerngeom/intcur/proj_int_interp.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

using namespace intcur_test;

namespace {

class ProjIntCur : public IntcurTest {};

cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

// The projection of the whole of c onto s through 7 samples (the last one closing a periodic
// curve), as the pcurve fitter makes it.
intcurve *fit_projection(curve const &c, surface const &s, double tol) {
    interval r = c.param_range();
    int per = c.periodic();
    double ts[7];
    position P[7];
    vector D[7];
    par_pos uv[7];
    for (int i = 0; i < 7; ++i) {
        ts[i] = r.interpolate(i / 6.0);
        c.eval(ts[i], P[i], D[i]);
        uv[i] = s.param(P[i]);
        if (i > 0 && s.periodic_v()) {
            double p = s.param_period_v();
            while (uv[i].v - uv[i - 1].v > p / 2)
                uv[i].v -= p;
            while (uv[i].v - uv[i - 1].v < -p / 2)
                uv[i].v += p;
        }
    }
    proj_int_interp fitter(c, r, s, NULL_REF, 1, per ? -7 : 7, P, D, uv, nullptr, tol);
    fitter.set_params(ts);
    return new intcurve(fitter, NULL_REF);
}

proj_int_cur const &def_of(intcurve const &ic) { return static_cast<proj_int_cur const &>(ic.get_int_cur()); }

struct projection_case {
    char const *what;
    std::function<surface *()> surf;
    ellipse circle;
    position centre;  // of the closed-form image, radius 2 about z
};

}  // namespace

TEST_F(ProjIntCur, CirclesProjectOntoTheirClosedFormImages) {
    projection_case const cases[] = {
        {"cylinder", [] { return (surface *)new cone(cylinder()); }, ellipse(position(0, 0, 1), z_axis, vector(5, 0, 0), 1.0),
         position(0, 0, 1)},
        {"sphere", [] { return (surface *)new sphere(position(0, 0, 0), 2.0); },
         ellipse(position(0, 0, 0), z_axis, vector(5, 0, 0), 1.0), position(0, 0, 0)},
    };
    for (projection_case const &c : cases) {
        std::unique_ptr<surface> S(c.surf());
        std::unique_ptr<intcurve> ic(fit_projection(c.circle, *S, 1e-5));
        ASSERT_FALSE(ic->undef()) << c.what;
        ASSERT_STREQ(ic->type_name(), "projcur-intcurve") << c.what;
        proj_int_cur const &d = def_of(*ic);
        EXPECT_EQ(d.surf2(), nullptr);
        EXPECT_EQ(d.pcur2(), nullptr);
        ASSERT_NE(d.pcur1(), nullptr);
        interval r = ic->param_range();
        for (int i = 0; i < 24; ++i) {
            double t = r.interpolate((i + 0.37) / 24.0);
            position P;
            vector d1, d2, d3;
            vector *slots[3] = {&d1, &d2, &d3};
            ASSERT_EQ(d.evaluate(t, P, slots, 3), 3) << c.what << " " << t;
            vector radial = P - c.centre;
            EXPECT_NEAR(radial.z(), 0.0, 1e-10) << c.what;
            EXPECT_NEAR(radial.len(), 2.0, 1e-10) << c.what;
            unit_vector n = S->point_normal(P);
            position Q;
            c.circle.point_perp(P, Q);
            EXPECT_LT(((P - Q) * vector(n)).len(), 1e-10) << c.what << " P - Q along the normal";
            EXPECT_LT(fabs(d1 % vector(n)), 1e-9 * d1.len()) << c.what << " P' across the normal";
            // Derivatives against differences of exact points and of the lower derivatives.
            double const h = 1e-4;
            auto at = [&](double x) { return d.eval_position(x); };
            vector fd1 = (at(t + h) - at(t - h)) / (2 * h);
            EXPECT_LT((fd1 - d1).len(), 1e-6 * (1 + d1.len())) << c.what;
            position Pa, Pb;
            vector a1, a2, a3, b1, b2, b3;
            vector *sa[3] = {&a1, &a2, &a3}, *sb[3] = {&b1, &b2, &b3};
            d.evaluate(t + h, Pa, sa, 3);
            d.evaluate(t - h, Pb, sb, 3);
            EXPECT_LT(((a1 - b1) / (2 * h) - d2).len(), 1e-5 * (1 + d2.len())) << c.what;
            EXPECT_LT(((a2 - b2) / (2 * h) - d3).len(), 1e-4 * (1 + d3.len())) << c.what;
        }
    }
}

// Fit tolerance 0: the B-spline alone, whatever the surface.
TEST_F(ProjIntCur, AnExactCurveEvaluatesOnItsBSplineAlone) {
    plane pl(position(0, 0, 0), z_axis);
    straight L(position(0, 0, 3), x_axis, 1.0);
    bs3_curve c3 = bs3_curve_make_line(position(0, 0, 7), position(1, 0, 7), 0.0, 1.0);
    held<proj_int_cur> d(new proj_int_cur(L, interval(0, 1), c3, 0.0, pl, NULL_REF, 1, nullptr, nullptr));
    position P;
    vector D;
    vector *slots[1] = {&D};
    d->evaluate(0.5, P, slots, 1);
    expect_near(P, position(0.5, 0, 7), 1e-14);
}

namespace {

// The projection of a line at height 1 above z = 0 onto the plane, over a B-spline along x.
struct plane_projection {
    plane pl{position(0, 0, 0), z_axis};
    held<proj_int_cur> d;
    explicit plane_projection(curve const &c, interval const &range, double fitol = 1e-3,
                              surface const *onto = nullptr)
        : d(new proj_int_cur(c, range, bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0), fitol,
                             onto ? *onto : (surface const &)pl, NULL_REF, 1, nullptr, nullptr)) {}
};

}  // namespace

// A caller's valid cache is where the next evaluation starts; without one each evaluation
// starts afresh, whether a temporary cache is made or not.
TEST_F(ProjIntCur, CachesAndStartingPoints) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(5, 0, 0), 1.0);
    std::unique_ptr<intcurve> ic(fit_projection(circle, cyl, 1e-5));
    ASSERT_FALSE(ic->undef());
    proj_int_cur const &d = def_of(*ic);
    double const t = ic->param_range().interpolate(0.3);
    std::unique_ptr<curve_evaldata> cache(d.make_evaldata());
    proj_int_cur_evaldata *pc = dynamic_cast<proj_int_cur_evaldata *>(cache.get());
    ASSERT_NE(pc, nullptr);
    position P1, P2;
    d.evaluate_iter(t, pc, P1);
    ASSERT_TRUE(pc->valid);
    par_pos const first_uv = pc->last_uv;
    EXPECT_NEAR(pc->last_param, atan2(P1.y(), P1.x()), 1e-9);
    // Moved a whole turn: the iteration starts there and stays on that turn.
    double const per = cyl.param_period_v();
    pc->last_uv.v += per;
    d.evaluate_iter(t, pc, P2);
    expect_near(P2, P1, 1e-10);
    EXPECT_NEAR(pc->last_uv.v, first_uv.v + per, 1e-9);
    // Without a cache: the same point whatever the option, from the same start each time.
    position on, off;
    d.evaluate(t, on);
    use_eval_data.push(0);
    d.evaluate(t, off);
    use_eval_data.pop();
    EXPECT_EQ(on.x(), off.x());
    EXPECT_EQ(on.y(), off.y());
    EXPECT_EQ(on.z(), off.z());
    expect_near(on, P1, 1e-10);
}

namespace {

// Q(s) = root + s·dir, handing out `speed` times its true derivative; counts its evaluations.
class lying_line : public curve_test::plain_test_curve {
public:
    position root;
    vector dir;
    double speed;
    mutable int evals = 0;
    lying_line(position r, vector d, double k) : root(r), dir(d), speed(k) {}
    curve *make_copy() const override { return new lying_line(*this); }
    int periodic() const override { return 0; }
    double param_period() const override { return 0.0; }
    interval param_range(box const &) const override { return interval(-10, 10); }
    void eval(double s, position &P, vector &D1, vector &D2, int, int) const override {
        ++evals;
        if (!is_null_ref(P))
            P = root + s * dir;
        if (!is_null_ref(D1))
            D1 = speed * dir;
        if (!is_null_ref(D2))
            D2 = vector(0, 0, 0);
    }
};

std::string traced(std::function<void()> f) {
    return written([&](FILE *fp) {
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        curve_module_header.level = 35;
        f();
        curve_module_header.level = 0;
        set_debug_file_ptr(old);
    });
}

int count_of(std::string const &text, std::string const &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

// A projected curve running against the approximation: the side switches once, in the first
// pass only.
TEST_F(ProjIntCur, TheCurveSideSwitchesOnceWhenTheCurveRunsBackwards) {
    straight back(position(0, 0, 1), -x_axis, 1.0);
    plane_projection p(back, interval(-1, 0));
    position P;
    vector D;
    vector *slots[1] = {&D};
    for (evaluate_curve_side side : {evaluate_curve_above, evaluate_curve_below}) {
        std::string text = traced([&] { p.d->evaluate(0.4, P, slots, 1, side); });
        EXPECT_EQ(count_of(text, "Projected curve opposes true curve\n"), 1) << side;
        expect_near(P, position(0.4, 0, 0), 1e-10);
    }
    std::string text = traced([&] { p.d->evaluate(0.4, P, slots, 1, evaluate_curve_unknown); });
    EXPECT_EQ(count_of(text, "Projected curve opposes true curve"), 0);
    // Running with the approximation: no switch.
    straight fwd(position(0, 0, 1), x_axis, 1.0);
    plane_projection q(fwd, interval(0, 1));
    text = traced([&] { q.d->evaluate(0.4, P, slots, 1, evaluate_curve_above); });
    EXPECT_EQ(count_of(text, "Projected curve opposes true curve"), 0);
}

// Where the projection leaves a bounded surface the approximation answers, with at most two
// derivatives.
TEST_F(ProjIntCur, OffTheSurfaceTheApproximationAnswers) {
    spline flat(splsur_test::flat_square());
    straight L(position(0, 0.5, 1), x_axis, 1.0);
    plane_projection p(L, interval(0, 1), 1e-3, &flat);
    // Moved to run from x = 0.5 to 1.5 by a curve of its own.
    bs3_curve c3 = bs3_curve_make_line(position(0.5, 0.5, 0), position(1.5, 0.5, 0), 0.0, 1.0);
    held<proj_int_cur> d(new proj_int_cur(L, interval(0.5, 1.5), c3, 1e-3, flat, NULL_REF, 1, nullptr, nullptr));
    position P;
    vector d1, d2, d3;
    vector *slots[3] = {&d1, &d2, &d3};
    EXPECT_EQ(d->evaluate(0.8, P, slots, 3), 2);
    expect_near(P, position(1.3, 0.5, 0), 1e-12);
    expect_near(d1, vector(1, 0, 0), 1e-12);
    // Inside, the true point with three derivatives.
    EXPECT_EQ(d->evaluate(0.2, P, slots, 3), 3);
    expect_near(P, position(0.7, 0.5, 0), 1e-10);
}

// After a revert every following pass halves the step once more, and the iteration ends once
// the counter passes its limit: a curve reporting its derivative reversed makes every full
// step increase the residue.
TEST_F(ProjIntCur, RevertedStepsHalveUntilTheCounterPassesItsLimit) {
    lying_line L(position(0, 0, 1), vector(1, 0, 0), -1.0);
    plane_projection p(L, interval(0.001, 1.001));
    position P;
    std::string text = traced([&] { p.d->evaluate(0.5, P); });
    EXPECT_EQ(count_of(text, "Residue increased; reducing step\n"), 6) << text.substr(0, 2000);
    // Passes 0 to 12: the iteration ends at the pass where the counter reaches 11.
    EXPECT_NE(text.find("Step number 12\n"), std::string::npos);
    EXPECT_EQ(text.find("Step number 13\n"), std::string::npos);
    std::vector<double> steps;
    for (size_t at = text.find("Step: ds = "); at != std::string::npos; at = text.find("Step: ds = ", at + 1))
        steps.push_back(strtod(text.c_str() + at + 11, nullptr));
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_NEAR(steps[1] / steps[0], 0.5, 1e-9);
    for (size_t i = 2; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i] / steps[i - 1], 0.25, 1e-9) << i;
    // The answer is the best point it had: the start.
    expect_near(P, position(0.5, 0, 0), 1e-12);
}

TEST_F(ProjIntCur, ProjectedCurveParameterAndItsIterationLimit) {
    straight L(position(0, 0, 1), x_axis, 1.0);
    plane_projection p(L, interval(2, 3));
    EXPECT_NEAR(p.d->proj_param(position(0.25, 0, 0), x_axis, 0.25), 0.25, 1e-9);
    // A curve whose derivative is half the truth: each step lands as far on the other side.
    lying_line half(position(0, 0, 1), vector(1, 0, 0), 0.5);
    plane_projection q(half, interval(0.2, 1.2));
    int err = trapped([&] { q.d->proj_param(position(0.3, 0, 0), x_axis, 0.3); });
    EXPECT_EQ(err, intcur_error("ITER_LIMIT_CUR"));
    lying_line const *inner = static_cast<lying_line const *>(q.d->projected_curve());
    inner->evals = 0;
    trapped([&] { q.d->proj_param(position(0.3, 0, 0), x_axis, 0.3); });
    EXPECT_EQ(inner->evals, proj_int_cur_param_limit);
    // Through split, which leaves the curve whole.
    int_cur *pieces[2] = {nullptr, nullptr};
    err = trapped([&] { q.d->split(0.5, NULL_REF, pieces); });
    EXPECT_EQ(err, intcur_error("ITER_LIMIT_CUR"));
    EXPECT_EQ(pieces[1], nullptr);
    EXPECT_EQ(q.d->param_range().start_pt(), 0.0);
    EXPECT_EQ(q.d->param_range().end_pt(), 1.0);
}

// Split keeps the projected range continuous; append joins it back.
TEST_F(ProjIntCur, SplitAndAppendKeepTheProjectedRangeContinuous) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(5, 0, 0), 1.0);
    ellipse arc(circle);
    arc.limit(interval(0.2, 2.5));
    std::unique_ptr<intcurve> ic(fit_projection(arc, cyl, 1e-5));
    ASSERT_FALSE(ic->undef());
    proj_int_cur *d = static_cast<proj_int_cur *>(def_of(*ic).copy());
    held<proj_int_cur> whole(d);
    interval r = d->param_range();
    double const t = r.interpolate(0.4);
    position X = d->eval_position(t);
    int_cur *pieces[2] = {nullptr, nullptr};
    d->split(t, X, pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    proj_int_cur *a = static_cast<proj_int_cur *>(pieces[0]), *b = static_cast<proj_int_cur *>(pieces[1]);
    held<proj_int_cur> other(a == d ? b : a);
    EXPECT_EQ(a->projected_range().end_pt(), b->projected_range().start_pt());
    EXPECT_NEAR(a->projected_range().start_pt(), 0.2, 1e-12);
    EXPECT_NEAR(b->projected_range().end_pt(), 2.5, 1e-12);
    // The projected-curve parameter of the split point: its angle.
    EXPECT_NEAR(a->projected_range().end_pt(), atan2(X.y(), X.x()), 1e-6);
    ASSERT_NE(b->projected_curve(), nullptr);
    EXPECT_EQ(a->on_surf1(), b->on_surf1());
    a->append(*b);
    EXPECT_NEAR(a->projected_range().end_pt(), 2.5, 1e-12);
}

// The other surface is replaced with its parameter curve.
TEST_F(ProjIntCur, SetOtherSurface) {
    straight L(position(0, 0, 1), x_axis, 1.0);
    plane_projection p(L, interval(0, 1));
    sphere s(position(0, 0, 0), 3.0);
    p.d->set_other_surface(s, bs2_curve_make_line(par_pos(0, 0), par_pos(1, 0), 0.0, NULL_REF));
    ASSERT_NE(p.d->surf2(), nullptr);
    EXPECT_TRUE(*p.d->surf2() == s);
    EXPECT_NE(p.d->pcur2(), nullptr);
    p.d->set_other_surface(NULL_REF, nullptr);
    EXPECT_EQ(p.d->surf2(), nullptr);
    EXPECT_EQ(p.d->pcur2(), nullptr);
}

// ---------------------------------------------------------------- saved forms

namespace {

std::string framed(int v, std::string const &body) {
    if (v >= 104)
        return "{ projcur " + body + "} ";
    if (v >= 103)
        return "projcur " + body;
    return body;
}

int_cur *read_back(int v) {
    subtype_object *volatile got = nullptr;
    EXPECT_EQ(trapped([&] {
                  init_subtype_io_table();
                  got = dispatch_restore_subtype("cur", v < 103 ? "surfintcur" : nullptr, 0);
                  if (got)
                      got->add_ref();
                  empty_subtype_io_table();
              }),
              0);
    return static_cast<int_cur *>((subtype_object *)got);
}

struct released {
    int_cur *d;
    ~released() {
        if (d)
            d->remove_ref();
    }
};

}  // namespace

TEST_F(ProjIntCur, SavedFormsAcrossVersions) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(5, 0, 0), 1.0);
    // The whole circle: the oldest files keep no subset range of a curve.
    std::unique_ptr<intcurve> ic(fit_projection(circle, cyl, 1e-5));
    ASSERT_FALSE(ic->undef());
    proj_int_cur const &d = def_of(*ic);
    int const old_proj = intcur_error("OLD_PROJ_CUR");
    for (int v : {300, 200, 107, 106, 103, 102}) {
        init_warnings();
        std::string nl = saved_text(v, [] { write_newline(1); });
        std::string body;
        std::string base = saved_text(v, [&] { bs3_curve_save(ic->cur()); }) +
                           saved_text(v, [&] { write_real(ic->fitol()); }) + nl +
                           saved_text(v, [&] { save_surface(d.surf1()); }) + nl +
                           saved_text(v, [&] { save_surface(nullptr); }) + nl +
                           saved_text(v, [&] { bs2_curve_save(d.pcur1()); }) + nl +
                           saved_text(v, [&] { bs2_curve_save(nullptr); }) + nl;
        if (v >= 103) {
            body = base;
            if (v >= 107)
                body += saved_text(v, [&] { write_interval(d.safe_range_of()); });
            if (v >= 300) {
                discontinuity_info none;
                body += nl + saved_text(v, [&] { none.save(); });
            }
            body += saved_text(v, [&] { save_curve(d.projected_curve()); }) +
                    saved_text(v, [&] { write_interval(d.projected_range()); }) +
                    saved_text(v, [&] { write_logical(1, 200, "surf2", "surf1"); }) + nl;
        } else {
            body = base;
        }
        set_versions(v);
        text_file f;
        init_subtype_io_table();
        if (v >= 103)
            d.save();
        else
            d.save_data();
        empty_subtype_io_table();
        EXPECT_EQ(f.bytes(), framed(v, body)) << v;
        EXPECT_EQ(warnings_of(old_proj), v < 103 ? 1 : 0) << v;

        released back{read_back(v)};
        ASSERT_NE(back.d, nullptr) << v;
        intcurve again(back.d);
        EXPECT_TRUE(bs3_curve_same(again.cur(), ic->cur(), 0.0)) << v;
        if (v < 103) {
            EXPECT_STREQ(back.d->type_name(), "surfcur");
            continue;
        }
        ASSERT_STREQ(back.d->type_name(), "projcur") << v;
        proj_int_cur const &r = *static_cast<proj_int_cur const *>(back.d);
        EXPECT_TRUE(r == d) << v;
        EXPECT_TRUE(*r.surf1() == *d.surf1()) << v << " surface";
        EXPECT_TRUE(*r.projected_curve() == *d.projected_curve()) << v << " curve";
        // Below 107 the safe range is computed again: nothing vanishes on a cylinder.
        EXPECT_TRUE(r.safe_range_of().infinite()) << v;
        double const t = ic->param_range().interpolate(0.5);
        expect_near(again.eval_position(t), ic->eval_position(t), 1e-12);
    }
}

// A record whose projected curve is missing restores as nothing.
TEST_F(ProjIntCur, ARecordWithoutItsCurveRestoresAsNothing) {
    straight L(position(0, 0, 1), x_axis, 1.0);
    plane_projection p(L, interval(0, 1));
    set_versions(300);
    text_file f;
    init_subtype_io_table();
    p.d->save();
    empty_subtype_io_table();
    std::string text = f.bytes();
    std::string line_text = saved_text(300, [&] { save_curve(&L); });
    size_t at = text.find(line_text);
    ASSERT_NE(at, std::string::npos);
    std::string broken = text.substr(0, at) + saved_text(300, [] { save_curve(nullptr); }) +
                         text.substr(at + line_text.size());
    FILE *fp = tmpfile();
    fputs(broken.c_str(), fp);
    rewind(fp);
    QtxFile qf(fp);
    set_savres_file(&qf);
    released back{read_back(300)};
    set_savres_file(nullptr);
    fclose(fp);
    EXPECT_EQ(back.d, nullptr);
}

// A projected curve with an approximation: the parameter converges on the approximation first,
// then again on the exact curve.
TEST_F(ProjIntCur, TheProjectedCurveParameterConvergesApproximatelyThenExactly) {
    intcurve helix(new test_helix_cur(3.0, 0.0, 0.0, 3.0, 1e-3));
    ASSERT_GT(helix.approx_error(), 0.0);
    plane_projection p(helix, interval(0, 3));
    position X(3 * cos(1.0), 3 * sin(1.0), -1.0);
    unit_vector D = normalise(vector(-sin(1.0), cos(1.0), 0.0));
    double s = 0.0;
    std::string text = traced([&] { s = p.d->proj_param(X, D, 0.3); });
    EXPECT_NEAR(s, 1.0, 1e-5);
    EXPECT_LT(fabs((X - helix.eval_position(s)) % vector(D)), resabs);
    int converged = 0;
    for (size_t at = text.find("\terror "); at != std::string::npos; at = text.find("\terror ", at + 1))
        if (fabs(strtod(text.c_str() + at + 7, nullptr)) < resabs)
            ++converged;
    EXPECT_EQ(converged, 2) << text;
}
