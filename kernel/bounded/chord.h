#pragma once
// CHORD: a piece of a bounded curve between two evaluated points, and the head of a chain of
// such pieces that trims against planes and cylinders remove parts of or split. A chord owns
// the rest of its chain. A head that has nothing left is marked null (its start unset), since
// the head of a chain cannot be deleted.

#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/curve_boundcyl.h"
#include "kernel/kernutil/vector/interval.h"

class BOUNDED_CURVE;
class CURVE_FUNCTION;

class CHORD {
    CVEC A_;
    CVEC B_;
    CHORD *next_;

    // Keeps the parts where the function is at most 0.
    void trim_with_fn(CURVE_FUNCTION &f);

public:
    CHORD();
    CHORD(BOUNDED_CURVE *bc, interval range);
    CHORD(CVEC const &a, CVEC const &b);
    // Copies the ends only, never the chain behind.
    CHORD(CHORD const &other);
    CHORD operator=(CHORD const &other);
    ~CHORD();

    void overwrite(interval range);
    void overwrite(CVEC const &a, CVEC const &b);

    CVEC &A() { return A_; }
    CVEC &B() { return B_; }
    BOUNDED_CURVE *bcu() const { return A_.bcu(); }
    CHORD *next() const { return next_; }
    interval range() const { return interval(A_.t(), B_.t()); }
    bool null_chord() const { return A_.unset(); }

    // Keeps the parts of every chord of the chain where (P - R).N <= tol.
    void trim_with_plane(position const &R, unit_vector const &N, double tol);
    // Keeps the parts within the cylinder's radius plus tol of its axis; the cylinder is
    // widened while the trim runs and always given its radius back.
    void trim_with_cylinder(curve_boundcyl &cyl, double tol);
};
