#pragma once
// CVEC: an evaluated point on a bounded curve. It keeps the position and up to five parameter
// derivatives, each evaluated the first time it is asked for, derives the unit tangent and its
// derivatives (also where the first derivative vanishes) and relaxes itself onto the foot of a
// perpendicular or onto a plane. CVEC_ARRAY is a counted array of them.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

class BOUNDED_CURVE;
class curve;

class CVEC {
    BOUNDED_CURVE *bcu_;
    parameter t_;
    position P_;
    vector derivs_[5];
    vector *slots_[5];
    int nd_;         // derivatives kept; -1 when nothing is evaluated
    int n_accurate_;
    int side_;       // +1 from above, -1 from below, 0 either

    void initialize(BOUNDED_CURVE *bc, double t, int side);
    int get_data(int n);
    int fallback_relax(position const &X, double L);

public:
    CVEC();
    CVEC(BOUNDED_CURVE *bc, double t, int side = 0);
    CVEC(CVEC const &other);
    CVEC &operator=(CVEC const &other);
    ~CVEC() {}

    CVEC &overwrite(double t, int side = 0);

    BOUNDED_CURVE *bcu() const { return bcu_; }
    curve const *cu() const;
    parameter t() const { return t_; }
    int side() const { return side_; }
    bool unset() const;
    int n_accurate_derivs() const { return n_accurate_; }

    // Evaluates when n exceeds what is kept; answers n unchanged when nothing was needed.
    int prepare_data(int n);
    position const &P();
    vector const &Pt();
    vector const &Ptt();
    vector const &Pttt();
    vector const &Ptttt();
    vector const &derivative(int n);

    unit_vector T();
    vector Tt();
    // The unit tangent in out[0] and its derivatives after it; answers the highest order written.
    int tangents(vector *out, int n);
    double base_t() const;

    int relax(position const &X);
    int estimate_and_relax(position const &X);
    int relax_to_plane(position const &root, unit_vector const &normal);
};

class CVEC_ARRAY {
    int n_;
    CVEC *pts_;

public:
    CVEC_ARRAY() : n_(0), pts_(nullptr) {}
    explicit CVEC_ARRAY(int n);
    CVEC_ARRAY(CVEC_ARRAY const &) = delete;
    // Point by point into the first points; a longer source grows the target first.
    CVEC_ARRAY &operator=(CVEC_ARRAY const &other);
    ~CVEC_ARRAY();

    int size() const { return n_; }
    CVEC &operator[](int i) const { return pts_[i]; }
};
