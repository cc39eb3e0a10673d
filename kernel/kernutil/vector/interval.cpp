/*
 * Does arithmetic and comparisons on ranges whose kind tells which of the two stored ends are real
 * bounds. An operator first settles which bounds the result has, then works on the numbers; the
 * number at an unbounded end is a mere filler. The compound operators deal with empty ranges
 * before anything else, and for sums, differences and intersections an empty operand makes the
 * result empty. Overlap, containment and near-miss intersections use resabs, equality uses resnor.
 */
#include "kernel/kernutil/vector/interval.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// The null interval: the whole real line.
constinit interval null_interval_ref = unbounded_interval();

// The kind of a result from whether it is bounded below and above.
interval_type kind_of(bool below, bool above) {
    if (below)
        return above ? finite_interval : finite_below_interval;
    return above ? finite_above_interval : infinite_interval;
}

// Bounded below only and bounded above only exchanged.
interval_type swapped(interval_type k) {
    if (k == finite_below_interval)
        return finite_above_interval;
    if (k == finite_above_interval)
        return finite_below_interval;
    return k;
}
}  // namespace

template <>
interval &null_ref_object<interval>() {
    return null_interval_ref;
}

// With unknown_interval the kind follows from which ends are present, and two present ends are
// sorted, so 5 and 2 give [2, 5]. With another kind the caller's choice stands, whichever ends are
// missing.
interval::interval(interval_type k, double const &lo, double const &hi) {
    bool has_lo = !is_null_ref(lo);
    bool has_hi = !is_null_ref(hi);
    if (k == unknown_interval) {
        if (has_lo && has_hi) {
            start_ = lo < hi ? lo : hi;
            end_ = lo < hi ? hi : lo;
            type_ = finite_interval;
        } else if (has_lo) {
            start_ = lo;
            // A filler, like the 1.0 used for a missing start; the kind keeps it from being taken
            // as a bound.
            end_ = 0.0;
            type_ = finite_below_interval;
        } else if (has_hi) {
            start_ = 1.0;
            end_ = hi;
            type_ = finite_above_interval;
        } else {
            start_ = 1.0;
            end_ = 0.0;
            type_ = infinite_interval;
        }
        return;
    }
    type_ = k;
    if (has_lo && has_hi) {
        start_ = lo;
        end_ = hi;
        // Only a finite range is sorted. In a half-bounded one a single number is a bound, and an
        // exchange would put it at the wrong end.
        if (k == finite_interval && lo > hi) {
            start_ = hi;
            end_ = lo;
        }
    } else if (has_lo) {
        // The one value given fills both ends, so a finite kind becomes a point.
        start_ = end_ = lo;
    } else if (has_hi) {
        start_ = end_ = hi;
    } else {
        start_ = 1.0;
        end_ = 0.0;
    }
}

// Mirrors the range about 0: [2, 5] becomes [-5, -2], and a range from 2 upwards becomes one up to
// -2. The old start is kept in s because start_ is overwritten first.
void interval::negate() {
    type_ = swapped(type_);
    if (empty() || infinite())
        return;
    double s = start_;
    start_ = -end_;
    end_ = -s;
}

interval operator-(interval const &i) {
    if (i.empty() || i.infinite())
        return i;
    return interval(-i.end_, -i.start_, swapped(i.type_));
}

// The far end gives the near one: 10 - [2, 5] is [5, 8].
interval operator-(double x, interval const &i) {
    return interval(x - i.end_, x - i.start_, swapped(i.type_));
}

interval &interval::operator+=(interval const &j) {
    if (empty())
        return *this;
    if (j.empty()) {
        *this = j;
        return *this;
    }
    // A sum is bounded on a side only if both operands are: [1, 2] plus a range from 3 upwards is
    // a range from 4 upwards.
    bool below = bounded_below() && j.bounded_below();
    bool above = bounded_above() && j.bounded_above();
    start_ += j.start_;
    end_ += j.end_;
    type_ = kind_of(below, above);
    return *this;
}

interval &interval::operator-=(interval const &j) {
    if (empty())
        return *this;
    if (j.empty()) {
        *this = j;
        return *this;
    }
    // Opposite ends pair up, as the least difference takes away the greatest value: [5, 8] - [1,
    // 2] is [3, 7].
    bool below = bounded_below() && j.bounded_above();
    bool above = bounded_above() && j.bounded_below();
    start_ -= j.end_;
    end_ -= j.start_;
    type_ = kind_of(below, above);
    return *this;
}

interval &interval::operator*=(double x) {
    if (empty())
        return *this;
    // A factor of 0 comes here and keeps the kind, so [2, 5] becomes [0, 0]. A negative one
    // exchanges the ends: [2, 5] times -2 is [-10, -4].
    if (x >= 0.0) {
        start_ *= x;
        end_ *= x;
    } else {
        double s = start_;
        start_ = end_ * x;
        end_ = s * x;
        type_ = swapped(type_);
    }
    return *this;
}

interval &interval::operator/=(double x) {
    if (empty())
        return *this;
    if (x == 0.0) {
        // The ends stay undivided, which does no harm because an infinite range has no bounds to
        // read.
        type_ = infinite_interval;
    } else if (x > 0.0) {
        start_ /= x;
        end_ /= x;
    } else {
        double s = start_;
        start_ = end_ / x;
        end_ = s / x;
        type_ = swapped(type_);
    }
    return *this;
}

interval &interval::operator|=(interval const &j) {
    if (empty()) {
        *this = j;
        return *this;
    }
    if (j.empty())
        return *this;
    bool below = bounded_below() && j.bounded_below();
    bool above = bounded_above() && j.bounded_above();
    // Fillers may be compared here: if either start is not a bound, below is false and start_ no
    // longer counts. A gap is filled in, so [0, 1] and [3, 4] give [0, 4].
    if (j.start_ < start_)
        start_ = j.start_;
    if (j.end_ > end_)
        end_ = j.end_;
    type_ = kind_of(below, above);
    return *this;
}

interval &interval::operator&=(interval const &j) {
    if (empty())
        return *this;
    if (j.empty()) {
        *this = j;
        return *this;
    }
    bool below = bounded_below() || j.bounded_below();
    bool above = bounded_above() || j.bounded_above();
    // Being unbounded is tested before the comparison, since start_ may then be a filler that
    // looks tighter than the real bound of j.
    if (j.bounded_below() && (unbounded_below() || start_ < j.start_))
        start_ = j.start_;
    if (j.bounded_above() && (unbounded_above() || end_ > j.end_))
        end_ = j.end_;
    type_ = kind_of(below, above);
    if (type_ == finite_interval && start_ > end_) {
        // Ends crossed by no more than resabs count as touching and meet at their middle. [0, 1]
        // with [1 + resabs/2, 3] gives the point 1 + resabs/4, while a wider gap gives the empty
        // interval.
        if (start_ - end_ > resabs) {
            *this = interval();
        } else {
            double m = (start_ + end_) * 0.5;
            start_ = m;
            end_ = m;
        }
    }
    return *this;
}

int operator&&(interval const &i, interval const &j) {
    if (i.empty() || j.empty())
        return 0;
    // first is the range that reaches lower, so only its end and the start of the other decide.
    interval const *first;
    interval const *second;
    if (i.unbounded_below()) {
        if (j.unbounded_below())
            return 1;
        first = &i;
        second = &j;
    } else if (j.unbounded_below()) {
        first = &j;
        second = &i;
    } else if (i.start_pt() < j.start_pt()) {
        first = &i;
        second = &j;
    } else {
        first = &j;
        second = &i;
    }
    if (first->unbounded_above())
        return 1;
    return first->end_pt() + resabs > second->start_pt() ? 1 : 0;
}

bool operator>>(interval const &i, interval const &j) {
    if (is_null_ref(i))
        return true;
    if (is_null_ref(j))
        return false;
    // Tested before i, so an empty range lies even in an empty one.
    if (j.empty())
        return true;
    if (i.empty())
        return false;
    if (i.bounded_below()) {
        if (j.unbounded_below() || i.start_pt() - resabs > j.start_pt())
            return false;
    }
    if (i.unbounded_above())
        return true;
    if (j.unbounded_above())
        return false;
    return i.end_pt() + resabs >= j.end_pt();
}

// Equality within a tolerance does not chain: starts of 0, 0.8 resnor and 1.6 resnor match their
// neighbours, but the first does not match the last.
bool operator==(interval const &i, interval const &j) {
    if (i.type() != j.type())
        return false;
    if (i.bounded_below() && fabs(i.start_pt() - j.start_pt()) > resnor)
        return false;
    if (i.bounded_above() && fabs(i.end_pt() - j.end_pt()) > resnor)
        return false;
    return true;
}

void interval::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    // Comes first because the null interval is also infinite and would otherwise print as inf :
    // inf.
    if (is_null_ref(*this)) {
        obri_fprintf(fp, "NULL");
        return;
    }
    if (empty()) {
        obri_fprintf(fp, "empty");
        return;
    }
    if (unbounded_below())
        obri_fprintf(fp, "inf");
    else
        debug_real(start_, fp);
    obri_fprintf(fp, " : ");
    if (unbounded_above())
        obri_fprintf(fp, "inf");
    else
        debug_real(end_, fp);
}
