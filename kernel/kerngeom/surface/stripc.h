#pragma once
// stripc: the strip swept from a curve lying on a surface along that surface's normal; type 20,
// saved name "stripc". With γ the curve, n the unit normal of the supporting surface at γ(u)
// (negated when reverse_v is set) and L = |γ'(u)|:
//   S(u, v) = γ(u) + v L n(u).
// The declared v range is the single value 0 (only the curve is meant); evaluation works for any
// v. The strip owns copies of its curve, its supporting surface and the curve's parameter-space
// form on that surface (which may be missing, but then the strip cannot be saved).
//
// Held by value in an entity moved as raw bytes: plain data and three owned pointers, which the
// copy constructor deep-copies.

#include "kernel/kerngeom/surface/surface.h"

class curve;
class pcurve;

class stripc : public surface {
public:
    curve *cur;      // owned; null only in a default-made strip
    surface *surf;   // owned; null: undefined
    pcurve *pcur;    // owned; may be null
    int reverse_v;

    // Everything null: the restore path fills it.
    stripc();
    // Copies of the three; no pcurve when p is null.
    stripc(curve const &c, surface const &s, pcurve const *p = nullptr);
    stripc(stripc const &other);
    stripc &operator=(stripc const &other);
    ~stripc() override;

    using surface::bound;
    using surface::eval_prin_curv;
    using surface::point_perp;
    using surface::point_prin_curv;

    surface *make_copy() const override;
    surface &operator*=(transf const &t) override;
    // The points stay, the strip normal reverses.
    surface &negate() override;
    int undef() const override;
    box bound(box const &b, transf const &t = NULL_REF) const override;
    // The curve's box over the u range; v is ignored.
    box bound(par_box const &r, transf const &t = NULL_REF) const override;
    // Always every direction.
    surf_normcone normal_cone(par_box const &r, int approx_ok = 0, transf const &t = NULL_REF) const override;
    int parametric() const override;
    // The curve tangent across the unreversed surface normal; left_handed_uv carries the v sense.
    unit_vector point_normal(position const &p, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    double point_cross(position const &p, unit_vector const &dir, par_pos const &guess = NULL_REF) const override;
    // Newton search of at most 20 passes, held at the ends of a curve that is not periodic.
    void point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &p, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &pos, vector *first = nullptr, vector *second = nullptr) const override;
    int periodic_u() const override;
    int closed_u() const override;
    double param_period_u() const override;
    par_box param_range(box const &b = NULL_REF) const override;
    interval param_range_u(box const &b = NULL_REF) const override;
    // [0, 0].
    interval param_range_v(box const &b = NULL_REF) const override;
    int left_handed_uv() const override;
    // A copy of the curve at v exactly 0, else null.
    curve *u_param_line(double v) const override;
    // The straight along the strip normal at u, with parameter scale |γ'(u)|.
    curve *v_param_line(double u) const override;
    // Tested against the curve, not the strip.
    int test_point_tol(position const &p, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;
    int type() const override;
    char const *type_name() const override;
    // A strip without its parameter-space curve raises STRIPC_NO_PCURVE before anything of it
    // is written.
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    box bound(transf const &t, par_box const &r = NULL_REF) const { return bound(r, t); }
    // Whether the strip holds the parameter-space curve that its record needs.
    bool savable() const;
    // A negated copy.
    stripc operator-() const;
    void save_data() const;
    void restore_data();
};

stripc operator*(stripc const &s, transf const &t);

// The registered restore function of "stripc" (type 20).
surface *restore_stripc();

// The debug module "stcdef" of the foot search.
extern module_debug stcdef_module_header;
