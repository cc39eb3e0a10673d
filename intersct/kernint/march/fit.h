#pragma once
// FIT: a cubic Hermite segment between two points with given unit tangents and curvature
// vectors. It picks the end-derivative magnitudes that reproduce the end curvatures, measures
// how far it strays from the true curve a subclass supplies, and nudges the magnitudes to
// bring that error within the tolerance where it can.

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class FIT;

// The error of a segment at one parameter: e = true point - H(t), with its derivatives when
// the true point moves so as to stay matched to H.
struct ERRVAL {
    double param = 0;
    vector error;
    vector error_d1;
    vector error_d2;
    ERRVAL() = default;
    ERRVAL(FIT &fit, double t);
};

class FIT {
protected:
    unit_vector start_tangent;
    unit_vector end_tangent;
    position start;
    position end;
    vector start_curvature;
    vector end_curvature;
    vector chord;
    vector start_derivative;
    vector end_derivative;
    unit_vector bend_normal;
    vector error_vectors[3];
    int tangents_parallel;
    double max_error;
    double large_step_limit;
    double tolerance;
    int equal_magnitudes;

    void initialise();
    void calculate_error();
    int error_maxima(vector &neg, vector &pos, ERRVAL const &a, ERRVAL const &b, int depth = 0);

public:
    FIT();
    FIT(position const &P0, unit_vector const &T0, vector const &K0, position const &P1, unit_vector const &T1,
        vector const &K1, double tol, int equal);
    FIT(FIT const &) = default;
    FIT &operator=(FIT const &) = default;
    virtual ~FIT();

    void overwrite(position const &P0, unit_vector const &T0, vector const &K0, position const &P1,
                   unit_vector const &T1, vector const &K1, double tol, int equal);
    void set_magnitudes(double l0, double l1);
    double lambda0() const { return start_derivative.len(); }
    double lambda1() const { return end_derivative.len(); }
    position H(double t) const;
    vector Ht(double t) const;
    vector Htt(double t) const;
    vector Httt(double t) const;
    double error();
    int large_step(double h) const { return h > large_step_limit; }
    void interpolate_curvature();
    double jiggle();

    vector const &error_vector(int i) const { return error_vectors[i]; }
    unit_vector const &normal() const { return bend_normal; }

    // The true curve at t: point, unit tangent and (unless K is omitted) curvature vector.
    virtual void curve_point(position &p, unit_vector &T, vector &K, double t) = 0;
};

// The split depth of the error search: deeper intervals keep the estimates reached.
int const FIT_max_error_depth = 30;

int exceeds_resnor(double x);
int exceeds_relative_resnor(double a, double b);
vector perpendicular_vector(vector const &v);

// Test hooks: the jiggle iterations of the last jiggle, the deepest split of the last error
// search, and the outcome of the last Newton solve.
extern int FIT_jiggle_iterations;
extern int FIT_error_depth_reached;
// The larger-to-smaller ratio of the magnitudes the last Newton solve of the curvature
// conditions reached (zero magnitudes already replaced, before the fifty-times reset); 0 until
// one runs.
extern double FIT_newton_ratio;
// sqrt(32), computed at load.
extern double jiggle_factor;
