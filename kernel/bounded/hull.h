#pragma once
// HULL: six planes whose inner sides enclose a piece of surface more tightly than a box. Plane
// i is the set of X with (X - P(i)) . N(i) = 0 and the hull the set of X with
// (X - P(i)) . N(i) <= tol for every i: the normals face out.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class CHORD;
class surface;

class HULL {
    position P_[6];
    unit_vector N_[6];

public:
    HULL();
    HULL(HULL const &) = default;
    HULL &operator=(HULL const &) = default;

    int n_planes() const { return 6; }
    void set_plane(int i, position const &P, unit_vector const &N);
    position const &P(int i) const { return P_[i]; }
    unit_vector const &N(int i) const { return N_[i]; }
    // The arrays, for a library that fills all six at once.
    position *points() { return P_; }
    unit_vector *normals() { return N_; }

    // False as soon as X lies more than tol outside some plane.
    bool clash(position const &X, double tol) const;
    // False as soon as the corner of the box deepest inside some plane lies more than tol outside.
    bool clash(box const &B, double tol) const;
    // Trims the chord (and its chain) to the hull; whether any of it is left.
    bool clash(CHORD &c, double tol) const;
};

// The hull of the piece of an analytic surface (plane, cone or cylinder, sphere, torus) over
// the box; null for any other surface and for a piece too wide for the construction.
HULL *make_analytic_hull(surface const &s, par_box const &range);
