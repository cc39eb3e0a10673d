#pragma once
// SURF_FVAL: a value of a surface function (SURF_FUNC) at one point, in the function's
// normalised parameters, carrying the evaluated point of the base surface (in surface
// parameters). It answers the geometry of the zero curve there: position, unit tangent,
// curvature vector, tangent derivatives, and whether two values are one.
//
// The zero curve runs along (-fv, fu) in parameter space: f is positive on its right.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/numeric/two_param/fval_2v.h"

class SURF_FUNC;

class SURF_FVAL : public FVAL_2V {
    SVEC base_;
    int hold_base_ = 0;

public:
    // While one lives, resetting the value (which storing new numbers does) keeps the base
    // point: evaluation fills the numbers of the point already placed.
    class base_hold {
        SURF_FVAL &v_;
        int saved_;

    public:
        explicit base_hold(SURF_FVAL &v) : v_(v), saved_(v.hold_base_) { v.hold_base_ = 1; }
        ~base_hold() { v_.hold_base_ = saved_; }
        base_hold(base_hold const &) = delete;
        base_hold &operator=(base_hold const &) = delete;
    };

    explicit SURF_FVAL(SURF_FUNC *fn);
    SURF_FVAL(SURF_FVAL const &other);
    SURF_FVAL &operator=(SURF_FVAL const &other) {
        operator=(static_cast<FVAL_2V const &>(other));
        return *this;
    }

    void reset() override;
    int overwrite(par_pos const &uv, par_vec const &dir) override;
    FVAL_2V &operator=(FVAL_2V const &other) override;
    FVAL_2V *copy() const override;
    ~SURF_FVAL() override;
    bool degenerate() override;
    void move_to_base_range() override;
    void adjust_period(FVAL_2V &other) override;
    // -1 apart, 0 close but not one point, 1 mergeable (this value may adopt the other's sides).
    int mergeable(FVAL_2V &other, double tol) override;

    // The point on a second surface; none here (the null reference).
    virtual SVEC &other();
    // Moves the base point to surface parameters uv (sides from the 3D direction dir when
    // given) and evaluates: 1 when every derivative was computed.
    virtual int overwrite_svec(par_pos const &uv, vector const &dir = NULL_REF);
    virtual int overwrite_svec_side(par_pos const &uv, int uside, int vside);
    virtual position const &P();
    // Unit tangent for a surface-parameter direction.
    virtual unit_vector T(par_vec const &dir);
    // Curvature vector; (null, null, null) when none can be found.
    virtual vector K(par_vec const &dir);
    // The unit tangent with its u and v derivatives: -1 (outputs untouched) when the value is
    // flat or the tangent vanishes (a singular base point).
    virtual int tangents(unit_vector &t, vector &dt_du, vector &dt_dv, par_vec const &dir);
    virtual par_vec base_direction(vector const &d);
    virtual par_vec other_direction(vector const &d);
    // Newton relaxation onto the zero set in the plane through p normal to n (the curve's
    // own normal plane when n is omitted): 1 when the value ends on the zero set.
    virtual int relax(position const &p, unit_vector const &n = NULL_REF);
    virtual int tangency();

    SURF_FUNC *sfn() const;
    SVEC &base() { return base_; }
    SVEC const &base() const { return base_; }
    void set_sfn(SURF_FUNC *fn);
    // Derivatives with respect to the surface parameters.
    double sfu() const;
    double sfv() const;
    double sfuu() const;
    double sfuv() const;
    double sfvv() const;
    void zero_null_values();
};

// A component's sign for choosing a side: +1 above resnor, -1 below -resnor, else 0.
int SFN_side_sign(double x);

// Test hook: counts the probes of the curvature estimate at singular points.
extern int SFN_curvature_probes;
