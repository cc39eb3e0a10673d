#pragma once
// BOUNDED_CURVE: a curve restricted to a parameter interval, with a subdivision tree of spans
// grown on demand, a march in steps limited by the turning of the tangent, and the nearest
// point to a position. It never owns its curve.

#include "kernel/bounded/cvec.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"

class curve;
class SPAN;

class BOUNDED_CURVE {
    curve const *cu_;
    interval range_;
    SPAN *root_;
    int periodic_;
    int accurate_derivs_;

    void make_root();

public:
    BOUNDED_CURVE();
    // An empty range becomes the curve's range within a large box about the origin.
    BOUNDED_CURVE(curve const *c, interval range);
    BOUNDED_CURVE(BOUNDED_CURVE const &) = delete;
    BOUNDED_CURVE &operator=(BOUNDED_CURVE const &other);
    ~BOUNDED_CURVE();

    curve const *cu() const { return cu_; }
    interval const &range() const { return range_; }
    double start() const { return range_.start_pt(); }
    double end() const { return range_.end_pt(); }
    int periodic() const { return periodic_; }

    SPAN *root();
    int accurate_derivs();

    // A new array owned by the caller; n receives the number of points.
    CVEC_ARRAY *march(int &n);
    // The nearest point to X: 1 when it lies strictly inside the range, 0 when an end is nearest.
    int distance(position const &X, double &dist, double &t, double tol);
};

// The foot by the curve's own projection: 1 unless it lies on an end of the range.
int _BCU_point_min_distance(BOUNDED_CURVE const &bc, position const &X, double *dist, double *t);
