#pragma once
// The registry of per-surface mass routines, keyed by surface type (1 plane, 2 cone, 3 sphere,
// 4 torus, 10 spline, 30 mesh surface). An entry is a static object of the unit holding the
// routine: it links at load, unlinks at unload, and the entry registered last for a key is found.

#include "kernel/kernutil/registry/polyadic_function.h"

class COEDGE;
class curve;
class FACE;
class mass_property;
class plane;
class surface;

// (face, the face's surface copied with the face's sense applied, projection plane, which: 0
// volume and both moments, 1 volume and first moment, 2 volume, 3 only count the integrals,
// absolute tolerances of the volume, first and second moments, integral counter).
typedef mass_property (*massprop_function)(FACE *face, surface const &surf, plane const &proj, int which,
                                           double tol_volume, double tol_first, double tol_second, int &count);

class massprop_calculator : public monadic_function_entry {
    massprop_function fn;

public:
    massprop_calculator(int type, massprop_function routine);
    massprop_function routine() const { return fn; }
};

// The routine registered for surf.type(); null when none is, and for NULL_REF.
massprop_function find_massprop_function(surface const &surf);

// A new copy of the coedge's edge curve in the coedge's direction; MASS_UNDEF_COEDGE_GEOM for an
// edge without a curve or with one of a kind restore kept but does not know.
curve *coedge_mass_curve(COEDGE *coedge);
