#pragma once
// VBL_SING_LIST: a chain of records of the singular (collapsed) sides of a vertex blend. A
// record is trimmed once a thin strip along its side has been cut away: it then keeps the two
// (u, v) ends of the cut, the fractions of the two neighbouring sides at which they lie, and
// the curve of the cut in space (owned). Each record owns the rest of its chain only through
// kill().

#include "kernel/kernutil/vector/param.h"

class curve;

class VBL_SING_LIST {
    int side_;
    VBL_SING_LIST *next_;
    int trimmed_;
    par_pos uv0_;
    par_pos uv1_;
    double first_;
    double second_;
    curve *cur_;  // owned

public:
    // An untrimmed record of the side, in front of next; positions (0, 0), no curve.
    VBL_SING_LIST(int side, VBL_SING_LIST *next);
    // The record alone (next null), its curve copied.
    VBL_SING_LIST(VBL_SING_LIST const &other);
    // Every field but the curve as it stands; the curve is copied, so that each record owns
    // its own. next is taken over as it stands.
    VBL_SING_LIST &operator=(VBL_SING_LIST const &other);
    // Deletes the record's curve, never the rest of the chain.
    ~VBL_SING_LIST();

    int boundary() const { return side_; }
    VBL_SING_LIST *next() const { return next_; }
    int trimmed() const { return trimmed_; }
    par_pos const &uv0() const { return uv0_; }
    par_pos const &uv1() const { return uv1_; }
    double first() const { return first_; }
    double second() const { return second_; }
    double trim_next() const { return first_; }
    double trim_prev() const { return second_; }
    curve *cur() const { return cur_; }

    // A copy of the chain from this record on, curves copied.
    VBL_SING_LIST *copy() const;
    // Deletes the chain from this record on.
    void kill();
    // The first untrimmed record from this one on; null when none.
    VBL_SING_LIST *check_untrimmed();
    // The number of records from this one on, and of those untrimmed.
    int n() const;
    int n_untrimmed() const;
    // Marks the record trimmed with the two ends of the cut and the two fractions.
    void trim(par_pos const &a, par_pos const &b, double first, double second);
    // Takes the curve, deleting the one held before.
    void set_cur(curve *c);
};
