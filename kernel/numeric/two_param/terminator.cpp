/*
 * Keeps the ends where traced curves meet a point, each with a curve slot, a safe point and a
 * tangent; two opposite ends share one branch. Tracing records a curve or a prune marker through
 * tick_branch, which stores it here and then forwards it to the last terminator of the replacement
 * chain, where the end is found again by tangent and parity. Safe points follow the same chain but
 * are stored in one place only, because they are owned. A curve forwarded to a black hole takes a
 * free end by parity alone, and the branch array grows when none is free.
 */
#include "kernel/numeric/two_param/terminator.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/fn2_curve.h"
#include "kernel/numeric/two_param/fval_2v.h"

TERMINATOR_BRANCH::TERMINATOR_BRANCH()
    : tangent_(), curve0_(nullptr), curve1_(nullptr), safe_point0_(nullptr), safe_point1_(nullptr) {}

TERMINATOR_BRANCH::~TERMINATOR_BRANCH() {
    delete safe_point0_;
    delete safe_point1_;
}

void TERMINATOR_BRANCH::set_safe_point0(FVAL_2V *v) {
    // Setting the pointer already held must not delete it, or the slot would keep a dangling
    // pointer.
    if (v != safe_point0_)
        delete safe_point0_;
    safe_point0_ = v;
}

void TERMINATOR_BRANCH::set_safe_point1(FVAL_2V *v) {
    if (v != safe_point1_)
        delete safe_point1_;
    safe_point1_ = v;
}

FVAL_2V *TERMINATOR_BRANCH::steal_safe_point0() {
    FVAL_2V *v = safe_point0_;
    safe_point0_ = nullptr;
    return v;
}

FVAL_2V *TERMINATOR_BRANCH::steal_safe_point1() {
    FVAL_2V *v = safe_point1_;
    safe_point1_ = nullptr;
    return v;
}

void TERMINATOR_BRANCH::set(TERMINATOR_BRANCH &other) {
    if (&other == this)
        return;
    tangent_ = other.tangent_;
    curve0_ = other.curve0_;
    curve1_ = other.curve1_;
    // The safe points are moved rather than shared, so that only one of the two destructors
    // deletes them.
    set_safe_point0(other.steal_safe_point0());
    set_safe_point1(other.steal_safe_point1());
}

TERMINATOR::TERMINATOR() : HELP_POINT(), branches_(new TERMINATOR_BRANCH[2]), n_(2), state_(0), replacement_(nullptr) {}

TERMINATOR::TERMINATOR(FVAL_2V *value, double fuzzy, int count, par_dir *tangents)
    : HELP_POINT(value, fuzzy), branches_(nullptr), n_(0), state_(0), replacement_(nullptr) {
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        int n = count > 0 ? count : 2;
        branches_ = new TERMINATOR_BRANCH[n];
        n_ = n;
        if (count != 0) {
            for (int i = 0; tangents != nullptr && i < count; ++i)
                branches_[i].set_tangent(tangents[i]);
        } else if (value != nullptr) {
            // A value without second derivatives has no conic, so this test comes before
            // degenerate() and the crossing tangents.
            if (value->fuu() == null)
                state_ = 1;
            else if (value->degenerate())
                state_ = 2;
            else {
                branches_[0].set_tangent(value->forward_tangent());
                branches_[1].set_tangent(value->backward_tangent());
            }
        }
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            // The destructor does not run for a constructor that raises.
            delete[] branches_;
            branches_ = nullptr;
            n_ = 0;
        }
    EXCEPTION_END
}

TERMINATOR::~TERMINATOR() { delete[] branches_; }

void TERMINATOR::set_end_curve(int i, FN2_CURVE *c) {
    // Ends 0 to n - 1 use the first slot of a branch, ends n to 2n - 1 the second. With n = 2, end
    // 3 is curve1 of branch 1.
    if (i < 0 || i >= 2 * n_)
        return;
    if (i < n_)
        branches_[i].set_curve0(c);
    else
        branches_[i - n_].set_curve1(c);
}

FVAL_2V *TERMINATOR::end_safe_point(int i) const {
    if (i < 0 || i >= 2 * n_)
        return nullptr;
    return i < n_ ? branches_[i].safe_point0() : branches_[i - n_].safe_point1();
}

void TERMINATOR::hold_safe_point(int i, FVAL_2V *v) {
    if (i < 0 || i >= 2 * n_) {
        // The caller has already given v away, so an end out of range must still delete it.
        delete v;
        return;
    }
    if (i < n_)
        branches_[i].set_safe_point0(v);
    else
        branches_[i - n_].set_safe_point1(v);
}

FN2_CURVE *TERMINATOR::branch(int i) const {
    if (i < 0 || i >= 2 * n_)
        return nullptr;
    return i < n_ ? branches_[i].curve0() : branches_[i - n_].curve1();
}

par_dir TERMINATOR::tangent(int i) const {
    if (i < 0 || i >= 2 * n_)
        return par_dir();
    return i < n_ ? branches_[i].tangent() : -branches_[i - n_].tangent();
}

// The pruned and boundary markers count as visited; a semi-pruned end counts as open, like an
// empty one.
bool TERMINATOR::visited(int i) const {
    FN2_CURVE *c = branch(i);
    return c != nullptr && c != _semi_pruned;
}

bool TERMINATOR::boundary_branch(int i) const { return branch(i) == _dummy; }
bool TERMINATOR::pruned_branch(int i) const { return branch(i) == _pruned; }

bool TERMINATOR::isolated() const {
    for (int i = 0; i < 2 * n_; ++i)
        if (branch(i) != _pruned)
            return false;
    return true;
}

void TERMINATOR::prune_branch(int i) { tick_branch(i, _pruned); }
void TERMINATOR::semi_prune_branch(int i) { tick_branch(i, _semi_pruned); }

void TERMINATOR::tick_branch(int i, FN2_CURVE *c) {
    // A curve that takes a semi-pruned end prunes the opposite end. The old marker has to be read
    // before set_end_curve overwrites it. With n = 2, a curve at semi-pruned end 1 prunes end 3.
    if (branch(i) == _semi_pruned && c != _pruned && c != _semi_pruned)
        prune_branch(opposite_branch(i));
    set_end_curve(i, c);
    if (replacement_ != nullptr) {
        TERMINATOR *R = replacement();
        if (R == this)
            return;
        if (R->black_hole())
            R->tick_black_hole_branch(i % 2, c);
        else
            R->tick_branch(R->match_tangent(tangent(i), i % 2), c);
    }
}

void TERMINATOR::tick_black_hole_branch(int parity, FN2_CURVE *c) {
    int p = parity != 0 ? 1 : 0;
    int j = p;
    while (j < 2 * n_ && branch(j) != nullptr)
        j += 2;
    if (j >= 2 * n_) {
        // Grow so that every end keeps its parity.
        int n = n_;
        // Backward ends are numbered from n, so one more branch shifts them by one; moving their
        // slots up one branch makes the shift two. With n = 2, old end 2 becomes end 4 of 6. Two
        // more branches give a shift of two without moving slots.
        int grow = (p == 0 && n % 2 == 1) ? 2 : 1;
        TERMINATOR_BRANCH *b = new TERMINATOR_BRANCH[n + grow];
        for (int k = 0; k < n; ++k) {
            if (grow == 2) {
                b[k].set(branches_[k]);
            } else {
                b[k].set_curve0(branches_[k].curve0());
                b[k].set_safe_point0(branches_[k].steal_safe_point0());
                b[k + 1].set_curve1(branches_[k].curve1());
                b[k + 1].set_safe_point1(branches_[k].steal_safe_point1());
            }
        }
        delete[] branches_;
        branches_ = b;
        // Both candidates are empty: n is the forward end of the first new branch, and n + 1 is
        // either the backward end of branch 0 (grown by one) or the forward end of the second new
        // branch (grown by two).
        j = (n % 2 == p) ? n : n + 1;
        n_ = n + grow;
    }
    tick_branch(j, c);
}

void TERMINATOR::set_safe_point(int i, FVAL_2V *v) {
    if (replacement_ != nullptr) {
        TERMINATOR *R = replacement();
        if (R != this) {
            R->hold_safe_point(R->match_tangent(tangent(i), i % 2), v);
            return;
        }
    }
    hold_safe_point(i, v);
}

int TERMINATOR::match_tangent(par_vec const &d, int parity) const {
    int r = parity != 0 ? 1 : 0;
    if (n_ == 1)
        return r;
    bool even = n_ % 2 == 0;
    if (n_ > 2) {
        // With an even n, ends i and i + n have the same parity, so the forward ends are scanned
        // by absolute value and the sign picks the side afterwards. With an odd n they differ in
        // parity, so the scan covers all 2n ends. With n = 2 and parity 1 the choice is between
        // ends 1 and 3, by sign alone.
        int limit = even ? n_ : 2 * n_;
        double best = 0.0;
        for (int i = r; i < limit; i += 2) {
            double s = par_vec(tangent(i)) % d;
            if (even && s < 0.0)
                s = -s;
            if (s > best) {
                best = s;
                r = i;
            }
        }
    }
    if (even && d % par_vec(tangent(r)) < 0.0)
        r += n_;
    if (r >= 2 * n_)
        r = 0;
    return r;
}

// Compares only the ends numbered next to i, wrapping round, and returns the one whose tangent is
// closer to that of i; a tie goes to i + 1. With n = 2 and i = 0 these are ends 1 and 3, whose
// tangents are opposite.
int TERMINATOR::antiparallel_branch(int i) const {
    int m = 2 * n_;
    int up = (i + 1) % m;
    int down = (i - 1 + m) % m;
    par_vec t = tangent(i);
    return par_vec(tangent(down)) % t > par_vec(tangent(up)) % t ? down : up;
}

void TERMINATOR::overwrite(FVAL_2V &v, double fuzzy) {
    if (fval_ == nullptr)
        fval_ = v.copy();
    else
        *fval_ = v;
    fuzzy_ = fuzzy;
    if (v.degenerate())
        state_ = 2;
    // A black hole keeps its old tangents, and stays a black hole even when the new value is not
    // degenerate.
    if (state_ == 2)
        return;
    if (n_ <= 1) {
        par_dir t = v.tangent();
        // A tangent line can come with either sign. Turning it to agree with the old tangent keeps
        // the end numbers, and the curves recorded under them, on the same side.
        branches_[0].set_tangent(par_vec(t) % par_vec(branches_[0].tangent()) > 0.0 ? t : -t);
    } else if (n_ == 2) {
        par_dir f = v.forward_tangent();
        par_dir b = v.backward_tangent();
        branches_[0].set_tangent(par_vec(f) % par_vec(branches_[0].tangent()) > 0.0 ? f : -f);
        branches_[1].set_tangent(par_vec(b) % par_vec(branches_[1].tangent()) > 0.0 ? b : -b);
    }
}

void TERMINATOR::set_replacement(TERMINATOR *t) {
    if (t == this)
        return;
    replacement_ = t;
    // The radius is taken over at this moment; later changes to the radius of t do not reach this
    // terminator.
    if (t != nullptr)
        fuzzy_ = t->fuzzy_;
}

TERMINATOR *TERMINATOR::replacement() {
    TERMINATOR *t = this;
    // A chain that comes back on itself stops where it would repeat.
    for (int guard = 0; t->replacement_ != nullptr && t->replacement_ != this && guard < 100000; ++guard)
        t = t->replacement_;
    return t;
}

template <>
TERMINATOR &null_ref_object<TERMINATOR>() {
    static TERMINATOR sentinel;
    return sentinel;
}
