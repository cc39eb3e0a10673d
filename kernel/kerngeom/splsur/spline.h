#pragma once
// spline: the free-form surface, type 10, saved name "spline". It holds one use of a shared
// procedural definition (spl_sur) and adds what belongs to one use of it: reversal of the
// normal, the subset range of the surface base, and the discontinuities of that subset, which
// it derives lazily from the definition's and caches (the cache key is the subset range they
// were derived for; an empty interval in a direction means not derived).
//
// Every enquiry forwards to the definition and turns normals and curvatures when reversed.
// A definition is changed only after make_single_ref; a transform goes through the
// definition's cache of transformed copies.
//
// Held by value inside entities moved as raw bytes: plain data and one shared raw pointer.

#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/surface/surface.h"

class spline : public surface {
    spl_sur *fit;                // one use held; null for an undefined surface
    int rev;                     // the normal is the opposite of the definition's
    mutable discontinuity_info u_disc;  // of the subset, derived from the definition's
    mutable discontinuity_info v_disc;
    mutable par_box disc_range;          // the subset range u_disc and v_disc were derived for

    // Takes a use of d, then drops the old definition's.
    void take(spl_sur *d);
    // Copies the other's discontinuities where its cache key matches this subset range.
    void copy_cache_from(spline const &other);
    // The work of split_u (dir 0) and split_v (dir 1).
    spline *split_dir(double t, int dir);
    // Turns a normal-like answer when reversed.
    unit_vector turned(unit_vector const &n) const { return rev ? -n : n; }

public:
    // Undefined: no definition.
    spline();
    // Takes one use of the definition (may be null); not reversed, no subset.
    explicit spline(spl_sur *def);
    // Wraps the B-spline surface (taken over) in a new exact definition.
    explicit spline(bs3_surface bs);
    // Shares the other's definition.
    spline(spline const &other);
    spline &operator=(spline const &other);
    ~spline() override;

    // The definition, null when undefined.
    spl_sur const *get_spl_sur() const { return fit; }
    // The definition's approximation (null when none) and fit tolerance (0 when undefined).
    bs3_surface sur() const;
    double fitol() const;
    // Hands the approximation to the definition (which must not be shared: make_single_ref).
    void set_sur(bs3_surface s);
    int reversed() const { return rev; }
    // Makes this surface its definition's only user, before it is changed.
    void make_single_ref();

    // A new spline over the definition's subset for the box, with this surface's reversal; a
    // copy of this surface when undefined.
    spline *subset(par_box const &range) const;
    // A new spline (owned by the caller) holding the part below t; this surface keeps the part
    // above. Either may be left undefined.
    spline *split_u(double t);
    spline *split_v(double t);

    void save_data() const;
    void restore_data();
    // As restore_data, the definition leaving the rebuild of its approximation to first use
    // where its kind can (see spl_sur::settle): for a holder that settles before any use.
    void restore_data_deferring_fit();
    // Makes what the definition left to first use.
    void settle() const {
        if (fit != nullptr)
            fit->settle();
    }
    void update_u_disc_info() const;
    void update_v_disc_info() const;

    // A copy with the reversal flipped.
    spline operator-() const;
    box bound(transf const &t, par_box const &range = NULL_REF) const { return bound(range, t); }

    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    // ---- the virtual operations of surface, in slot order

    surface *make_copy() const override;
    // Same reversal and one definition, or equal definitions; subset ranges are not compared.
    bool operator==(surface const &other) const override;
    surface &operator*=(transf const &t) override;
    surface &negate() override;
    int undef() const override;
    box bound(box const &b, transf const &t = NULL_REF) const override;
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    int parametric() const override;
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    unit_vector point_outdir(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    position eval_position(par_pos const &uv) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    unit_vector eval_outdir(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int evaluate(par_pos const &uv, position &pos, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int evaluate_iter(par_pos const &uv, surface_evaldata *data, position &pos, vector **derivs = nullptr,
                      int nd = 0, evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    surface_evaldata *make_evaldata() const override;
    int accurate_derivs(par_box const &r = NULL_REF) const override;
    int planar(position &root, unit_vector &normal) const override;
    int periodic_u() const override;
    int periodic_v() const override;
    int closed_u() const override;
    int closed_v() const override;
    double param_period_u() const override;
    double param_period_v() const override;
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    interval param_range_v(box const &b = NULL_REF) const override;
    int singular_u(double u) const override;
    int singular_v(double v) const override;
    int left_handed_uv() const override;
    curve *u_param_line(double v) const override;
    curve *v_param_line(double u) const override;
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    double const *discontinuities_u(int &n, int order) const override;
    double const *discontinuities_v(int &n, int order) const override;
    int discontinuous_at_u(double u) const override;
    int discontinuous_at_v(double v) const override;
    int type() const override;
    // The definition's saved name and "-spline" ("exactsur-spline").
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;
};

spline operator*(spline const &s, transf const &t);

// The sentinel passed as NULL_REF for an omitted spline.
template <>
spline &null_ref_object<spline>();

// The registered restore function of "spline" (type 10).
surface *restore_spline();

// A spline surface entity settles its surface before handing it out.
inline void settle_geometry(spline const &s) { s.settle(); }
