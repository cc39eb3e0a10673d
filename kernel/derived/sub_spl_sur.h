#pragma once
// sub_spl_sur: a spline surface over a parameter box that may reach beyond the defining
// spline's own range. Inside that range it is the spline; beyond a boundary it is continued by
// mirroring: the point at a parameter past the boundary is the image of the point as far inside,
// mirrored in the plane through the boundary point normal to the crossing tangent, so position
// and first derivatives run on continuously. The approximation mirrors strips of the spline's
// own control net past the boundaries. Saved id "subsur".

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"

class sub_spl_sur : public spl_sur {
    spline def_spline;         // held forward; shares its definition
    bs3_surface whole_approx;  // owned; the whole approximation from the first split on

    friend subtype_object *restore_sub_spl_sur();

    sub_spl_sur();
    sub_spl_sur(sub_spl_sur const &other);

    // The defining spline's approximation with its open ends continued by mirrored strips to
    // reach box (new; the caller's).
    bs3_surface make_sub_approx(par_box const &box) const;
    void split(double t, spl_sur *pieces[2], int in_v);
    void debug_data(char const *leader, int brief, FILE *fp) const;
    void set_fit_from_spline();

public:
    // s over box; an extended spline is unwrapped to its defining spline, a reversed one held
    // negated.
    sub_spl_sur(spline const &s, par_box const &box);
    sub_spl_sur &operator=(sub_spl_sur const &) = delete;
    ~sub_spl_sur() override;

    spline const &defining_spline() const { return def_spline; }
    bs3_surface whole() const { return whole_approx; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    // The defining splines and both approximation ranges.
    int operator==(subtype_object const &other) const override;
    // Below 106 with "save_unknown_subtype_as_approx" on, the approximation alone.
    void save() const override;
    // The two ranges, then the defining spline.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    // The whole approximation moves too, so corner points stay right.
    void operator*=(transf const &t) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    // Where a mirror boundary collapses to a point, the approximation's values.
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;

    void restore_data();
};

subtype_object *restore_sub_spl_sur();
// Called by the kernel's initialisation so that the registration is linked in.
void sub_spl_sur_anchor();
