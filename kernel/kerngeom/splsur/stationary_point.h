#pragma once
// The stationary contact points of a blend on a support curve: f = P'.Q', with P the spine
// point at spine parameter t and Q the foot of the perpendicular from P on the edge curve (edge
// parameter s), vanishes where the foot stops moving along the edge and turns back.

#include <memory>

#include "kernel/bounded/curve_function.h"

class BOUNDED_CURVE;
class STATIONARY_POINT_FUNCTION;
class blend_spl_sur;
class curve;

class STATIONARY_POINT_FVAL : public CURVE_FVAL {
    CVEC edge_cvec_;

public:
    STATIONARY_POINT_FVAL(CURVE_FUNCTION *fn, BOUNDED_CURVE *def, BOUNDED_CURVE *edge);
    STATIONARY_POINT_FVAL(STATIONARY_POINT_FVAL const &other) = default;
    STATIONARY_POINT_FVAL &operator=(STATIONARY_POINT_FVAL const &other);
    FVAL &operator=(FVAL const &other) override;
    ~STATIONARY_POINT_FVAL() override;
    FVAL *copy() const override;

    CVEC &def_cvec() { return cvec(); }
    CVEC &edge_cvec() { return edge_cvec_; }
    STATIONARY_POINT_FUNCTION *spf() const;
    // A copied function takes its value over.
    void set_function(CURVE_FUNCTION *fn) { fn_ = fn; }
};

// The two bounded curves, made before the curve function that runs on the first; shared by
// copies, the last holder frees them.
struct stationary_point_curves {
    std::shared_ptr<BOUNDED_CURVE> def_hold_;
    std::shared_ptr<BOUNDED_CURVE> edge_hold_;
};

class STATIONARY_POINT_FUNCTION : private stationary_point_curves, public CURVE_FUNCTION {
    STATIONARY_POINT_FVAL sp_fval_;
    blend_spl_sur const *blend_;
    bool cached_;

public:
    // The blend may be null: then the defining curve gives the spine point.
    STATIONARY_POINT_FUNCTION(curve const &spine, curve const &edge, blend_spl_sur const *blend);
    STATIONARY_POINT_FUNCTION(STATIONARY_POINT_FUNCTION const &other);
    STATIONARY_POINT_FUNCTION &operator=(STATIONARY_POINT_FUNCTION const &other);
    ~STATIONARY_POINT_FUNCTION() override;

    CURVE_FVAL *curve_fval(CVEC &P) override;

    BOUNDED_CURVE *def_bcu() const { return def_hold_.get(); }
    BOUNDED_CURVE *edge_bcu() const { return edge_hold_.get(); }
    blend_spl_sur const *blend_spl() const { return blend_; }
    STATIONARY_POINT_FVAL &sp_fval() { return sp_fval_; }
};
