// The offset intersection curve's own data: the ranges over its surfaces and the
// discontinuities at their inner ends, the surfaces it reports, changes of parameter and of
// space, splitting and joining, its saved forms byte for byte, and the degenerate evaluations
// that must answer a count or raise the surface error without leaking.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/surface/cone.h"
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

class OffIntCurData : public CurveTest {};

// A polyline along x through n + 1 points at the parameters 0 .. n (n spans).
bs3_curve polyline(int n) {
    std::vector<position> P;
    std::vector<double> k;
    k.push_back(0.0);
    for (int i = 0; i <= n; ++i) {
        P.push_back(position(i, 0.1 * i * i, 0.0));
        k.push_back(i);
    }
    k.push_back(n);
    return bs3_curve_from_ctrlpts(1, 0, 0, 0, n + 1, P.data(), nullptr, resabs, n + 3, k.data(), resnor);
}

// A parameter curve through (u[i], 0.5) at the parameters 0 .. n.
bs2_curve pcurve_of(std::vector<double> const &u) {
    int n = (int)u.size() - 1;
    std::vector<position> P;
    std::vector<double> k;
    k.push_back(0.0);
    for (int i = 0; i <= n; ++i) {
        P.push_back(position(u[i], 0.5, 0.0));
        k.push_back(i);
    }
    k.push_back(n);
    return bs2_curve_from_ctrlpts(1, 0, 0, 0, n + 1, P.data(), nullptr, resabs, n + 3, k.data(), resnor);
}

bool has_disc(int_cur const &d, double t) {
    int n = 0;
    double const *v = d.disc_info_of().discontinuities(n, 2);
    for (int i = 0; i < n; ++i)
        if (fabs(v[i] - t) < 1e-12)
            return true;
    return false;
}
int disc_count(int_cur const &d) {
    int n = 0;
    d.disc_info_of().discontinuities(n, 2);
    return n;
}

// The plane z = 0 with u limited to [0, 1].
plane unit_strip() {
    plane p(position(0, 0, 0), unit_vector(0, 0, 1));
    p.limit_u(interval(0.0, 1.0));
    return p;
}

// A plane whose two parameter directions coincide: its normal cannot be formed from them.
class pinched_plane : public plane {
public:
    using plane::plane;
    surface *make_copy() const override { return new pinched_plane(*this); }
    int evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant q) const override {
        int got = plane::evaluate(uv, pos, derivs, nd, q);
        if (got >= 1 && derivs && derivs[0])
            derivs[0][1] = derivs[0][0];
        return got;
    }
    int evaluate_iter(par_pos const &uv, surface_evaldata *, position &pos, vector **derivs, int nd,
                      evaluate_surface_quadrant q) const override {
        return evaluate(uv, pos, derivs, nd, q);
    }
};

// Saves at version v through save, answers the text, and reads it back as a reader of that
// version does (null when the restore failed).
template <class F>
int_cur *round_trip(int v, F save, std::string &text) {
    set_versions(v);
    text_file f;
    init_subtype_io_table();
    save();
    empty_subtype_io_table();
    text = f.bytes();
    subtype_object *volatile got = nullptr;
    int err = trapped([&] {
        init_subtype_io_table();
        got = restored_subtype_as<int_cur>(dispatch_restore_subtype("cur", v < 103 ? "surfintcur" : nullptr, 0));
        if (got)
            got->add_ref();
        empty_subtype_io_table();
    });
    EXPECT_EQ(err, 0) << v;
    return static_cast<int_cur *>((subtype_object *)got);
}

bs2_curve line2(par_pos a, par_pos b) {
    double got = 0.0;
    return bs2_curve_make_line(a, b, 0.0, got);
}

}  // namespace

TEST_F(OffIntCurData, RangesOverTheSurfaces) {
    plane strip = unit_strip();
    plane other(position(0, 0, 0), unit_vector(0, 1, 0));
    struct row {
        char const *name;
        std::vector<double> u;  // the pcurve's u at the span ends 0 .. n; empty: no pcurve
        bool empty;
        double lo, hi;
        std::vector<double> discs;
    } const rows[] = {
        {"no pcurve: infinite", {}, false, 0, 0, {}},
        {"inside throughout", {0.5, 0.5, 0.5, 0.5, 0.5}, false, 0, 4, {}},
        {"leaves and comes back: the first run", {0.5, 0.5, 2.0, 0.5, 0.5}, false, 0, 1, {1.0}},
        {"enters later", {3.0, 3.0, 0.5, 0.5, 0.5}, false, 2, 4, {2.0}},
        {"every span end outside: empty", {3.0, 3.0, 3.0, 3.0, 3.0}, true, 0, 0, {}},
        {"ends within resnor of the curve's end", {0.5, 0.5, 0.5, 0.5, 1.0 + resabs / 2}, false, 0, 4, {}},
    };
    for (row const &r : rows) {
        bs2_curve pc = r.u.empty() ? nullptr : pcurve_of(r.u);
        held<off_int_cur> d(new off_int_cur(polyline(4), 1e-6, strip, other, 0.5, 0.0, pc, nullptr));
        interval g = d->range_over_surf1();
        if (r.u.empty()) {
            EXPECT_TRUE(g.infinite()) << r.name;
        } else if (r.empty) {
            EXPECT_TRUE(g.empty()) << r.name;
        } else {
            ASSERT_TRUE(g.finite()) << r.name;
            EXPECT_DOUBLE_EQ(g.start_pt(), r.lo) << r.name;
            EXPECT_DOUBLE_EQ(g.end_pt(), r.hi) << r.name;
        }
        // No pcurve on the second surface: infinite there.
        EXPECT_TRUE(d->range_over_surf2().infinite()) << r.name;
        EXPECT_EQ(disc_count(*d), (int)r.discs.size()) << r.name;
        for (double t : r.discs) {
            EXPECT_TRUE(has_disc(*d, t)) << r.name << " " << t;
            // They survive copy, assignment and a save and restore.
            held<off_int_cur> c(static_cast<off_int_cur *>(d->copy()));
            EXPECT_TRUE(has_disc(*c, t)) << r.name;
            held<off_int_cur> a(new off_int_cur(polyline(4), 1e-6, strip, other, 0.5, 0.0, nullptr, nullptr));
            *a = *d;
            EXPECT_TRUE(has_disc(*a, t)) << r.name;
            EXPECT_TRUE(a->range_over_surf1() == d->range_over_surf1()) << r.name;
            for (int v : {300, 107}) {
                std::string text;
                int_cur *got = round_trip(v, [&] { d->save(); }, text);
                ASSERT_NE(got, nullptr);
                off_int_cur *back = static_cast<off_int_cur *>(got);
                EXPECT_TRUE(has_disc(*back, t)) << r.name << " " << v;
                EXPECT_TRUE(back->range_over_surf1() == d->range_over_surf1()) << r.name << " " << v;
                back->remove_ref();
            }
        }
    }
    // No pcurves and NULL_REF ranges: both infinite, the safe range still computed (the plane
    // and the sphere touch where the line starts).
    sphere ball(position(0, 0, 0), 1.0);
    plane top(position(0, 0, 1), unit_vector(0, 0, 1));
    held<off_int_cur> t(new off_int_cur(bs3_curve_make_line(position(0, 0, 1), position(2, 0, 1), 0.0, 1.0), 1e-3,
                                        top, ball, 0.0, 0.0, nullptr, nullptr));
    EXPECT_TRUE(t->range_over_surf1().infinite() && t->range_over_surf2().infinite());
    interval s = t->safe_range_of();
    ASSERT_TRUE(s.bounded_below());
    EXPECT_FALSE(s.bounded_above());
    EXPECT_NEAR(s.start_pt(), resabs / 2.0, 1e-15);
}

TEST_F(OffIntCurData, SurfacesReportedAndChanges) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    struct row {
        double e1;
        bool reported;
    } const rows[] = {{0.5, false}, {0.0, true}, {-0.25, false}};
    for (row const &r : rows) {
        held<off_int_cur> d(new off_int_cur(bs3_curve_make_line(position(0, 0.3, 0), position(1, 0.3, 0), 0.0, 1.0),
                                            1e-6, a, b, r.e1, 0.3, line2(par_pos(0, 0), par_pos(1, 0)),
                                            line2(par_pos(0, 0), par_pos(1, 0))));
        EXPECT_EQ(d->surf1() != nullptr, r.reported) << r.e1;
        EXPECT_EQ(d->pcur1() != nullptr, r.reported) << r.e1;
        EXPECT_NE(d->surf1(1), nullptr);
        EXPECT_NE(d->pcur1(1), nullptr);
        // The second surface carries 0.3 throughout.
        EXPECT_EQ(d->surf2(), nullptr);
        EXPECT_NE(d->surf2(1), nullptr);
    }
    // reparam(0, 1) of a curve over [0, 10] with a range [2, 5] over the first surface.
    held<off_int_cur> p(new off_int_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 10.0), 1e-6, a,
                                        b, 0.0, 0.0, line2(par_pos(0, 0), par_pos(1, 0)), nullptr, NULL_REF,
                                        interval(2.0, 5.0), NULL_REF));
    p->reparam(0.0, 1.0);
    EXPECT_NEAR(p->range_over_surf1().start_pt(), 0.2, 1e-15);
    EXPECT_NEAR(p->range_over_surf1().end_pt(), 0.5, 1e-15);
    EXPECT_TRUE(p->range_over_surf2().infinite());
    p->shift(1.0);
    EXPECT_NEAR(p->range_over_surf1().start_pt(), 1.2, 1e-15);
    EXPECT_NEAR(p->range_over_surf1().end_pt(), 1.5, 1e-15);
}

TEST_F(OffIntCurData, MirrorKeepsTheOffsetSurfaces) {
    // The offset planes z = 0.5 and y = 0.3 meet in the line along x.
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    struct row {
        char const *name;
        transf t;
        double e1, e2;
        vector n1;
    } const rows[] = {
        {"mirror in x", reflect_transf(vector(1, 0, 0)), -0.5, 0.3, vector(0, 0, -1)},
        {"mirror in z", reflect_transf(vector(0, 0, 1)), -0.5, 0.3, vector(0, 0, 1)},
        {"twice as large", scale_transf(2.0), 1.0, 0.6, vector(0, 0, 1)},
    };
    for (row const &r : rows) {
        held<off_int_cur> d(new off_int_cur(bs3_curve_make_line(position(0, 0.3, 0.5), position(1, 0.3, 0.5), 0.0, 1.0),
                                            1e-6, a, b, 0.5, 0.3, nullptr, nullptr));
        position before[3];
        for (int i = 0; i < 3; ++i)
            before[i] = d->eval_position(0.25 * (i + 1));
        *d *= r.t;
        EXPECT_DOUBLE_EQ(d->offset1(), r.e1) << r.name;
        EXPECT_DOUBLE_EQ(d->offset2(), r.e2) << r.name;
        EXPECT_LT((vector(d->surf1(1)->point_normal(position(0, 0, 0))) - r.n1).len(), 1e-12) << r.name;
        // The exact points are the transformed ones: the offset surfaces went with the curve.
        for (int i = 0; i < 3; ++i)
            EXPECT_LT((d->eval_position(0.25 * (i + 1)) - before[i] * r.t).len(), 1e-10) << r.name;
    }
}

TEST_F(OffIntCurData, SplitAndAppend) {
    plane strip = unit_strip();
    plane other(position(0, 0, 0), unit_vector(0, 1, 0));
    held<off_int_cur> d(new off_int_cur(polyline(4), 1e-6, strip, other, 0.5, -0.25,
                                        pcurve_of({0.5, 0.5, 2.0, 0.5, 0.5}), nullptr));
    ASSERT_TRUE(d->range_over_surf1() == interval(0.0, 1.0));
    int_cur *pieces[2] = {nullptr, nullptr};
    d->split(2.5, d->eval_position(2.5, 1), pieces);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    off_int_cur *made = static_cast<off_int_cur *>(pieces[0] == d.d ? pieces[1] : pieces[0]);
    held<off_int_cur> other_piece(made);
    EXPECT_STREQ(made->type_name(), "offintcur");
    EXPECT_DOUBLE_EQ(made->offset1(), 0.5);
    EXPECT_DOUBLE_EQ(made->offset2(), -0.25);
    // The whole range, not trimmed to the piece; no pcurve on the second surface: infinite.
    EXPECT_TRUE(made->range_over_surf1() == interval(0.0, 1.0));
    EXPECT_TRUE(made->range_over_surf2().infinite());
    // Joined again: the ranges unite.
    held<off_int_cur> x(new off_int_cur(bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0), 1e-6,
                                        strip, other, 0.5, -0.25, nullptr, nullptr, NULL_REF, interval(0.0, 0.25),
                                        interval(0.5, 0.75)));
    held<off_int_cur> y(new off_int_cur(bs3_curve_make_line(position(1, 0, 0), position(2, 0, 0), 1.0, 2.0), 1e-6,
                                        strip, other, 0.5, -0.25, nullptr, nullptr, NULL_REF, interval(1.5, 2.0),
                                        interval(1.0, 1.25)));
    x->append(*y);
    EXPECT_TRUE(x->param_range() == interval(0.0, 2.0));
    EXPECT_TRUE(x->range_over_surf1() == interval(0.0, 2.0));
    EXPECT_TRUE(x->range_over_surf2() == interval(0.5, 1.25));
}

TEST_F(OffIntCurData, SavedForms) {
    sphere ball(position(0, 0, 0), 1.0);
    plane top(position(0, 0, 1), unit_vector(0, 0, 1));
    int const old_offset = OLD_OFFSET_CUR;
    struct row {
        int v;
        double fitol;
        char const *restored_as;
    } const rows[] = {{300, 1e-3, "offintcur"}, {107, 1e-3, "offintcur"}, {103, 1e-3, "offintcur"},
                      {102, 1e-3, "exactcur"},  {102, 0.0, "exactcur"}};
    for (row const &r : rows) {
        init_warnings();
        bs3_curve line = bs3_curve_make_line(position(0, 0, 1), position(2, 0, 1), 0.0, 1.0);
        held<off_int_cur> d(new off_int_cur(line, r.fitol, top, ball, 0.25, -0.5, line2(par_pos(0, 0), par_pos(2, 0)),
                                            nullptr, interval(0.1, 0.9)));
        std::string nl = saved_text(r.v, [] { write_newline(1); });
        bs3_curve cur = nullptr;
        {
            intcurve ic(d.d);
            cur = ic.cur();
        }
        std::string common = saved_text(r.v, [&] { bs3_curve_save(cur); });
        common += saved_text(r.v, [&] { write_real(r.v >= 103 ? r.fitol : 0.0); }) + nl;
        common += saved_text(r.v, [&] { save_surface(&top); }) + nl;
        common += saved_text(r.v, [&] { save_surface(&ball); }) + nl;
        common += saved_text(r.v, [&] { bs2_curve_save(d->pcur1(1)); }) + nl;
        common += saved_text(r.v, [&] { bs2_curve_save(nullptr); });
        std::string want;
        if (r.v >= 103) {
            want = common + nl;
            if (r.v >= 107)
                want += saved_text(r.v, [&] { write_interval(interval(0.1, 0.9)); });
            if (r.v >= 300) {
                discontinuity_info none;
                want += nl + saved_text(r.v, [&] { none.save(); });
            }
            want += saved_text(r.v, [&] {
                write_real(0.25);
                write_real(-0.5);
            });
            want = r.v >= 104 ? "{ offintcur " + want + "} " : "offintcur " + want;
        } else {
            want = common;
        }
        std::string text;
        int_cur *back = round_trip(
            r.v,
            [&] {
                if (r.v >= 103)
                    d->save();
                else
                    d->save_data();
            },
            text);
        EXPECT_EQ(text, want) << r.v;
        EXPECT_EQ(warnings_of(old_offset), r.v < 103 && r.fitol != 0.0 ? 1 : 0) << r.v;
        ASSERT_NE(back, nullptr) << r.v;
        EXPECT_STREQ(back->type_name(), r.restored_as) << r.v;
        if (r.v >= 103) {
            off_int_cur *o = static_cast<off_int_cur *>(back);
            EXPECT_TRUE(*o == *d) << r.v;
            EXPECT_DOUBLE_EQ(o->offset1(), 0.25);
            EXPECT_DOUBLE_EQ(o->offset2(), -0.5);
            // Ranges recomputed from the pcurves; below 107 the safe range too (the plane and
            // the sphere touch where the line starts).
            EXPECT_TRUE(o->range_over_surf1() == d->range_over_surf1()) << r.v;
            EXPECT_TRUE(o->range_over_surf2().infinite()) << r.v;
            if (r.v >= 107) {
                EXPECT_TRUE(o->safe_range_of() == interval(0.1, 0.9)) << r.v;
            } else {
                EXPECT_TRUE(o->safe_range_of().bounded_below() && !o->safe_range_of().bounded_above()) << r.v;
                EXPECT_NEAR(o->safe_range_of().start_pt(), resabs / 2.0, 1e-15) << r.v;
            }
        }
        back->remove_ref();
    }
}

TEST_F(OffIntCurData, DegenerateEvaluationsEndSoundly) {
    // The offset point where the plane across the approximation only touches the circle of the
    // offset surfaces: the two normals' cross product is across the approximation's tangent.
    plane flat(position(0, 0, 0), unit_vector(0, 0, 1));
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    sphere ball(position(0, 0, 0), 5.5);
    struct row {
        char const *name;
        surface const *s2;
        double e1, e2;
        position a, b, touch;
    } const rows[] = {
        {"two surfaces, X = 0", &cyl, 0.5, -0.5, position(0.5, 0, 0.5), position(2.5, 0, 0.5), position(1.5, 0, 0.5)},
        {"sphere, T.B' = 0", &ball, 3.0, -0.5, position(3, 0, 3), position(5, 0, 3), position(4, 0, 3)},
    };
    vector const unset(7, 7, 7);
    for (row const &r : rows) {
        held<off_int_cur> d(new off_int_cur(bs3_curve_make_line(r.a, r.b, 0.0, 1.0), 1e-6, flat, *r.s2, r.e1, r.e2,
                                            nullptr, nullptr, unbounded_interval()));
        position P;
        vector D[2] = {unset, unset};
        vector *slots[2] = {&D[0], &D[1]};
        int n = -1;
        EXPECT_EQ(trapped([&] { n = d->evaluate(0.5, P, slots, 2); }), 0) << r.name;
        EXPECT_EQ(n, 0) << r.name;
        EXPECT_LT((P - r.touch).len(), 1e-12) << r.name;
        EXPECT_EQ((D[0] - unset).len(), 0.0) << r.name;
    }
    // One surface, the approximation along its normal: the 2 x 2 system is singular.
    {
        plane side(position(0, 0, 0), unit_vector(0, 1, 0));
        held<off_int_cur> d(new off_int_cur(bs3_curve_make_line(position(0, 0, 0), position(0, 0, 1), 0.0, 1.0), 1e-6,
                                            flat, side, 0.5, 0.0, nullptr, line2(par_pos(0, 0), par_pos(0, 1)),
                                            unbounded_interval(), NULL_REF, interval()));
        position P;
        vector D[2] = {unset, unset};
        vector *slots[2] = {&D[0], &D[1]};
        int n = -1;
        EXPECT_EQ(trapped([&] { n = d->evaluate(0.5, P, slots, 2); }), 0);
        EXPECT_EQ(n, 0);
        EXPECT_LT((P - position(0, 0, 0.5)).len(), 1e-12);
        EXPECT_EQ((D[0] - unset).len(), 0.0);
    }
    // A surface whose normal cannot be formed from its derivatives: the two-surface, sphere and
    // one-surface paths raise the surface error (a temporary cache alive meanwhile is freed);
    // the feet answer the count reached.
    pinched_plane pinched(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere ball2(position(0, 0, 0), 2.0);
    struct raise_row {
        char const *name;
        surface const *s2;
        bool one_surface;
        int nd;
    } const raising[] = {
        {"two surfaces", &cyl, false, 2},
        {"sphere", &ball2, false, 1},
        {"one surface", &cyl, true, 1},
    };
    int const parallel = PARALLEL_SURF_DERIVS;
    for (raise_row const &r : raising) {
        held<off_int_cur> d(new off_int_cur(
            bs3_curve_make_ellipse(position(0, 0, 0.5), vector(0, 0, 1), vector(1.5, 0, 0), 1.0, 0.2, 2.8), 1e-6,
            pinched, *r.s2, 0.5, -0.5, nullptr, r.one_surface ? line2(par_pos(0, 0), par_pos(1, 0)) : nullptr,
            unbounded_interval(), NULL_REF, r.one_surface ? interval() : unbounded_interval()));
        position P;
        vector D[2];
        vector *slots[2] = {&D[0], &D[1]};
        EXPECT_EQ(trapped([&] { d->evaluate(1.0, P, slots, r.nd); }), parallel) << r.name;
    }
    held<off_int_cur> exact(new off_int_cur(
        bs3_curve_make_ellipse(position(0, 0, 0.5), vector(0, 0, 1), vector(1.5, 0, 0), 1.0, 0.2, 2.8), 0.0, pinched,
        cyl, 0.5, -0.5, nullptr, nullptr));
    position P, F1, F2;
    vector D[3], D1[2], D2[2];
    int n = -1;
    EXPECT_EQ(trapped([&] { n = exact->evaluate_surfs(1.0, P, D, 3, evaluate_curve_unknown, F1, D1, F2, D2); }), 0);
    EXPECT_EQ(n, 1);
    vector B1 = exact->eval_deriv(1.0, 1);
    EXPECT_LT((D[0] - B1).len(), 1e-12);
}

TEST_F(OffIntCurData, TangentAndCurvatureFallbacks) {
    plane a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane b(position(0, 0, 0), unit_vector(0, 1, 0));
    // Two offset planes: the line y = 0.3, z = 0.5, without curvature.
    held<off_int_cur> lines(new off_int_cur(bs3_curve_make_line(position(0, 0.3, 0.5), position(2, 0.3, 0.5), 0.0, 1.0),
                                            1e-6, a, b, 0.5, 0.3, nullptr, nullptr));
    position on(0.7, 0.3, 0.5);
    EXPECT_LT((lines->point_curvature(on)).len(), 1e-15);
    EXPECT_LT((vector(lines->point_direction(on)) - vector(-1, 0, 0)).len(), 1e-12);
    // Offset surfaces tangent along the curve (both the plane z = 0.5): no exact derivative,
    // so the approximation's direction and its (zero) curvature.
    plane high(position(0, 0, 1), unit_vector(0, 0, 1));
    held<off_int_cur> touching(new off_int_cur(
        bs3_curve_make_line(position(0, 0, 0.5), position(2, 0, 0.5), 0.0, 1.0), 1e-6, a, high, 0.5, -0.5, nullptr,
        nullptr));
    position mid(1.0, 0, 0.5);
    EXPECT_LT((vector(touching->point_direction(mid, parameter(0.5))) - vector(1, 0, 0)).len(), 1e-12);
    EXPECT_LT(touching->point_curvature(mid, parameter(0.5)).len(), 1e-12);
    // A fit tolerance of 0 and a point off the normal lines answer from the curve.
    struct row {
        char const *name;
        double fitol;
        position P;
    } const rows[] = {{"fit tolerance 0", 0.0, on}, {"off the first normal line", 1e-6, position(0.7, 0.5, 0.9)}};
    bs3_curve arc = bs3_curve_make_ellipse(position(0, 0, 0.5), vector(0, 0, 1), vector(1.5, 0, 0), 1.0, 0.2, 2.8);
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    for (row const &r : rows) {
        held<off_int_cur> d(new off_int_cur(bs3_curve_copy(arc), r.fitol, a, cyl, 0.5, -0.5, nullptr, nullptr));
        position Q = d->eval_position(1.0, 1);
        position at = r.fitol == 0.0 ? Q : Q + vector(0, 0, 0.2);
        // The arc's own tangent and curvature 1/1.5 towards the axis.
        vector radial = normalise(vector(Q.x(), Q.y(), 0.0));
        vector tangent(-radial.y(), radial.x(), 0.0);
        EXPECT_LT((vector(d->point_direction(at, parameter(1.0))) - tangent).len(), 1e-8) << r.name;
        EXPECT_LT((d->point_curvature(at, parameter(1.0)) + (1.0 / 1.5) * radial).len(), 1e-6) << r.name;
    }
    bs3_curve_delete(arc);
    // The cylinder of radius 2 offset by -2 collapses onto its axis: the curvature comes from
    // the approximation (a line: none) instead of a division by zero.
    position axis(0, 0, 0.5);
    unit_vector n1 = cyl.point_normal(axis);
    unit_vector n2 = normalise(vector(n1) * vector(0, 0, 1));
    plane through(position(0, 0, 0), n2);
    held<off_int_cur> collapse(new off_int_cur(bs3_curve_make_line(position(0, 0, 0), position(0, 0, 1), 0.0, 1.0),
                                               1e-6, cyl, through, -2.0, 0.0, nullptr, nullptr));
    vector K(1, 1, 1);
    EXPECT_EQ(trapped([&] { K = collapse->point_curvature(axis, parameter(0.5)); }), 0);
    EXPECT_LT(K.len(), 1e-12);
}
