#pragma once
// The registry of per-surface area calculators, keyed by surface type (1 plane, 2 cone,
// 3 sphere, 4 torus, 10 spline, 30 mesh surface). An entry is a static object of the unit
// holding the calculator: it links at load, unlinks at unload, and the entry registered last for
// a key is found.

#include "kernel/kernutil/registry/polyadic_function.h"

class COEDGE;
class curve;
class FACE;
class area_property;
class position;
class surface;
class unit_vector;

// (face, the face's surface copied with the face's sense applied, absolute tolerance, achieved
// absolute error, the frame the moments are given in: origin and two orthogonal axes).
typedef area_property (*facearea_function)(FACE *face, surface const &surf, double tol, double &achieved,
                                           position &origin, unit_vector &e1, unit_vector &e2);

class facearea_calculator : public monadic_function_entry {
    facearea_function fn;

public:
    facearea_calculator(int type, facearea_function calculator);
    facearea_function calculator() const { return fn; }
};

// The calculator registered for surf.type(); null when none is, and for NULL_REF.
facearea_function find_facearea_function(surface const &surf);

// A new copy of the coedge's edge curve in the coedge's direction; AREA_UNDEF_EDGE_GEOM for an
// edge without a curve or with one of a kind restore kept but does not know.
curve *coedge_area_curve(COEDGE *coedge);
