// The law surface against closed forms (a plane and a torus), against its own approximation
// (fit, tolerance estimate), through the refinement of its grid, and through its saved forms.

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/derived/law_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/derived/derived_test_support.h"
#include "tests/kernel/kernutil/law/solver_test_laws.h"

using namespace derived_test;

namespace {

double const FULL_TURN = 6.2831853071796;
char const *const torus_text = "VEC((3+COS(Y))*COS(X),(3+COS(Y))*SIN(X),SIN(Y))";

class LawSurface : public DerivedTest {};

// A law surface held by one use, released at the end of the scope.
struct held_sur {
    law_spl_sur *s;
    held_sur(char const *text, interval const &u, interval const &v) {
        law_use l(parse(text));
        s = new law_spl_sur(l.get(), u, v);
        s->add_ref();
    }
    explicit held_sur(law_spl_sur *x) : s(x) { s->add_ref(); }
    ~held_sur() { s->remove_ref(); }
    held_sur(held_sur const &) = delete;
    held_sur &operator=(held_sur const &) = delete;
    law_spl_sur *operator->() const { return s; }
    law_spl_sur &operator*() const { return *s; }
};

struct torus_form {
    position P(double u, double v) const { return position((3 + cos(v)) * cos(u), (3 + cos(v)) * sin(u), sin(v)); }
    vector Su(double u, double v) const { return vector(-(3 + cos(v)) * sin(u), (3 + cos(v)) * cos(u), 0); }
    vector Sv(double u, double v) const { return vector(-sin(v) * cos(u), -sin(v) * sin(u), cos(v)); }
    vector Suu(double u, double v) const { return vector(-(3 + cos(v)) * cos(u), -(3 + cos(v)) * sin(u), 0); }
    vector Suv(double u, double v) const { return vector(sin(v) * sin(u), -sin(v) * cos(u), 0); }
    vector Svv(double u, double v) const { return vector(-cos(v) * cos(u), -cos(v) * sin(u), -sin(v)); }
};

interval const unit(0.0, 1.0);
interval const turn(0.0, FULL_TURN);

struct capture : output_callback {
    std::string *text;
    explicit capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

}  // namespace

TEST_F(LawSurface, PlaneKeepsTheCoarseGridAndIsExact) {
    held_sur s("VEC(X,Y,0)", unit, unit);
    for (int in_u : {0, 1}) {
        std::vector<double> p = law_approx_params(*s, in_u, resfit);
        ASSERT_EQ(p.size(), 8u) << in_u;
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(p[k], k / 7.0, 1e-15);
    }
    EXPECT_EQ(bs3_surface_nspans_u(s->sur()), 7);
    EXPECT_EQ(bs3_surface_nspans_v(s->sur()), 7);
    EXPECT_EQ(s->fitol(), resfit);
    bs3_surface a = s->sur();
    EXPECT_LT(surface_tolerance(*s, a), 1e-9);
}

TEST_F(LawSurface, RefinementAddsThirdsAndHalvesInOrder) {
    // Linear in u, a fast wave in v: every coarse v interval misses.
    held_sur s("VEC(X,Y,0.05*SIN(40*Y))", unit, unit);
    EXPECT_EQ(law_approx_params(*s, 1, resfit).size(), 8u);
    std::vector<double> p = law_approx_params(*s, 0, resfit);
    EXPECT_LE(p.size(), 29u);
    for (size_t k = 1; k < p.size(); ++k)
        EXPECT_LT(p[k - 1], p[k]);
    // The coarse parameters are all there; where an interval got all three, they are the
    // third, the half and two thirds.
    int full = 0;
    for (int k = 0; k < 7; ++k) {
        double a = k / 7.0, b = (k + 1) / 7.0;
        size_t at = 0;
        while (at < p.size() && fabs(p[at] - a) > 1e-12)
            ++at;
        ASSERT_LT(at, p.size()) << k;
        if (at + 4 < p.size() && fabs(p[at + 4] - b) < 1e-12) {
            ++full;
            EXPECT_NEAR(p[at + 1], (2 * a + b) / 3, 1e-12);
            EXPECT_NEAR(p[at + 2], (a + b) / 2, 1e-12);
            EXPECT_NEAR(p[at + 3], (a + 2 * b) / 3, 1e-12);
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_EQ(bs3_surface_nspans_v(s->sur()), (int)p.size() - 1);
}

TEST_F(LawSurface, TorusDerivativesInClosedForm) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    for (double u : {0.0, 1.3, 4.0})
        for (double v : {0.2, 2.9, 5.1}) {
            position P;
            vector f[2], g[3];
            s->eval(par_pos(u, v), P, f, g);
            expect_near(P, T.P(u, v), 1e-12);
            expect_near(f[0], T.Su(u, v), 1e-12);
            expect_near(f[1], T.Sv(u, v), 1e-12);
            expect_near(g[0], T.Suu(u, v), 1e-12);
            expect_near(g[1], T.Suv(u, v), 1e-12);
            expect_near(g[2], T.Svv(u, v), 1e-12);
        }
}

TEST_F(LawSurface, SecondDerivativesAloneFillOnlyThem) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    vector g[3];
    position P(7, 7, 7);
    s->eval(par_pos(1.0, 2.0), NULL_REF, nullptr, g);
    expect_near(g[1], T.Suv(1.0, 2.0), 1e-12);
    expect_near(g[2], T.Svv(1.0, 2.0), 1e-12);
    int const laws = law::how_many_laws;
    s->eval(par_pos(1.5, 2.5), P, nullptr, g);
    EXPECT_EQ(law::how_many_laws, laws) << "derivative laws kept";
    expect_near(g[0], T.Suu(1.5, 2.5), 1e-12);
}

TEST_F(LawSurface, TorusApproximationWithinItsTolerance) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    EXPECT_EQ(s->fitol(), resfit);
    EXPECT_TRUE(s->param_range_u() == turn);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            double u = FULL_TURN * (i + 0.37) / 10, v = FULL_TURN * (j + 0.61) / 10;
            position A = bs3_surface_position(par_pos(u, v), s->sur());
            EXPECT_LE((A - T.P(u, v)).len(), s->fitol()) << u << " " << v;
        }
    // The estimate bounds the distance at every one of its own samples.
    bs3_surface a = s->sur();
    double est = surface_tolerance(*s, a);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            double u = FULL_TURN * i / 19, v = FULL_TURN * j / 19;
            position foot;
            par_pos got;
            bs3_surface_perp(T.P(u, v), a, foot, NULL_REF, par_pos(u, v), got);
            EXPECT_GE(est + 1e-15, (foot - T.P(u, v)).len()) << u << " " << v;
        }
    EXPECT_LT(est, 10 * resfit);
}

TEST_F(LawSurface, ParamGivesClosedFormParameters) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    struct row {
        double u, v, off;  // off: distance along the outward normal
    } const rows[] = {{1.0, 1.0, 0.0}, {2.2, 4.0, 0.0}, {5.0, 0.5, 0.3}, {0.7, 3.0, -0.2}};
    for (row const &r : rows) {
        vector n = normalise(T.Su(r.u, r.v) * T.Sv(r.u, r.v));
        position P = T.P(r.u, r.v) + r.off * n;
        par_pos uv = s->param(P, par_pos(r.u + 0.05, r.v - 0.05));
        EXPECT_NEAR(uv.u, r.u, 1e-6) << r.u;
        EXPECT_NEAR(uv.v, r.v, 1e-6) << r.v;
    }
}

TEST_F(LawSurface, PerpWithBadGuessRetries) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    position P = T.P(1.0, 0.5);
    position foot;
    unit_vector N;
    par_pos uv;
    // A guess on the far side of the tube.
    s->point_perp(P, foot, N, NULL_REF, par_pos(1.0 + PI, 0.5 + PI), uv);
    expect_near(foot, P, 1e-6);
    EXPECT_NEAR(uv.u, 1.0, 1e-5);
    EXPECT_NEAR(uv.v, 0.5, 1e-5);
}

TEST_F(LawSurface, FarPointPrintsAndStillAnswers) {
    held_sur s("VEC(X,Y,0)", unit, unit);
    std::string printed;
    capture *cb = new capture(&printed);
    add_obri_output_cb(cb);
    par_pos uv = s->param(position(0.25, 0.5, 3.0));
    remove_obri_output_cb(cb);
    EXPECT_NEAR(uv.u, 0.25, 1e-6);
    EXPECT_NEAR(uv.v, 0.5, 1e-6);
    EXPECT_NE(printed.find("error in param\n"), std::string::npos) << "[" << printed << "]";
    EXPECT_NE(printed.find("perp  "), std::string::npos);
    EXPECT_NE(printed.find("given 0.250000 0.500000 3.000000\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("uv    "), std::string::npos);
}

TEST_F(LawSurface, CopyEqualsButEqualLawDoesNot) {
    held_sur a("VEC(X,Y,X*Y)", unit, unit);
    held_sur b("VEC(X,Y,X*Y)", unit, unit);
    held_sur c(static_cast<law_spl_sur *>(a->copy()));
    EXPECT_TRUE(*c == *a);
    EXPECT_EQ(c->law_of(), a->law_of());
    EXPECT_FALSE(*b == *a);
}

TEST_F(LawSurface, RotationGoesThroughTheLaw) {
    held_sur s(torus_text, turn, turn);
    torus_form T;
    transf r = rotate_transf(0.7, vector(1, 0, 0));
    *s *= r;
    for (double u : {0.3, 2.0})
        expect_near(s->eval_position(par_pos(u, 1.0)), T.P(u, 1.0) * r, 1e-12);
}

TEST_F(LawSurface, ShiftKeepsThePoints) {
    held_sur s("VEC(X,Y,X*X+Y)", unit, unit);
    position before = s->eval_position(par_pos(0.3, 0.6));
    s->shift_u(2.0);
    s->shift_v(-1.0);
    EXPECT_TRUE(s->u_range() == interval(2.0, 3.0));
    expect_near(s->eval_position(par_pos(2.3, -0.4)), before, 1e-12);
    position A = bs3_surface_position(par_pos(2.3, -0.4), s->sur());
    EXPECT_LE((A - before).len(), s->fitol());
}

TEST_F(LawSurface, SplitSharesTheLawAndDeclinedSplitMakesNothing) {
    held_sur s("VEC(X,Y,X*X+Y)", unit, unit);
    spl_sur *pieces[2] = {nullptr, nullptr};
    s->split_u(0.0, pieces);
    EXPECT_TRUE(pieces[0] == nullptr || pieces[1] == nullptr);
    EXPECT_TRUE(pieces[0] == s.s || pieces[1] == s.s);
    EXPECT_TRUE(s->u_range() == unit);
    s->split_u(0.4, pieces);
    ASSERT_TRUE(pieces[0] && pieces[1]);
    spl_sur *made = pieces[0] == s.s ? pieces[1] : pieces[0];
    held_sur other(static_cast<law_spl_sur *>(made));
    law_spl_sur *lo = static_cast<law_spl_sur *>(pieces[0]), *hi = static_cast<law_spl_sur *>(pieces[1]);
    EXPECT_TRUE(lo->u_range() == interval(0.0, 0.4));
    EXPECT_TRUE(hi->u_range() == interval(0.4, 1.0));
    EXPECT_TRUE(hi->v_range() == unit);
    EXPECT_EQ(lo->law_of(), hi->law_of());
    position A = bs3_surface_position(par_pos(0.7, 0.5), hi->sur());
    EXPECT_LE((A - position(0.7, 0.5, 0.99)).len(), 10 * resfit);
}

TEST_F(LawSurface, ParallelDerivativesGiveNoParameterDirection) {
    held_sur s("VEC(X+Y,X+Y,0)", unit, unit);
    par_vec d = s->param_unitvec(unit_vector(1, 0, 0), par_pos(0.5, 0.5));
    EXPECT_EQ(d.u, 0.0);
    EXPECT_EQ(d.v, 0.0);
    held_sur p("VEC(2*X,3*Y,0)", unit, unit);
    par_vec e = p->param_unitvec(unit_vector(0.6, 0.8, 0), par_pos(0.5, 0.5));
    EXPECT_NEAR(e.u, 0.3, 1e-12);
    EXPECT_NEAR(e.v, 0.8 / 3, 1e-12);
}

TEST(HermiteRange, AgainstSampling) {
    struct row {
        double p0, d0, p1, d1;
    } const rows[] = {
        {0, 1, 1, 1},     // a line: c3 and c2 are 0
        {0, 1, 0, -1},    // a parabola: c3 is 0, top at 1/2
        {0, 2, 0, 2},     // a cubic with both extremes inside
        {1, 0, 1, 0},     // constant
        {0, -3, 1, -3},   // a cubic dipping below then rising above
        {2, 0.5, -1, 0.5},
    };
    for (row const &r : rows) {
        double lo, hi;
        hermite_cubic_range(r.p0, r.d0, r.p1, r.d1, lo, hi);
        double c2 = 3 * (r.p1 - r.p0) - 2 * r.d0 - r.d1, c3 = 2 * (r.p0 - r.p1) + r.d0 + r.d1;
        double slo = 1e300, shi = -1e300;
        for (int k = 0; k <= 100000; ++k) {
            double t = k / 100000.0;
            double h = r.p0 + r.d0 * t + c2 * t * t + c3 * t * t * t;
            slo = h < slo ? h : slo;
            shi = h > shi ? h : shi;
        }
        EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi));
        EXPECT_NEAR(lo, slo, 1e-8) << r.p0 << " " << r.d0 << " " << r.p1 << " " << r.d1;
        EXPECT_NEAR(hi, shi, 1e-8) << r.p0 << " " << r.d0 << " " << r.p1 << " " << r.d1;
    }
}

// ---- saved forms

namespace {

std::string save_with(int v, bool data_only, spl_sur const &s, int *err) {
    text_file f;
    set_versions(v);
    *err = trapped([&] {
        init_subtype_io_table();
        if (data_only)
            s.save_data();
        else
            s.save();
    });
    empty_subtype_io_table();
    return f.bytes();
}

spl_sur *read_back(std::string const &text, int v, int *err) {
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    subtype_object *volatile got = nullptr;
    {
        QtxFile file(fp);
        set_savres_file(&file);
        set_versions(v);
        *err = trapped([&] {
            init_subtype_io_table();
            got = dispatch_restore_subtype("sur", nullptr, 0);
            if (got)
                got->add_ref();
        });
        empty_subtype_io_table();
        set_savres_file(nullptr);
    }
    fclose(fp);
    return static_cast<spl_sur *>((subtype_object *)got);
}

}  // namespace

TEST_F(LawSurface, VersionsThatCannotHoldTheLawRefuse) {
    held_sur s("VEC(X,Y,X*Y)", unit, unit);
    int const no_save = error_number("kernel/kernutil/law", "LAW_NO_SAVE");
    for (int v : {300, 250, 202}) {
        int err = 0;
        save_with(v, false, *s, &err);
        EXPECT_EQ(err, no_save) << v;
    }
}

TEST_F(LawSurface, OldVersionsGetTheApproximation) {
    held_sur s("VEC(X,Y,X*Y)", unit, unit);
    int err = 0;
    std::string text = save_with(150, false, *s, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(text.rfind("{ exactsur ", 0), 0u) << text.substr(0, 30);
    spl_sur *back = read_back(text, 150, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->type_name(), "exactsur");
    EXPECT_TRUE(bs3_surface_same(back->sur(), s->sur(), 0.0));
    back->remove_ref();
    // The bare data of the oldest files: the spline data alone, with a warning.
    init_warnings();
    std::string bare = save_with(102, true, *s, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(bare, saved_text(102, [&] { s->spl_sur::save_data(); }));
    EXPECT_EQ(warnings_of(error_number("kernel/kernutil/law", "LAW_SAVE_APPROX")), 1);
}

TEST_F(LawSurface, FullFormAbove301ReadsBack) {
    held_sur s("VEC(X,Y,X*Y)", interval(0, 2), interval(-1, 1));
    int err = 0;
    std::string text = save_with(302, false, *s, &err);
    ASSERT_EQ(err, 0);
    std::string body = saved_text(302, [&] {
        write_real(0.0);
        write_real(2.0);
        write_real(-1.0);
        write_real(1.0);
        write_newline(1);
    });
    body += saved_text(302, [&] { s->law_of()->save(); });
    body += saved_text(302, [&] { s->spl_sur::save_data(); });
    EXPECT_EQ(text, "{ lawsur " + body + "} ");
    spl_sur *back = read_back(text, 302, &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(back, nullptr);
    law_spl_sur *l = dynamic_cast<law_spl_sur *>(back);
    ASSERT_NE(l, nullptr);
    char *a = l->law_of()->string(1);
    char *b = s->law_of()->string(1);
    EXPECT_STREQ(a, b);
    delete[] a;
    delete[] b;
    EXPECT_TRUE(l->u_range() == interval(0, 2));
    EXPECT_TRUE(l->v_range() == interval(-1, 1));
    expect_near(l->eval_position(par_pos(1.5, 0.5)), position(1.5, 0.5, 0.75), 1e-12);
    back->remove_ref();
}

TEST_F(LawSurface, RegisteredUnderItsName) {
    EXPECT_NE(search_subtype_table("lawsur"), nullptr);
    EXPECT_NE(search_subtype_table("lawintcur"), nullptr);
    EXPECT_NE(search_subtype_table("offsetintcur"), nullptr);
    EXPECT_EQ(law_spl_sur::id(), law_spl_sur::id());
    EXPECT_NE(law_spl_sur::id(), 0);
}

// The extender of crossings grows a law surface: a caller of the same name, local to the test.
class law_spl_sur_extender {
public:
    static void widen(law_spl_sur &s, interval const &u, interval const &v) {
        s.u_range_ = u;
        s.v_range_ = v;
        double fit = 0.0;
        s.set_sur(make_law_approx(s, fit));
        s.set_fitol(fit);
        bs3_surface_reparam_u(u.start_pt(), u.end_pt(), s.sur());
        bs3_surface_reparam_v(v.start_pt(), v.end_pt(), s.sur());
    }
};

TEST_F(LawSurface, ExtenderWidensTheRanges) {
    held_sur s("VEC(X,Y,X*Y)", unit, unit);
    law_spl_sur_extender::widen(*s, interval(-1, 2), interval(0, 3));
    EXPECT_TRUE(s->u_range() == interval(-1, 2));
    EXPECT_TRUE(s->param_range_u() == interval(-1, 2));
    EXPECT_TRUE(s->param_range_v() == interval(0, 3));
    position A = bs3_surface_position(par_pos(-0.5, 2.5), s->sur());
    EXPECT_LE((A - position(-0.5, 2.5, -1.25)).len(), s->fitol());
}

TEST_F(LawSurface, ConstructorThatRaisesGivesTheLawBack) {
    law_use inner(parse("VEC(X,Y,0)"));
    // Raises on its first evaluation; it has no derivative either.
    law_use bad(new law_test::raising_law(inner.get(), 0));
    int const uses = bad->use_count();
    law_spl_sur *volatile made = nullptr;
    int err = trapped([&] { made = new law_spl_sur(bad.get(), unit, unit); });
    EXPECT_NE(err, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(bad->use_count(), uses);
}

TEST_F(LawSurface, InsideASplineAt102ReadsBackExact) {
    law_use l(parse("VEC(X,Y,X*Y)"));
    spline s(new law_spl_sur(l.get(), unit, unit));
    std::string text;
    {
        text_file f;
        set_versions(102);
        init_warnings();
        ASSERT_EQ(trapped([&] { s.save_data(); }), 0);
        EXPECT_EQ(warnings_of(error_number("kernel/kernutil/law", "LAW_SAVE_APPROX")), 1);
        text = f.bytes();
    }
    FILE *fp = tmpfile();
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    {
        QtxFile file(fp);
        set_savres_file(&file);
        set_versions(102);
        spline back;
        ASSERT_EQ(trapped([&] { back.restore_data(); }), 0);
        set_savres_file(nullptr);
        ASSERT_NE(back.get_spl_sur(), nullptr);
        EXPECT_STREQ(back.get_spl_sur()->type_name(), "exactsur");
        EXPECT_TRUE(bs3_surface_same(back.sur(), s.sur(), 0.0));
    }
    fclose(fp);
}
