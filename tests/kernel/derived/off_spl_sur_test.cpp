// The offset spline surface against closed forms: offsets of a sphere, a cylinder and a torus
// lie on the concentric surfaces, an offset of a polynomial patch on P + d N/|N| with N from the
// patch's own derivatives; derivatives against differences, the approximation within its fit,
// the handedness and transform rules, the saved record and restore, the traces.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

// The extender of crossings reaches the private approximation maker; this stands in for it.
class off_spl_sur_extender {
public:
    static bs3_surface approx(surface const &s, int reversed, double d, par_box const &box, double &fit) {
        return off_spl_sur::make_approx(s, reversed, d, box, fit);
    }
};

namespace {

using namespace splsur_test;

double const pi = 3.1415926535898;

using OffSplSurTest = SplsurTest;

// A progenitor with its box and the closed-form distance test of its offsets: how far a point
// lies from the surface at distance d (0 on it).
struct progenitor_case {
    char const *what;
    std::function<surface *()> make;
    par_box box;
    std::function<double(position const &, double)> miss;
};

position const centre(1, 2, 3);

std::vector<progenitor_case> progenitors() {
    return {
        {"sphere", [] { return new sphere(centre, 3.0); }, par_box(interval(-1.2, 1.2), interval(0.0, 2.0)),
         [](position const &P, double d) { return fabs((P - centre).len() - (3.0 + d)); }},
        {"cylinder", [] { return new cone(centre, z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); },
         par_box(interval(-2.0, 2.0), interval(-1.0, 1.5)),
         [](position const &P, double d) {
             vector r = P - centre;
             return fabs(hypot(r.x(), r.y()) - (2.0 + d));
         }},
        {"torus", [] { return new torus(centre, z_axis, 5.0, 1.5); }, par_box(interval(-2.0, 2.0), interval(0.5, 2.5)),
         [](position const &P, double d) {
             vector r = P - centre;
             return fabs(hypot(hypot(r.x(), r.y()) - 5.0, r.z()) - (1.5 + d));
         }},
        {"spline patch", [] { return new spline(biquad()); }, par_box(interval(0.0, 1.0), interval(0.0, 1.0)),
         [](position const &P, double d) {
             // Nearest of a fine search over the closed form's offset: the offset is a graph
             // near the patch, so the miss is the distance to the offset point of the same (u, v)
             // found by its foot on the patch plane direction.
             double best = 1e9;
             for (int i = 0; i <= 200; ++i)
                 for (int j = 0; j <= 200; ++j) {
                     double u = i / 200.0, v = j / 200.0;
                     vector N = biquad_form::du(u, v) * biquad_form::dv(u, v);
                     position Q = biquad_form::point(u, v) + N * (d / N.len());
                     double m = (Q - P).len();
                     best = m < best ? m : best;
                 }
             return best;
         }},
    };
}

par_pos at(par_box const &b, double s, double t) {
    interval u = b.u_range(), v = b.v_range();
    return par_pos(u.start_pt() + s * u.length(), v.start_pt() + t * v.length());
}

// Every level of evaluate to 4 against central differences of the level below.
void expect_levels_match_differences(spl_sur const &s, par_pos const &uv, std::string const &what) {
    double const h = 1e-4;
    vector d[4][5];
    vector *slots[4] = {d[0], d[1], d[2], d[3]};
    position P;
    ASSERT_EQ(s.evaluate(uv, P, slots, 4), 4) << what;
    auto level = [&](par_pos const &q, int k, int j) -> vector {
        position Q;
        vector e[4][5];
        vector *sl[4] = {e[0], e[1], e[2], e[3]};
        s.evaluate(q, Q, sl, 4);
        if (k == 0)
            return Q - position(0, 0, 0);
        return e[k - 1][j];
    };
    for (int k = 1; k <= 4; ++k)
        for (int j = 0; j <= k; ++j) {
            // d^k / du^(k-j) dv^j: a u difference of the level below at j, or a v one at j - 1.
            vector got = d[k - 1][j];
            vector diff;
            if (j < k)
                diff = (level(par_pos(uv.u + h, uv.v), k - 1, j) - level(par_pos(uv.u - h, uv.v), k - 1, j)) / (2 * h);
            else
                diff = (level(par_pos(uv.u, uv.v + h), k - 1, j - 1) - level(par_pos(uv.u, uv.v - h), k - 1, j - 1)) /
                       (2 * h);
            double scale = 1.0 + got.len();
            EXPECT_LT((got - diff).len() / scale, 2e-5) << what << " level " << k << " index " << j;
        }
}

TEST_F(OffSplSurTest, OffsetsLieOnTheClosedFormsWithExactDerivatives) {
    for (progenitor_case const &c : progenitors()) {
        std::unique_ptr<surface> prog(c.make());
        for (double d : {0.5, -0.5}) {
            std::string const what = std::string(c.what) + (d > 0 ? " +d" : " -d");
            spline hold(new off_spl_sur(*prog, d, &c.box));
            off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
            ASSERT_NE(off->sur(), nullptr) << what;
            // The fit of the progenitor's B-spline (0 for an exact one) plus resfit.
            if (dynamic_cast<spline const *>(prog.get()) != nullptr)
                EXPECT_DOUBLE_EQ(off->fitol(), resfit) << what;
            else
                EXPECT_GT(off->fitol(), resfit) << what;
            for (double s : {0.1, 0.5, 0.85})
                for (double t : {0.2, 0.6, 0.95}) {
                    par_pos const uv = at(c.box, s, t);
                    position P;
                    vector first[2], second[3];
                    off->eval(uv, P, first, second);
                    EXPECT_LT(c.miss(P, d), c.what[1] == 'p' && c.what[2] == 'l' ? 1e-3 : 1e-9) << what;
                    // Along the progenitor's own outward normal.
                    position const S = prog->eval_position(uv);
                    expect_same_point(P, S + d * prog->eval_normal(uv), 1e-9, what);
                    // eval's derivatives are evaluate's.
                    vector e1[2], e2[3];
                    vector *slots[2] = {e1, e2};
                    position Q;
                    ASSERT_EQ(off->evaluate(uv, Q, slots, 2), 2) << what;
                    expect_same_point(P, Q, 1e-12, what);
                    for (int i = 0; i < 2; ++i)
                        EXPECT_LT((first[i] - e1[i]).len(), 1e-9 * (1 + e1[i].len())) << what << " first " << i;
                    for (int i = 0; i < 3; ++i)
                        EXPECT_LT((second[i] - e2[i]).len(), 1e-9 * (1 + e2[i].len())) << what << " second " << i;
                    // The approximation within its fit.
                    EXPECT_LE((bs3_surface_position(uv, off->sur()) - P).len(), off->fitol()) << what;
                }
            expect_levels_match_differences(*off, at(c.box, 0.4, 0.55), what);
        }
    }
}

TEST_F(OffSplSurTest, TheSplinePatchOffsetIsItsNormalFormula) {
    spline patch(biquad());
    spline hold(new off_spl_sur(patch, 2.0, nullptr));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.7, 1.0}) {
            vector N = biquad_form::du(u, v) * biquad_form::dv(u, v);
            expect_same_point(off->eval_position(par_pos(u, v)), biquad_form::point(u, v) + N * (2.0 / N.len()), 1e-12);
        }
    // The whole range of the patch is the box.
    EXPECT_EQ(off->get_param_box().u_range(), interval(0, 1));
    EXPECT_EQ(off->get_param_box().v_range(), interval(0, 1));
}

TEST_F(OffSplSurTest, LeftHandedAndReversedProgenitors) {
    spline patch(biquad());
    spline reversed_patch = -patch;
    ASSERT_TRUE(reversed_patch.left_handed_uv());
    spline hold(new off_spl_sur(reversed_patch, 0.5, nullptr));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    EXPECT_EQ(off->is_reversed(), 1);
    for (double u : {0.2, 0.8})
        for (double v : {0.1, 0.9}) {
            par_pos const uv(u, v);
            vector N = biquad_form::du(u, v) * biquad_form::dv(u, v);
            // Along -(Su x Sv), the reversed surface's own normal.
            position const want = biquad_form::point(u, v) - N * (0.5 / N.len());
            expect_same_point(off->eval_position(uv), want, 1e-12);
            // The approximation (of the unreversed patch) offset by -d: the same surface.
            expect_same_point(bs3_surface_position(uv, off->sur()), want, off->fitol());
        }
    EXPECT_EQ(off->left_handed_uv(), 1);
}

TEST_F(OffSplSurTest, AnOffsetOfAnOffsetUnwrapsOnce) {
    sphere const ball(centre, 3.0);
    par_box const inner_box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline inner(new off_spl_sur(ball, 2.0, &inner_box));
    ASSERT_STREQ(inner.type_name(), "offsur-spline");
    par_box const other(interval(-0.2, 0.2), interval(0.3, 0.4));
    spline outer(new off_spl_sur(inner, 1.0, &other));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(outer.get_spl_sur());
    EXPECT_EQ(off->get_offset_distance(), 3.0);
    ASSERT_NE(off->get_progenitor(), nullptr);
    EXPECT_STREQ(off->get_progenitor()->type_name(), "sphere");
    EXPECT_EQ(off->get_param_box().u_range(), inner_box.u_range());
    EXPECT_EQ(off->get_param_box().v_range(), inner_box.v_range());
    EXPECT_NEAR((off->eval_position(par_pos(0.5, 0.5)) - centre).len(), 6.0, 1e-9);
}

TEST_F(OffSplSurTest, ReflectionsAndScales) {
    spline patch(biquad());
    spline hold(new off_spl_sur(patch, 0.5, nullptr));
    off_spl_sur *off = static_cast<off_spl_sur *>(hold.get_spl_sur()->copy());
    std::unique_ptr<off_spl_sur> own(off);
    surf_normcone const before = off->normal_cone();
    transf const mirror = reflect_transf(vector(1, 0, 0));
    int const hand = off->left_handed_uv();
    *off *= mirror;
    EXPECT_EQ(off->is_reflected(), 1);
    EXPECT_EQ(off->is_reversed(), 1);
    EXPECT_EQ(off->left_handed_uv(), !hand);
    // The true normals are mirrored: so is the cone's axis.
    surf_normcone const after = off->normal_cone();
    EXPECT_LT((after.axis - before.axis * mirror).len(), 1e-6);
    // The point mirrored, the normal still outward from the mirrored patch.
    par_pos const uv(0.3, 0.6);
    position const P = off->eval_position(uv);
    expect_same_point(P, hold.eval_position(uv) * mirror, 1e-9);
    EXPECT_LT((off->eval_normal(uv) - hold.eval_normal(uv) * mirror).len(), 1e-9);
    *off *= mirror;
    EXPECT_EQ(off->is_reflected(), 0);
    EXPECT_EQ(off->is_reversed(), 0);
    *off *= scale_transf(2.0);
    EXPECT_EQ(off->get_offset_distance(), 1.0);
    expect_same_point(off->eval_position(uv), hold.eval_position(uv) * scale_transf(2.0), 1e-9);
}

// A sphere that delivers at most two levels of derivatives.
class two_level_ball : public sphere {
public:
    using sphere::sphere;
    surface *make_copy() const override { return new two_level_ball(*this); }
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override {
        return sphere::evaluate(uv, P, derivs, nd < 2 ? nd : 2, q);
    }
};

TEST_F(OffSplSurTest, EvaluateDeliversAtMostFourLevels) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline hold(new off_spl_sur(ball, 0.5, &box));
    std::vector<std::vector<vector>> store(6, std::vector<vector>(7, vector(99, 99, 99)));
    vector *slots[6];
    for (int i = 0; i < 6; ++i)
        slots[i] = store[i].data();
    position P;
    EXPECT_EQ(hold.get_spl_sur()->evaluate(par_pos(0.2, 0.3), P, slots, 6), 4);
    EXPECT_EQ((store[4][0] - vector(99, 99, 99)).len(), 0.0) << "level 5 untouched";
    EXPECT_GT((store[3][0] - vector(99, 99, 99)).len(), 0.0);
    // A progenitor that gives two levels: the normal to first order only.
    two_level_ball const low_ball(centre, 3.0);
    spline low(new off_spl_sur(low_ball, 0.5, &box));
    EXPECT_EQ(low.get_spl_sur()->evaluate(par_pos(0.2, 0.3), P, slots, 6), 1);
    EXPECT_EQ(low.get_spl_sur()->evaluate(par_pos(0.2, 0.3), P, slots, 1), 1);
}

TEST_F(OffSplSurTest, AtAPoleTheApproximationAnswers) {
    sphere const ball(centre, 3.0);
    spline hold(new off_spl_sur(ball, 0.5, nullptr));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    for (double u : {pi / 2, -pi / 2}) {
        par_pos const uv(u, 0.7);
        position P;
        vector first[2], second[3];
        off->eval(uv, P, first, second);
        EXPECT_NEAR((P - centre).len(), 3.5, off->fitol());
        position Q;
        vector f[2], s[3];
        bs3_surface_eval(uv, off->sur(), Q, f, s);
        expect_same_point(P, Q, 1e-12);
        EXPECT_LT((first[0] - f[0]).len(), 1e-12);
        vector d1[2];
        vector *slots[1] = {d1};
        EXPECT_EQ(off->evaluate(uv, P, slots, 1), -1);
        expect_same_point(P, Q, 1e-12);
    }
}

TEST_F(OffSplSurTest, TestPointTolWithZeroUsesResabs) {
    spline patch(biquad());
    spline hold(new off_spl_sur(patch, 0.5, nullptr));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    par_pos const uv(0.4, 0.6);
    position const P = off->eval_position(uv);
    unit_vector const n = off->eval_normal(uv);
    par_pos got;
    EXPECT_EQ(off->test_point_tol(P + n * (0.5 * resabs), 0.0, NULL_REF, got), 1);
    EXPECT_NEAR(got.u, 0.4, 1e-5);
    EXPECT_NEAR(got.v, 0.6, 1e-5);
    EXPECT_EQ(off->test_point_tol(P + n * (3.0 * resabs), 0.0), 0);
    EXPECT_EQ(off->test_point_tol(P + n * (3.0 * resabs), 4.0 * resabs), 1);
    // param is the foot on the progenitor.
    par_pos const p = off->param(P);
    EXPECT_NEAR(p.u, 0.4, 1e-6);
    EXPECT_NEAR(p.v, 0.6, 1e-6);
}

TEST_F(OffSplSurTest, SplitsKeepTheSurface) {
    spline patch(biquad());
    spline hold(new off_spl_sur(patch, 0.5, nullptr));
    off_spl_sur *off = static_cast<off_spl_sur *>(hold.get_spl_sur()->copy());
    std::unique_ptr<spl_sur> keep_lower(off);
    spl_sur *pieces[2] = {nullptr, nullptr};
    off->split_u(0.4, pieces);
    ASSERT_EQ(pieces[0], off);
    ASSERT_NE(pieces[1], nullptr);
    std::unique_ptr<spl_sur> keep_upper(pieces[1]);
    off_spl_sur const *up = static_cast<off_spl_sur const *>(pieces[1]);
    EXPECT_EQ(off->get_param_box().u_range(), interval(0, 0.4));
    EXPECT_EQ(up->get_param_box().u_range(), interval(0.4, 1));
    EXPECT_EQ(bs3_surface_range_u(off->sur()).end_pt(), 0.4);
    EXPECT_EQ(bs3_surface_range_u(up->sur()).start_pt(), 0.4);
    for (double u : {0.1, 0.39}) {
        par_pos uv(u, 0.5);
        expect_same_point(bs3_surface_position(uv, off->sur()), hold.eval_position(uv), off->fitol());
    }
    for (double u : {0.41, 0.9}) {
        par_pos uv(u, 0.5);
        expect_same_point(bs3_surface_position(uv, up->sur()), hold.eval_position(uv), up->fitol());
        expect_same_point(up->eval_position(uv), hold.eval_position(uv), 1e-12);
    }
    // At the start nothing splits: one piece, no new object.
    spl_sur *none[2] = {nullptr, nullptr};
    off->split_v(0.0, none);
    EXPECT_TRUE((none[0] == nullptr && none[1] == off) || (none[0] == off && none[1] == nullptr));
}

TEST_F(OffSplSurTest, CopyAndEquality) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    par_box const other_box(interval(-0.5, 1.0), interval(0.0, 1.0));
    spline a(new off_spl_sur(ball, 0.5, &box));
    std::unique_ptr<subtrans_object> copy(a.get_spl_sur()->copy());
    EXPECT_TRUE(*a.get_spl_sur() == *copy);
    // Another box is the same surface; another distance or a reflected copy is not.
    spline b(new off_spl_sur(ball, 0.5, &other_box));
    EXPECT_TRUE(*a.get_spl_sur() == *b.get_spl_sur());
    spline c(new off_spl_sur(ball, 0.25, &box));
    EXPECT_FALSE(*a.get_spl_sur() == *c.get_spl_sur());
    sphere const other_ball(centre, 2.0);
    spline d(new off_spl_sur(other_ball, 0.5, &box));
    EXPECT_FALSE(*a.get_spl_sur() == *d.get_spl_sur());
    // A reversed spline progenitor compares equal to its unreversed twin: reversed is not compared.
    spline patch(biquad());
    spline rpatch = -patch;
    spline e(new off_spl_sur(patch, 0.5, nullptr));
    std::unique_ptr<off_spl_sur> r(static_cast<off_spl_sur *>(e.get_spl_sur()->copy()));
    spline f(new off_spl_sur(patch, 0.5, nullptr));
    *r *= reflect_transf(vector(0, 0, 1));
    std::unique_ptr<spline> mirrored(static_cast<spline *>(patch.make_copy()));
    *mirrored *= reflect_transf(vector(0, 0, 1));
    spline g(new off_spl_sur(*mirrored, 0.5, nullptr));
    EXPECT_FALSE(r->operator==(*g.get_spl_sur())) << "reflected differs";
    EXPECT_TRUE(*e.get_spl_sur() == *f.get_spl_sur());
}

// The record of an offset at a version: the progenitor, the distance, the box, the flags.
std::string record(int version, off_spl_sur const &s, char const *flags) {
    interval const u = s.get_param_box().u_range(), v = s.get_param_box().v_range();
    return saved_text(version, [&] {
               write_newline(1);
               s.get_progenitor()->save();
               write_newline(1);
               write_real(s.get_offset_distance());
               write_newline(1);
               write_real(u.start_pt());
               write_real(u.end_pt());
               write_real(v.start_pt());
               write_real(v.end_pt());
           }) +
           flags;
}

TEST_F(OffSplSurTest, SavedRecordByVersion) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline hold(new off_spl_sur(ball, 0.5, &box));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    struct flag_case {
        int version;
        char const *flags;
    } const cases[] = {{300, "forward forward "}, {202, "forward forward "}, {201, "forward "}, {150, "0 "}};
    for (flag_case const &c : cases)
        EXPECT_EQ(saved_text(c.version, [&] { off->save_data(); }), record(c.version, *off, c.flags)) << c.version;
    // The approximation is not written.
    std::string const text = saved_text(300, [&] { off->save_data(); });
    EXPECT_EQ(text.find(saved_text(300, [&] { bs3_surface_save(off->sur()); })), std::string::npos);
    // Reflected at 202 and on.
    std::unique_ptr<off_spl_sur> m(static_cast<off_spl_sur *>(off->copy()));
    *m *= reflect_transf(vector(1, 0, 0));
    EXPECT_EQ(saved_text(300, [&] { m->save_data(); }), record(300, *m, "reversed reversed "));
    EXPECT_EQ(saved_text(201, [&] { m->save_data(); }), record(201, *m, "reversed "));
    EXPECT_EQ(saved_text(150, [&] { m->save_data(); }), record(150, *m, "1 "));
}

// Writes f's data through a stream of the given kind, then reads it back with g.
template <class W, class R>
void round_trip(bool binary, int version, W write, R read) {
    set_versions(version);
    FILE *fp = tmpfile();
    std::unique_ptr<FileInterface> file;
    if (binary)
        file = std::make_unique<QbxFile>(fp);
    else
        file = std::make_unique<QtxFile>(fp);
    set_savres_file(file.get());
    init_subtype_io_table();
    write();
    write_int(77);
    write_newline(0);
    empty_subtype_io_table();
    fflush(fp);
    rewind(fp);
    read();
    EXPECT_EQ(read_int(), 77);
    set_savres_file(nullptr);
    fclose(fp);
}

TEST_F(OffSplSurTest, RestoreRebuildsTheApproximation) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline hold(new off_spl_sur(ball, 0.5, &box));
    std::unique_ptr<off_spl_sur> m(static_cast<off_spl_sur *>(hold.get_spl_sur()->copy()));
    *m *= reflect_transf(vector(1, 0, 0));
    spline mirrored(m.release());
    for (bool binary : {false, true})
        for (int version : {300, 201, 150})
            for (spline const *s : {&hold, &mirrored}) {
                std::string const what = std::string(binary ? "binary " : "text ") + std::to_string(version);
                off_spl_sur const *off = static_cast<off_spl_sur const *>(s->get_spl_sur());
                round_trip(
                    binary, version, [&] { s->save(); },
                    [&] {
                        std::unique_ptr<surface> back(restore_surface());
                        ASSERT_NE(back, nullptr) << what;
                        off_spl_sur const *r =
                            dynamic_cast<off_spl_sur const *>(static_cast<spline const *>(back.get())->get_spl_sur());
                        ASSERT_NE(r, nullptr) << what;
                        EXPECT_EQ(r->get_offset_distance(), off->get_offset_distance()) << what;
                        EXPECT_EQ(r->is_reversed(), off->is_reversed()) << what;
                        EXPECT_EQ(r->is_reflected(), version >= 202 ? off->is_reflected() : 0) << what;
                        EXPECT_EQ(r->get_param_box().u_range(), off->get_param_box().u_range()) << what;
                        ASSERT_NE(r->sur(), nullptr) << what;
                        EXPECT_DOUBLE_EQ(r->fitol(), off->fitol()) << what;
                        par_pos const uv(0.3, 0.4);
                        expect_same_point(r->eval_position(uv), off->eval_position(uv), 1e-12, what);
                    });
            }
}

TEST_F(OffSplSurTest, BeforeTheProceduralIdsAnOffsetIsItsApproximation) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline hold(new off_spl_sur(ball, 0.5, &box));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    EXPECT_EQ(saved_text(102, [&] { off->save_data(); }), saved_text(102, [&] { off->spl_sur::save_data(); }));
    round_trip(
        false, 102, [&] { hold.save(); },
        [&] {
            std::unique_ptr<surface> back(restore_surface());
            ASSERT_NE(back, nullptr);
            spline const *sp = static_cast<spline const *>(back.get());
            ASSERT_NE(sp->get_spl_sur(), nullptr);
            EXPECT_STREQ(sp->get_spl_sur()->type_name(), "exactsur");
            EXPECT_TRUE(bs3_surface_same(sp->sur(), off->sur(), 1e-12));
        });
}

TEST_F(OffSplSurTest, ARecordOfANullProgenitorIsRefused) {
    set_versions(300);
    text_file f;
    write_newline(1);
    save_surface(nullptr);
    write_newline(1);
    write_real(0.5);
    write_newline(1);
    for (double x : {0.0, 1.0, 0.0, 1.0})
        write_real(x);
    write_logical(0, "forward", "reversed");
    write_logical(0, "forward", "reversed");
    f.bytes();
    int const before = wave_defs_alive;
    EXPECT_EQ(trapped([] { restore_off_spl_sur(); }), surface_error("UNIMPLEMENTED_SURFACE"));
    EXPECT_EQ(wave_defs_alive, before);
}

TEST_F(OffSplSurTest, DebugAndTraces) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.0));
    spline hold(new off_spl_sur(ball, 0.5, &box));
    off_spl_sur const *off = static_cast<off_spl_sur const *>(hold.get_spl_sur());
    std::string const text = written([&](FILE *fp) { off->debug("> ", 1, fp); });
    EXPECT_EQ(text.compare(0, 17, "offset surface\n> "), 0) << text;
    for (char const *part : {"\n> offset distance: 0.5", "\n> reflected progenitor: FALSE",
                             "\n> parameter space box: ", "\n> progenitor surface: sphere"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    auto traced = [&](unsigned level, auto f) {
        return written([&](FILE *fp) {
            FILE *old = get_debug_file_ptr();
            set_debug_file_ptr(fp);
            surface_module_header.level = level;
            f();
            surface_module_header.level = 0;
            set_debug_file_ptr(old);
        });
    };
    par_pos const uv(0.25, 0.5);
    unit_vector const n = off->eval_normal(uv);
    std::string const want = "off_spl_sur::eval_normal at " + written([&](FILE *fp) { uv.debug(fp); }) +
                             "\n\tnormal  " + written([&](FILE *fp) { n.debug(fp); }) + "\n";
    EXPECT_EQ(traced(30, [&] { off->eval_normal(uv); }), want);
    EXPECT_EQ(traced(29, [&] { off->eval_normal(uv); }), "");
    position const P = off->eval_position(uv);
    std::string const tp = traced(30, [&] { off->test_point_tol(P, 0.0); });
    // The foot's own trace comes first.
    std::string const tail = "off_spl_sur::test_point_tol at " + written([&](FILE *fp) { P.debug(fp); }) +
                             "    with tolerance 1e-06  \n\treturns TRUE  \n";
    EXPECT_EQ(tp.compare(0, 27, "off_spl_sur::point_perp at "), 0) << tp;
    ASSERT_GE(tp.size(), tail.size());
    EXPECT_EQ(tp.substr(tp.size() - tail.size()), tail);
    std::string const pc = traced(30, [&] {
        unit_vector d1, d2;
        double c1, c2;
        off->eval_prin_curv(uv, d1, c1, d2, c2);
    });
    for (char const *part : {"off_spl_sur::eval_prin_curv at ", "\n\tu1  ", "    c1 ", "\n\tu2  ", "    c2 "})
        EXPECT_NE(pc.find(part), std::string::npos) << part << "\n" << pc;
    // Both curvatures of the offset sphere are 1 / 3.5 in size.
    unit_vector d1, d2;
    double c1 = 0, c2 = 0;
    off->eval_prin_curv(uv, d1, c1, d2, c2);
    EXPECT_NEAR(fabs(c1), 1 / 3.5, 1e-9);
    EXPECT_NEAR(fabs(c2), 1 / 3.5, 1e-9);
    std::string const sp = traced(30, [&] {
        std::unique_ptr<off_spl_sur> c(static_cast<off_spl_sur *>(off->copy()));
        spl_sur *pieces[2] = {nullptr, nullptr};
        c->split_u(0.2, pieces);
        if (pieces[1] != c.get())
            delete pieces[1];
    });
    EXPECT_EQ(sp.compare(0, 28, "off_spl_sur::split_u at 0.2\n"), 0) << sp;
    size_t const sat = sp.find("\n\tspline parameter ");
    ASSERT_NE(sat, std::string::npos) << sp;
    EXPECT_NEAR(atof(sp.c_str() + sat + 19), 0.2, 1e-3) << sp;
    EXPECT_EQ(sp.back(), '\n');
}

TEST_F(OffSplSurTest, TheExtenderMakesAnApproximation) {
    sphere const ball(centre, 3.0);
    par_box const box(interval(-1.0, 1.0), interval(0.0, 1.5));
    double fit = 0.0;
    bs3_surface made = off_spl_sur_extender::approx(ball, 0, 0.5, box, fit);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(fit, resfit);
    EXPECT_EQ(bs3_surface_range_v(made).end_pt(), 1.5);
    EXPECT_NEAR((bs3_surface_position(par_pos(0.2, 1.4), made) - centre).len(), 3.5, fit);
    bs3_surface_delete(made);
}

TEST_F(OffSplSurTest, ParameterLinesLieOnTheSurface) {
    spline patch(biquad());
    spline hold(new off_spl_sur(patch, 0.5, nullptr));
    std::unique_ptr<curve> u_line(hold.get_spl_sur()->u_param_line(0.6, hold));
    std::unique_ptr<curve> v_line(hold.get_spl_sur()->v_param_line(0.3, hold));
    ASSERT_NE(u_line, nullptr);
    ASSERT_NE(v_line, nullptr);
    for (double t : {0.1, 0.5, 0.9}) {
        expect_same_point(u_line->eval_position(t), hold.eval_position(par_pos(t, 0.6)), 1e-9);
        expect_same_point(v_line->eval_position(t), hold.eval_position(par_pos(0.3, t)), 1e-9);
    }
}

}  // namespace
