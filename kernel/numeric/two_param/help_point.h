#pragma once
// HELP_POINT: a known point of a two-parameter function's zero set (an entry, exit, turning,
// isolated or plain start point). It owns its value; points that describe one curve from
// its two ends are tied into a partner ring. Three marker curves stand in the curve fields
// of help points and terminator ends instead of a traced curve.
// Help points are not copied: each owns its value and belongs to one ring.

#include "kernel/kernutil/vector/param.h"

class FVAL_2V;
class FN2_CURVE;
class surf_surf_term;  // end point record of a surface-surface intersection

class HELP_POINT {
protected:
    FVAL_2V *fval_;
    HELP_POINT *next_;
    double fuzzy_;
    HELP_POINT *partner_;
    FN2_CURVE *curve_;
    surf_surf_term *term_;

public:
    // Process-wide empty marker curves, made at load.
    static FN2_CURVE *_dummy;        // the end runs along or out of the box boundary
    static FN2_CURVE *_pruned;       // nothing to trace here
    static FN2_CURVE *_semi_pruned;  // provisionally closed: counts as not visited

    // No value, fuzzy radius null, alone in its ring.
    HELP_POINT();
    // Takes ownership of value.
    HELP_POINT(FVAL_2V *value, double fuzzy);
    HELP_POINT(HELP_POINT const &) = delete;
    HELP_POINT &operator=(HELP_POINT const &) = delete;
    // Deletes the value and leaves the ring.
    virtual ~HELP_POINT();

    FVAL_2V *fval() const { return fval_; }
    par_pos const &uv() const;
    HELP_POINT *next() const { return next_; }
    void set_next(HELP_POINT *p) { next_ = p; }
    double fuzzy() const { return fuzzy_; }
    void set_fuzzy(double f) { fuzzy_ = f; }
    // A fuzzy radius is set (points on the box boundary carry one).
    bool boundary() const;
    FN2_CURVE *curve() const { return curve_; }
    // c, or _pruned when c is null.
    void set_curve(FN2_CURVE *c);
    // The next ring member; null when alone.
    HELP_POINT *partner() const;
    // The other member of a ring of exactly two; else null.
    HELP_POINT *unique_partner() const;
    surf_surf_term *obri_term() const { return term_; }
    void set_obri_term(surf_surf_term *t) { term_ = t; }

    friend void HPT_make_partners(HELP_POINT *a, HELP_POINT *b);
};

// Neither is alone and b is in a's ring.
int HPT_partners(HELP_POINT *a, HELP_POINT *b);
// Joins the rings of a and b (nothing when they are already one ring).
void HPT_make_partners(HELP_POINT *a, HELP_POINT *b);
