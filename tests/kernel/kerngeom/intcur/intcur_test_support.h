#pragma once
// Support for the tests of the procedural curve base: two definitions of the tests' own,
// registered under test names, over which every base operation is tried.
//   test_helix_cur: P(t) = (R cos t, R sin t, c t), with a B-spline fitted to it within a
//                   non-zero tolerance; exact evaluation in closed form.
//   test_bs_cur:    a B-spline curve that is its own exact shape (fit tolerance 0).

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

namespace intcur_test {

using namespace curve_test;

// Definitions and evaluation caches alive, to check that every one is freed.
extern int defs_alive;
extern int caches_alive;

struct counted_cache : curve_evaldata {
    counted_cache() { ++caches_alive; }
    ~counted_cache() override { --caches_alive; }
};

// The helix in closed form.
struct helix_form {
    double R, c;
    position point(double t) const { return position(R * cos(t), R * sin(t), c * t); }
    vector d1(double t) const { return vector(-R * sin(t), R * cos(t), c); }
    vector d2(double t) const { return vector(-R * cos(t), -R * sin(t), 0.0); }
};

class helix_fit_source : public bs3_curve_evaluator {
    helix_form h_;

public:
    explicit helix_fit_source(helix_form h) : h_(h) {}
    void eval(double t, position &P, vector &D1, vector *D2) const override {
        P = h_.point(t);
        D1 = h_.d1(t);
        if (D2)
            *D2 = h_.d2(t);
    }
};

class test_helix_cur : public int_cur {
public:
    helix_form h;
    // The first derivative handed out is this many times the true one: above 1, Newton steps
    // shrink and cannot converge in 20 steps.
    double speed = 1.0;

    test_helix_cur() : h{1.0, 0.0} { ++defs_alive; }
    // Fitted over [t0, t1] within tol; the fit tolerance is what the fit achieved.
    test_helix_cur(double R, double c, double t0, double t1, double tol, interval const &safe = NULL_REF,
                   discontinuity_info const &disc = NULL_REF, surface const &s1 = NULL_REF,
                   bs2_curve p1 = nullptr)
        : int_cur(nullptr, 0.0, s1, NULL_REF, p1, nullptr, safe, disc), h{R, c} {
        ++defs_alive;
        double achieved = 0.0;
        cur_data = bs3_curve_make_cur(helix_fit_source(h), t0, t1, tol, achieved);
        fitol_data = achieved > 0.0 ? achieved : tol;
    }
    test_helix_cur(test_helix_cur const &o) : int_cur(o), h(o.h), speed(o.speed) { ++defs_alive; }
    ~test_helix_cur() override { --defs_alive; }

    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testhelixcur"; }
    subtrans_object *copy() const override { return new test_helix_cur(*this); }
    void debug(char const *leader, int brief, FILE *fp) const override { debug_data(leader, brief, fp); }
    void split(double t, position const &pos, int_cur **const pieces) override {
        test_helix_cur *made = new test_helix_cur;
        made->h = h;
        made->speed = speed;
        if (!split_int_cur(t, pos, made, pieces))
            delete made;
    }
    void save_data() const override {
        int_cur::save_data();
        write_real(h.R);
        write_real(h.c);
    }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side = evaluate_curve_unknown) const override {
        if (!is_null_ref(P))
            P = h.point(t);
        if (nd > 0 && derivs && derivs[0])
            *derivs[0] = speed * h.d1(t);
        if (nd > 1 && derivs && derivs[1])
            *derivs[1] = speed * speed * h.d2(t);
        return nd < 2 ? (nd < 0 ? 0 : nd) : 2;
    }
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override {
        if (data)
            data->valid = 1;
        return evaluate(t, P, derivs, nd, side);
    }
    curve_evaldata *make_evaldata() const override { return new counted_cache; }

    // The protected frame, for the tests.
    using int_cur::cur;
    using int_cur::debug_data;
    using int_cur::fitol;
    using int_cur::set_cur;
    using int_cur::limit_param;
    using int_cur::save_as_approx;
    bs2_curve pcurve1() const { return pcur1_data; }
    void set_fitol(double f) { fitol_data = f; }
    // Marks the approximation periodic (its ends meet, as over a whole turn of a circle).
    void make_periodic() {
        bs3_curve_set_periodic(cur_data);
        disc_info.set_periodic(bs3_curve_period(cur_data));
    }
    static subtype_object *restore() {
        test_helix_cur *volatile made = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            made = new test_helix_cur;
            made->restore_data();
            made->h.R = read_real();
            made->h.c = read_real();
        EXCEPTION_CATCH(false)
            delete made;
            made = nullptr;
        EXCEPTION_END
        return made;
    }
};

class test_bs_cur : public int_cur {
public:
    int as_approx = 0;  // saved as its approximation

    test_bs_cur() { ++defs_alive; }
    explicit test_bs_cur(bs3_curve c, interval const &safe = NULL_REF) : int_cur(c, 0.0, NULL_REF, NULL_REF, nullptr, nullptr, safe) {
        ++defs_alive;
    }
    test_bs_cur(test_bs_cur const &o) : int_cur(o), as_approx(o.as_approx) { ++defs_alive; }
    ~test_bs_cur() override { --defs_alive; }

    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testbscur"; }
    subtrans_object *copy() const override { return new test_bs_cur(*this); }
    void debug(char const *leader, int brief, FILE *fp) const override { debug_data(leader, brief, fp); }
    void split(double t, position const &pos, int_cur **const pieces) override {
        test_bs_cur *made = new test_bs_cur;
        if (!split_int_cur(t, pos, made, pieces))
            delete made;
    }
    void save() const override {
        if (as_approx)
            save_as_approx();
        else
            int_cur::save();
    }
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override {
        vector d1, d2;
        vector *slots[2] = {&d1, &d2};
        int n = nd < 2 ? (nd < 0 ? 0 : nd) : 2;
        position Q;
        // The side matters at a knot where the derivatives jump.
        bs3_curve_evaluate(t, cur_data, Q, slots, n,
                           side == evaluate_curve_below ? -1 : side == evaluate_curve_above ? 1 : 0);
        if (!is_null_ref(P))
            P = Q;
        for (int i = 0; i < n; ++i)
            if (derivs && derivs[i])
                *derivs[i] = *slots[i];
        return n;
    }
    using int_cur::cur;
    using int_cur::limit_param;
    static subtype_object *restore() {
        test_bs_cur *volatile made = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            made = new test_bs_cur;
            made->restore_data();
        EXCEPTION_CATCH(false)
            delete made;
            made = nullptr;
        EXCEPTION_END
        return made;
    }
};

// A definition used by the tests and released through its use count.
template <class D>
struct held {
    D *d;
    explicit held(D *x) : d(x) { d->add_ref(); }
    ~held() { d->remove_ref(); }
    held(held const &) = delete;
    held &operator=(held const &) = delete;
    D *operator->() const { return d; }
    D &operator*() const { return *d; }
};

// The circle of radius 2 about z as a periodic B-spline over [0, 2 PI].
inline bs3_curve periodic_circle() {
    bs3_curve c = bs3_curve_make_ellipse(position(0.0, 0.0, 0.0), vector(0.0, 0.0, 1.0), vector(2.0, 0.0, 0.0), 1.0,
                                         0.0, 2.0 * PI);
    bs3_curve_set_periodic(c);
    return c;
}

// What the active text stream gets from f, at a save version.
template <class F>
std::string saved_text(int version, F f) {
    set_versions(version);
    text_file file;
    init_subtype_io_table();
    f();
    empty_subtype_io_table();
    return file.bytes();
}

class IntcurTest : public CurveTest {
protected:
    void TearDown() override {
        EXPECT_EQ(caches_alive, 0) << "evaluation cache left";
        EXPECT_EQ(defs_alive, 0) << "definition left";
        CurveTest::TearDown();
    }
};

}  // namespace intcur_test
