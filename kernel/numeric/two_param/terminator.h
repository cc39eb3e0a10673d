#pragma once
// TERMINATOR: a help point where traced zero curves end or branch: a crossing, a black hole
// (the second-order model vanishes) or a singular point (no second derivatives). A
// terminator with n branches has 2n ends: end i < n runs forward along branch i, end n + i
// backward along it. A terminator merged into another passes every later record on to the
// last terminator of its replacement chain. Neither class is copied: each owns its safe
// points and branch array.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/numeric/two_param/help_point.h"

class TERMINATOR_BRANCH {
    par_dir tangent_;
    FN2_CURVE *curve0_;
    FN2_CURVE *curve1_;
    FVAL_2V *safe_point0_;
    FVAL_2V *safe_point1_;

public:
    // Zero tangent, no curves, no safe points.
    TERMINATOR_BRANCH();
    TERMINATOR_BRANCH(TERMINATOR_BRANCH const &) = delete;
    TERMINATOR_BRANCH &operator=(TERMINATOR_BRANCH const &) = delete;
    ~TERMINATOR_BRANCH();

    par_dir const &tangent() const { return tangent_; }
    void set_tangent(par_dir const &t) { tangent_ = t; }
    FN2_CURVE *curve0() const { return curve0_; }
    FN2_CURVE *curve1() const { return curve1_; }
    void set_curve0(FN2_CURVE *c) { curve0_ = c; }
    void set_curve1(FN2_CURVE *c) { curve1_ = c; }
    FVAL_2V *safe_point0() const { return safe_point0_; }
    FVAL_2V *safe_point1() const { return safe_point1_; }
    // Deletes the safe point held, then holds v.
    void set_safe_point0(FVAL_2V *v);
    void set_safe_point1(FVAL_2V *v);
    // Returns the safe point held and forgets it.
    FVAL_2V *steal_safe_point0();
    FVAL_2V *steal_safe_point1();
    // Takes over other's tangent, curves and safe points; other keeps no safe points.
    void set(TERMINATOR_BRANCH &other);
};

class TERMINATOR : public HELP_POINT {
    TERMINATOR_BRANCH *branches_;
    int n_;
    int state_;  // 0 plain, 1 singular, 2 black hole
    TERMINATOR *replacement_;

    // The slots of end i (i in 0 .. 2n - 1).
    void set_end_curve(int i, FN2_CURVE *c);
    FVAL_2V *end_safe_point(int i) const;
    void hold_safe_point(int i, FVAL_2V *v);

public:
    // Two branches, plain, not merged.
    TERMINATOR();
    // Owns value. count > 0: that many branches with the given tangents; count < 0: two
    // branches with zero tangents; count 0: singular without second derivatives, a black hole
    // when the value is degenerate, else the two crossing lines of the value's conic.
    TERMINATOR(FVAL_2V *value, double fuzzy, int count, par_dir *tangents);
    TERMINATOR(TERMINATOR const &) = delete;
    TERMINATOR &operator=(TERMINATOR const &) = delete;
    ~TERMINATOR() override;

    TERMINATOR *next() const { return static_cast<TERMINATOR *>(next_); }
    int n_branch() const { return 2 * n_; }
    FN2_CURVE *branch(int i) const;
    FVAL_2V *safe_point(int i) const { return end_safe_point(i); }
    par_dir tangent(int i) const;
    int opposite_branch(int i) const { return i < n_ ? i + n_ : i - n_; }
    TERMINATOR_BRANCH *branches() const { return branches_; }

    bool visited(int i) const;
    bool boundary_branch(int i) const;
    bool pruned_branch(int i) const;
    // Every end is pruned.
    bool isolated() const;

    void prune_branch(int i);
    void semi_prune_branch(int i);
    void tick_branch(int i, FN2_CURVE *c);
    // Records c at a free end of the given parity, growing the branches when none is free.
    void tick_black_hole_branch(int parity, FN2_CURVE *c);
    // Takes ownership of v.
    void set_safe_point(int i, FVAL_2V *v);
    // The end whose tangent best matches d among the ends of the given parity.
    int match_tangent(par_vec const &d, int parity) const;
    int antiparallel_branch(int i) const;
    // Takes v's contents and the fuzzy radius; re-derives the tangents.
    void overwrite(FVAL_2V &v, double fuzzy);

    int state() const { return state_; }
    bool singular() const { return state_ == 1; }
    void set_singular() { state_ = 1; }
    bool black_hole() const { return state_ == 2; }
    void set_black_hole() { state_ = 2; }
    // The terminator this one was merged into; null when not merged.
    TERMINATOR *merged() const { return replacement_; }
    void set_replacement(TERMINATOR *t);
    // The last terminator of the replacement chain (itself when not merged).
    TERMINATOR *replacement();
};

// The null reference of a terminator (a marching step returns it when it records nothing).
template <>
TERMINATOR &null_ref_object<TERMINATOR>();
