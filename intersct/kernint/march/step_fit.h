#pragma once
// STEP_FIT: the Hermite fit of one marching step of a surface function, whose true curve is
// found by relaxing onto the function's zero set.

#include <memory>

#include "intersct/kernint/march/fit.h"
#include "intersct/kernint/march/surf_fval.h"

class STEP;
class SURF_FUNC;

class STEP_FIT : public FIT {
protected:
    SURF_FUNC *fn;
    STEP *step;
    par_vec base_dir0;
    par_vec base_dir1;
    par_vec other_dir0;
    par_vec other_dir1;
    int curvature_missing;
    double end_cosine;
    int base_pcurve;
    int other_pcurve;
    // The true curve's point at the last parameter asked for: a copy of the step's own kind of
    // value, so that a value with a second surface point keeps it.
    std::unique_ptr<FVAL_2V> work_value;
    SURF_FVAL &work;

public:
    STEP_FIT(SURF_FUNC *f, STEP &s, int base_pc, int other_pc, int equal, int angle_check);
    double cosine() const { return end_cosine; }
    int missing_curvature() const { return curvature_missing; }
    vector numeric_curvature(position const &p, unit_vector const &T, double t);
    void curve_point(position &p, unit_vector &T, vector &K, double t) override;
};
