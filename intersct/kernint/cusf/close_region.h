#pragma once
// CLOSE_REGION: a stretch of curve (a piece of a span's chord) that came close to one patch of
// the surface, with the feet of its ends on the surface. The intersector keeps its regions in
// order of their start parameter, joins those that overlap, and runs the root finder once on
// each.

#include "kernel/bounded/chord.h"
#include "kernel/bounded/svec.h"

class BISPAN;

class CLOSE_REGION {
    CHORD chord_;
    BISPAN *bispan_;  // not owned
    SVEC start_foot_;
    SVEC end_foot_;
    CLOSE_REGION *next_;

    int relax_end(CVEC &P, SVEC &foot);

public:
    CLOSE_REGION(CHORD const &piece, BISPAN *patch);
    CLOSE_REGION(CLOSE_REGION const &) = delete;
    CLOSE_REGION &operator=(CLOSE_REGION const &) = delete;
    ~CLOSE_REGION();

    // The feet of the chord's ends: 1 when found without moving away from the point.
    int relax_start();
    int relax_end();
    // Joins the successor into this region when they overlap; 1 when joined (and deleted).
    int merge_next();

    CHORD &chord() { return chord_; }
    CVEC &A() { return chord_.A(); }
    CVEC &B() { return chord_.B(); }
    BISPAN *bispan() const { return bispan_; }
    SVEC &start_foot() { return start_foot_; }
    SVEC &end_foot() { return end_foot_; }
    CLOSE_REGION *next() const { return next_; }
    void set_next(CLOSE_REGION *n) { next_ = n; }
};

// The foot belongs to the patch: in its box, or (with a normal inside its normal cone) in its
// box widened by half its size on every side.
int foot_in_bispan(SVEC &foot, BISPAN *patch);
