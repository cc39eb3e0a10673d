#pragma once
// exact_spl_sur: the procedural definition whose B-spline surface is the surface itself (fit
// tolerance 0). Saved id "exactsur"; also the form in which definitions unknown to a reader
// are saved.
//
// Its extension box is the parameter range of the data the surface was made from before the
// intersection library extended it (empty in a direction not extended). A nonzero fit
// tolerance marks an extended definition: outside the box the surface then continues
// linearly from the box's boundary instead of evaluating the B-spline.

#include "kernel/kerngeom/splsur/spl_sur.h"

class exact_spl_sur : public spl_sur {
protected:
    par_box ext_box;  // empty intervals when not extended

    exact_spl_sur();

public:
    // Takes the B-spline surface; fit tolerance 0, no extension.
    explicit exact_spl_sur(bs3_surface bs);
    exact_spl_sur(exact_spl_sur const &other);
    ~exact_spl_sur() override;

    par_box const &extension_box() const { return ext_box; }
    // Records the range of the data before extension, and the fit tolerance of the extension.
    void set_extension(par_box const &original, double fit_tolerance);

    static int id();
    int type() const override;
    char const *type_name() const override;
    // The base's data, then the extension box from version 201.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;

    // Reads the base's data and the extension box.
    void restore_data();

    friend subtype_object *restore_exact_spl_sur();
};

// The registered restore function of "exactsur".
subtype_object *restore_exact_spl_sur();
