#pragma once
// Geometry with closed forms for the extension tests, and definitions of a chosen key.

#include <math.h>

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

// The biquadratic patch (u, v, u² + v²) over [0, 1]²: a polynomial that its own end spans
// continue exactly.
inline position paraboloid_point(double u, double v) { return position(u, v, u * u + v * v); }

inline bs3_surface paraboloid_bs3() {
    position pts[9];
    double const a[3] = {0.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i * 3 + j] = position(0.5 * i, 0.5 * j, a[i] + a[j]);
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    return bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, pts, nullptr, 1e-9, 6, knots, 6, knots, 1e-10);
}

// A quarter of the unit cylinder about z, rational in u (the arc from x to y), linear in v
// (z from 0 to 1).
inline bs3_surface quarter_cylinder_bs3() {
    double const w = sqrt(0.5);
    position pts[6] = {position(1, 0, 0), position(1, 0, 1), position(1, 1, 0),
                       position(1, 1, 1), position(0, 1, 0), position(0, 1, 1)};
    double const weights[6] = {1, 1, w, w, 1, 1};
    double const ku[6] = {0, 0, 0, 1, 1, 1};
    double const kv[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(2, 1, 0, 0, 3, 1, 0, 0, 0, 2, pts, weights, 1e-9, 6, ku, 4, kv, 1e-10);
}

// A definition that answers a chosen key and nothing else; it is never evaluated.
class keyed_spl_sur : public spl_sur {
    int key;

public:
    explicit keyed_spl_sur(int k) : key(k) {}
    int type() const override { return key; }
    char const *type_name() const override { return "keyed"; }
    subtrans_object *copy() const override { return new keyed_spl_sur(key); }
    void save_data() const override {}
    void debug(char const *, int, FILE *) const override {}
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    par_pos param(position const &, par_pos const & = NULL_REF) const override { return par_pos(0, 0); }
    int evaluate(par_pos const &, position &P, vector ** = nullptr, int = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        P = position(0, 0, 0);
        return 0;
    }
};

class keyed_int_cur : public int_cur {
    int key;

public:
    explicit keyed_int_cur(int k) : key(k) {}
    keyed_int_cur(int k, bs3_curve c) : int_cur(c, 0.0, NULL_REF, NULL_REF, nullptr, nullptr), key(k) {}
    int type() const override { return key; }
    char const *type_name() const override { return "keyed"; }
    subtrans_object *copy() const override { return new keyed_int_cur(key); }
    void debug(char const *, int, FILE *) const override {}
    void split(double, position const &, int_cur **const pieces) override { pieces[0] = pieces[1] = nullptr; }
};

// A definition held by a use: it deletes itself with its last holder.
template <class T>
struct held {
    T *p;
    explicit held(T *q) : p(q) { p->add_ref(); }
    ~held() { p->remove_ref(); }
    held(held const &) = delete;
    held &operator=(held const &) = delete;
    T *operator->() const { return p; }
    T &operator*() const { return *p; }
};

// The plane z = 0 over [0, 1]² as a definition of a kind of its own (a fresh id, so no
// extender): a base surface that cannot grow.
inline bs3_surface unit_square_bs3() {
    position pts[4] = {position(0, 0, 0), position(0, 1, 0), position(1, 0, 0), position(1, 1, 0)};
    double const knots[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, knots, 4, knots, 1e-10);
}

class fixed_patch_spl_sur : public spl_sur {
public:
    fixed_patch_spl_sur() : spl_sur(unit_square_bs3(), 0.0) {}
    fixed_patch_spl_sur(fixed_patch_spl_sur const &other) : spl_sur(other) {}
    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "fixed_patch"; }
    subtrans_object *copy() const override { return new fixed_patch_spl_sur(*this); }
    void save_data() const override {}
    void debug(char const *, int, FILE *) const override {}
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    par_pos param(position const &P, par_pos const & = NULL_REF) const override { return par_pos(P.x(), P.y()); }
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        if (!is_null_ref(P))
            P = position(uv.u, uv.v, 0);
        int const levels = nd < 0 ? 0 : nd > 3 ? 3 : nd;
        for (int k = 0; derivs != nullptr && k < levels; ++k) {
            if (derivs[k] == nullptr)
                continue;
            for (int j = 0; j <= k + 1; ++j)
                derivs[k][j] = vector(0, 0, 0);
            if (k == 0) {
                derivs[0][0] = vector(1, 0, 0);
                derivs[0][1] = vector(0, 1, 0);
            }
        }
        return levels;
    }
};
