#pragma once
// BDY_GEOM: the geometry of one side of an n-sided vertex blend. A side is a curve whose
// parameter l runs from 0 at its first corner to 1 at its second, with the normal of the surface
// the blend meets along it. The base keeps what every kind shares: the construction parameters,
// the corner data that the blend's set-up works out from the neighbouring sides, the
// cross-boundary field of a cross-curve side and two evaluation caches, one at the side's s
// (measured from the first corner) and one at its t (measured back from the second corner,
// l = 1 - t). When the blend only sets s, the two caches are one object and t reads 1 - s.
//
// The kinds: BDY_GEOM_PCURVE (on a support surface), BDY_GEOM_PLANE (constant normal),
// BDY_GEOM_CIRCLE (a circular arc, four ways of carrying a cross vector along it) and
// BDY_GEOM_DEG (collapsed to a point, the normal turning).
//
// Sides are copied with copy() or replace(), never assigned; a copy takes the construction
// parameters and the geometry only, and is set up again by the blend that holds it.
// Evaluation writes the caches even through the blend's constant operations: one side must not
// be evaluated from two threads at once.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class BOUNDED_SURFACE;
class curve;
class ellipse;
class pcurve;
class VBL_SURF;

// One evaluation of a side: the side parameter l (s, or 1 - t), its derivatives with respect to
// the blend's u and v (written by the blend), and the point and normal with their l-derivatives.
class BDY_CACHE {
    friend class BDY_GEOM;
    BDY_CACHE() = default;

public:
    double l = 0.0;
    double su = 0.0, sv = 0.0, suu = 0.0, suv = 0.0, svv = 0.0;
    position P;
    vector Pl, Pll;
    vector N, Nl, Nll;
};

class BDY_GEOM {
    friend class VBL_SURF;

protected:
    // Construction parameters, the only state a copy takes over.
    int cross_curve_;
    double fullness_;
    int smooth0_;
    int smooth1_;
    unit_vector magic_;  // the zero vector when not given

    // Evaluation state.
    double l_;
    int prepared_level;
    BDY_CACHE *s_cache;  // owned
    BDY_CACHE *t_cache;  // owned unless it is s_cache

    // Corner data, from set_bounds.
    double sine_, cosine_, sine_1_, cosine_1_;
    par_pos vertex_;
    position C0_, C1_, C_mid_;
    vector D0_, D1_, DD0_, DD1_;
    vector D0_quad, D1_quad;
    vector N0, N1;
    int concave0_, concave1_;

    // The cross-boundary field of a cross-curve side.
    double fullness0, fullness1;
    vector cross0, cross0_s, cross0_ss;
    vector cross1, cross1_t, cross1_tt;

    // What the blend works out and keeps here: the corner at the side's first end, the blend
    // weight and the corner interpolant of that corner.
    position half_C1_;
    par_dir l1_, l2_;
    par_pos uvp_;
    int corner_twist_differs;
    int zero_twist0, zero_twist1;
    double b_, bu_, bv_, buu_, buv_, bvv_;
    vector Q_, Qs_, Qt_, Qss_, Qst_, Qtt_;

    void _initialize(int cross_curve, double fullness, int smooth0, int smooth1, unit_vector const &magic);
    void _transfer(int n, BDY_CACHE &c, int normals);
    void _get_boundary_data(int n);
    // The smooth-end field f·unit(K × N) and its derivatives, from N and its first two
    // derivatives along the side's own parameter at that end.
    static void _end_field(double f, vector const &K, vector const &N, vector const &N1, vector const &N2, int n,
                           vector &F, vector &F1, vector &F2);

public:
    BDY_GEOM(int cross_curve = 0, double fullness = 0.0, int smooth0 = 1, int smooth1 = 1,
             unit_vector const &magic = NULL_REF);
    BDY_GEOM(BDY_GEOM const &other);
    BDY_GEOM &operator=(BDY_GEOM const &) = delete;

    // ---- virtual operations, in slot order
    virtual void _prepare_l(int level, int normals) = 0;
    virtual void _set_l() = 0;
    // Newton iteration on the foot of the perpendicular; 1 on success, l left where it ended.
    virtual int _param(position const &X, double guess);
    // d/dl of the cross vector X carried along the side by the kind's rule.
    virtual vector _Xderiv(vector const &X) = 0;
    virtual unit_vector _compute_magic();
    virtual ~BDY_GEOM();
    virtual int type() const = 0;
    // 1 when the twists at the first corner differ, else 2.
    virtual int continuity() const;
    virtual int magic_const() const { return 0; }
    virtual int degenerate() const { return 0; }
    virtual position P() = 0;
    virtual vector Pl() = 0;
    virtual vector Pll() = 0;
    virtual vector N() = 0;
    virtual vector Nl() = 0;
    virtual vector Nll();
    virtual void reset() {}
    virtual BDY_GEOM *copy() const = 0;
    virtual int accurate() { return 0; }
    virtual box bound() = 0;
    // Transforms magic; the corner data and caches are made again by the blend's set-up.
    virtual BDY_GEOM &operator*=(transf const &t);
    // A new curve of the side (the caller's) and its range; null when the side has none.
    virtual curve *cur(double &start, double &end) = 0;
    // The kind's record: its tag, the part common to all kinds (written and read here, in the
    // base) and its own data. restore reads all but the tag, which chose the kind.
    virtual void save() const;
    virtual void restore();
    // 0 when this side's construction data surely differ from the other's (another kind, other
    // parameters, another curve); 1 when they may be the same. Reads no evaluation state.
    virtual int may_equal(BDY_GEOM const &other) const;

    // Deletes what slot holds, then stores a copy of this side there.
    void replace(BDY_GEOM *&slot) const;

    // ---- evaluation
    void set_l(double l);
    double l() const { return l_; }
    void set_s(double s);
    void set_t(double t);
    // Fills both caches to n derivative levels (0, 1 or 2); s must have been set.
    void prepare(int n);

    double &s() { return s_cache->l; }
    double &su() { return s_cache->su; }
    double &sv() { return s_cache->sv; }
    double &suu() { return s_cache->suu; }
    double &suv() { return s_cache->suv; }
    double &svv() { return s_cache->svv; }
    position const &P_s() const { return s_cache->P; }
    vector const &Ps_s() const { return s_cache->Pl; }
    vector const &Pss_s() const { return s_cache->Pll; }
    vector const &_N_s() const { return s_cache->N; }
    vector const &_Ns_s() const { return s_cache->Nl; }
    vector const &_Nss_s() const { return s_cache->Nll; }

    // The t cache reads derivatives with respect to t: first derivatives change sign.
    double t() const { return 1.0 - t_cache->l; }
    double tu() const { return -t_cache->su; }
    double tv() const { return -t_cache->sv; }
    double tuu() const { return -t_cache->suu; }
    double tuv() const { return -t_cache->suv; }
    double tvv() const { return -t_cache->svv; }
    double &tu_r() { return t_cache->su; }
    double &tv_r() { return t_cache->sv; }
    double &tuu_r() { return t_cache->suu; }
    double &tuv_r() { return t_cache->suv; }
    double &tvv_r() { return t_cache->svv; }
    position const &P_t() const { return t_cache->P; }
    vector Pt_t() const { return -t_cache->Pl; }
    vector const &Ptt_t() const { return t_cache->Pll; }
    vector const &_N_t() const { return t_cache->N; }
    vector _Nt_t() const { return -t_cache->Nl; }
    vector const &_Ntt_t() const { return t_cache->Nll; }

    // True while the side has caches and they are one object.
    bool caches_shared() const { return s_cache != nullptr && s_cache == t_cache; }
    bool has_s_cache() const { return s_cache != nullptr; }
    bool has_t_cache() const { return t_cache != nullptr; }

    // ---- corner data
    position const &C0() const { return C0_; }
    position const &C1() const { return C1_; }
    position const &C_mid() const { return C_mid_; }
    vector const &D0() const { return D0_; }
    vector const &D1() const { return D1_; }
    vector const &DD0() const { return DD0_; }
    vector const &DD1() const { return DD1_; }
    unit_vector const &magic() const { return magic_; }
    position &half_C1() { return half_C1_; }
    par_pos const &vertex() const { return vertex_; }
    double fullness() const { return fullness_; }
    double sine() const { return sine_; }
    double cosine() const { return cosine_; }
    double sine_1() const { return sine_1_; }
    double cosine_1() const { return cosine_1_; }
    int cross_curve() const { return cross_curve_; }
    int smooth0() const { return smooth0_; }
    int smooth1() const { return smooth1_; }
    int smooth() const { return smooth0_ && smooth1_; }
    int concave0() const { return concave0_; }
    int concave1() const { return concave1_; }

    // ---- set-up by the blend, in this order for all sides
    // alpha = π/n of the blend; prev_tangent = Pl of side i - 1 at l = 1, next_tangent = Pl of
    // side i + 1 at l = 0. Leaves l at 1.
    void set_bounds(int i, double alpha, double cos_alpha, vector const &prev_tangent, vector const &next_tangent);
    // For cross-curve sides, with the magnitudes the blend works out from fullness.
    void set_fullness(double f0, double f1);

    // ---- cross-boundary derivatives (Dd and Ddd only when given, Ddd only with Dd)
    // Dd = (d/ds, d/dt), Ddd = (ss, ts, tt); prev is side i - 1.
    void Ds_field(BDY_GEOM &prev, vector &D, vector *Dd, vector *Ddd);
    // prev's field taken as constant; Dd, Ddd d/ds only and may be NULL_REF.
    void Ds(BDY_GEOM &prev, vector &D, vector &Dd = NULL_REF, vector &Ddd = NULL_REF);
    // The mirror forms at t; next is side i + 1. Dd = (d/dt, d/ds), Ddd = (tt, ts, ss).
    void Dt_field(BDY_GEOM &next, vector &D, vector *Dd, vector *Ddd);
    void Dt(BDY_GEOM &next, vector &D, vector &Dd = NULL_REF, vector &Ddd = NULL_REF);

    // The side parameter of the foot of X, or -1 (2) when the first (second) corner is at
    // least as near.
    double param(position const &X, double guess);
};

// A side on a support surface, given as a parameter-space curve on it (on [0, 1]) and, when
// the caller has one, as a space curve. The normal is the support's.
class BDY_GEOM_PCURVE : public BDY_GEOM {
    pcurve *pcur;              // owned
    curve *space_curve;        // owned; null when none
    BOUNDED_SURFACE *support;  // owned
    SVEC svec;
    par_vec uv_l, uv_ll;
    int uv_level;
    box box_cache;
    int box_valid;
    int accurate_flag;

    void make_support();

public:
    BDY_GEOM_PCURVE(int cross_curve = 0, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                    unit_vector const &magic = NULL_REF);
    BDY_GEOM_PCURVE(BDY_GEOM_PCURVE const &other);
    ~BDY_GEOM_PCURVE() override;

    void _prepare_l(int level, int normals) override;
    void _set_l() override;
    vector _Xderiv(vector const &X) override;
    unit_vector _compute_magic() override;
    int type() const override { return 0; }
    position P() override;
    vector Pl() override;
    vector Pll() override;
    vector N() override;
    vector Nl() override;
    vector Nll() override;
    void reset() override { box_valid = 0; }
    BDY_GEOM *copy() const override;
    int accurate() override;
    box bound() override;
    BDY_GEOM &operator*=(transf const &t) override;
    curve *cur(double &start, double &end) override;
    void save() const override;
    void restore() override;
    int may_equal(BDY_GEOM const &other) const override;

    // space may be NULL_REF.
    virtual void set_geometry(pcurve const &pc, curve const &space);

    pcurve const *pcur_of() const { return pcur; }
    curve const *space_curve_of() const { return space_curve; }
};

// A side given by a space curve over [a, b] of its own parameter, with one constant normal.
class BDY_GEOM_PLANE : public BDY_GEOM {
protected:
    curve *base_curve;  // owned
    double a_, b_;
    int level_;         // derivative level held at the current l; -1 stale
    int one_sided_;     // ends evaluated from inside the range (a circle from either side)
    position cP;
    vector cPt, cPtt;   // with respect to the curve's own parameter
    unit_vector normal_;

    void copy_curve_from(BDY_GEOM_PLANE const &other);
    void set_curve(curve const &c, double a, double b);
    void eval_to(int level);
    int eval_side() const;
    double len() const { return b_ - a_; }

public:
    BDY_GEOM_PLANE(int cross_curve = 0, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                   unit_vector const &magic = NULL_REF);
    BDY_GEOM_PLANE(BDY_GEOM_PLANE const &other);
    ~BDY_GEOM_PLANE() override;

    void _prepare_l(int level, int normals) override;
    void _set_l() override;
    int _param(position const &X, double guess) override;
    vector _Xderiv(vector const &X) override;
    int type() const override { return 1; }
    int magic_const() const override { return 1; }
    position P() override;
    vector Pl() override;
    vector Pll() override;
    vector N() override;
    vector Nl() override;
    BDY_GEOM *copy() const override;
    int accurate() override { return 1; }
    box bound() override;
    BDY_GEOM &operator*=(transf const &t) override;
    curve *cur(double &start, double &end) override;
    void save() const override;
    void restore() override;
    int may_equal(BDY_GEOM const &other) const override;

    virtual void set_geometry(curve const &c, unit_vector const &normal, double a, double b);

    curve const *base_curve_of() const { return base_curve; }
    double start() const { return a_; }
    double end() const { return b_; }
    unit_vector const &normal() const { return normal_; }
};

// A circular arc, held as an ellipse over [a, b], whose normal is radial. The form says how a
// cross vector changes along it: as on a cylinder about the circle's axis, on a torus about a
// given centre, on a pipe surface (until the blend's set-up has taken its end twists), or by
// two given end twists.
class BDY_GEOM_CIRCLE : public BDY_GEOM_PLANE {
public:
    enum { cylinder = 0, torus = 1, pipe = 2, given_twist = 3 };

private:
    double radius_;  // signed; transforms keep the sign
    int form_;
    position torus_centre;
    pcurve *pipe_pcur;              // owned; pipe form only
    BOUNDED_SURFACE *pipe_surface;  // owned; pipe form only
    vector twist0, twist1;

    void set_circle(ellipse const &e, double a, double b);
    void make_pipe_surface();
    void drop_pipe();
    vector cylinder_rule(vector const &X);

public:
    BDY_GEOM_CIRCLE(int cross_curve = 0, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                    unit_vector const &magic = NULL_REF);
    BDY_GEOM_CIRCLE(BDY_GEOM_CIRCLE const &other);
    ~BDY_GEOM_CIRCLE() override;

    void _set_l() override;
    int _param(position const &X, double guess) override;
    vector _Xderiv(vector const &X) override;
    int type() const override { return 2; }
    vector N() override;
    vector Nl() override;
    vector Nll() override;
    BDY_GEOM *copy() const override;
    BDY_GEOM &operator*=(transf const &t) override;
    void save() const override;
    void restore() override;
    int may_equal(BDY_GEOM const &other) const override;

    // The plane side's own form stays callable beside the circle's.
    using BDY_GEOM_PLANE::set_geometry;
    virtual void set_geometry(ellipse const &e, double a, double b, vector const &twist0, vector const &twist1);
    virtual void set_geometry(ellipse const &e, double a, double b, pcurve const &p);
    virtual void set_geometry(ellipse const &e, double a, double b, position const &centre);
    virtual void set_geometry(ellipse const &e, double a, double b);

    double radius() const { return radius_; }
    int form() const { return form_; }
    position const &centre_of_torus() const { return torus_centre; }
    vector const &given_twist0() const { return twist0; }
    vector const &given_twist1() const { return twist1; }
    // The pipe form's curve on its surface (on [0, 1]); null in the other forms.
    pcurve const *pipe_pcurve_of() const { return pipe_pcur; }
};

// A side collapsed to a point, whose normal turns from normal0 to normal1 as l goes from 0 to 1.
class BDY_GEOM_DEG : public BDY_GEOM {
protected:
    position point_;
    unit_vector normal0_, binormal_, normal1_;
    double turn_angle_;
    int n_level;
    vector cached_N, cached_Nl, cached_Nll;

public:
    BDY_GEOM_DEG(int cross_curve = 0, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                 unit_vector const &magic = NULL_REF);
    BDY_GEOM_DEG(BDY_GEOM_DEG const &other);
    ~BDY_GEOM_DEG() override;

    void _prepare_l(int level, int normals) override;
    void _set_l() override { n_level = -1; }
    int _param(position const &X, double guess) override;
    vector _Xderiv(vector const &X) override;
    int type() const override { return 3; }
    int magic_const() const override { return 1; }
    int degenerate() const override { return 1; }
    position P() override { return point_; }
    vector Pl() override { return vector(0, 0, 0); }
    vector Pll() override { return vector(0, 0, 0); }
    vector N() override;
    vector Nl() override;
    vector Nll() override;
    BDY_GEOM *copy() const override;
    int accurate() override { return 1; }
    box bound() override { return box(point_); }
    BDY_GEOM &operator*=(transf const &t) override;
    curve *cur(double &, double &) override { return nullptr; }
    void save() const override;
    void restore() override;
    int may_equal(BDY_GEOM const &other) const override;

    virtual void set_geometry(position const &p, unit_vector const &normal0, unit_vector const &normal1);

    position const &point() const { return point_; }
    unit_vector const &normal0() const { return normal0_; }
    unit_vector const &binormal() const { return binormal_; }
    unit_vector const &normal1() const { return normal1_; }
    double turn_angle() const { return turn_angle_; }
};

// The factories: each makes the kind with the construction parameters and sets its geometry.
// The caller owns the result.
BDY_GEOM *make_BDY_GEOM(int cross_curve, pcurve const &pc, curve const &space, double fullness = 1.0,
                        int smooth0 = 1, int smooth1 = 1, unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, curve const &c, unit_vector const &normal, double a, double b,
                        double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                        unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, double fullness = 1.0,
                        int smooth0 = 1, int smooth1 = 1, unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, position const &centre,
                        double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                        unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, pcurve const &p,
                        double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                        unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, ellipse const &e, double a, double b, vector const &twist0,
                        vector const &twist1, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                        unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, position const &p, unit_vector const &normal0,
                        unit_vector const &normal1, double fullness = 1.0, int smooth0 = 1, int smooth1 = 1,
                        unit_vector const &magic = NULL_REF);
BDY_GEOM *make_BDY_GEOM(int cross_curve, curve const &c, double a, double b, double fullness = 1.0,
                        unit_vector const &magic = NULL_REF);

// The registry of side kinds by saved name, newest first: each entry's number is the count of
// entries registered before it.
class BDY_GEOM_restore_def {
    BDY_GEOM_restore_def *next_;
    char const *name_;  // not copied
    BDY_GEOM *(*restore_)();

public:
    BDY_GEOM_restore_def(char const *name, BDY_GEOM *(*restore)(), int &number);
    ~BDY_GEOM_restore_def();
    BDY_GEOM_restore_def(BDY_GEOM_restore_def const &) = delete;
    BDY_GEOM_restore_def &operator=(BDY_GEOM_restore_def const &) = delete;

    char const *name() const { return name_; }
    BDY_GEOM_restore_def *next() const { return next_; }
    BDY_GEOM *restore() const { return restore_(); }
};

// The most recently registered kind (null before any).
BDY_GEOM_restore_def *BDY_GEOM_restore_defs();
// Reads a kind name and the side of that kind; UNRECOGNIZED_BDY_GEOM for a name nobody
// registered.
BDY_GEOM *BDY_GEOM_restore();
// The numbers the kinds got at registration: "pcurve", "plane", "circle", "degenerate".
int BDY_GEOM_kind_number(char const *name);
