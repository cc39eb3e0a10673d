/*
 * Stores the intervals on which a law's inputs are defined, with topologies and special points,
 * all copied into arrays the domain owns. The constructors store at least one interval and range()
 * clamps its index into the stored ones, so the bound queries and string() read through it without
 * checks of their own. The dimension is kept apart from the number of intervals, and the last
 * interval answers for inputs beyond it.
 */
#include "kernel/kernutil/law/law_domain.h"

#include <stdio.h>
#include <string.h>

namespace {
// A domain always stores at least one interval, so every query has one to read.
interval const whole_line = unbounded_interval();
}  // namespace

law_domain::law_domain()
    : intervals_(new interval[1]), topologies_(nullptr), dimension_(1), points_(nullptr),
      point_kinds_(nullptr), point_count_(0), interval_count_(1) {
    intervals_[0] = whole_line;
}

law_domain::law_domain(interval range, interval_topo_type topo)
    : intervals_(new interval[1]), topologies_(new interval_topo_type[1]), dimension_(1),
      points_(nullptr), point_kinds_(nullptr), point_count_(0), interval_count_(1) {
    intervals_[0] = range;
    topologies_[0] = topo;
}

// A count of 0 or less gives dimension 0 but still stores one interval, the whole line. A null
// ranges makes every interval the whole line.
law_domain::law_domain(interval *ranges, int n, interval_topo_type *topos)
    : intervals_(nullptr), topologies_(nullptr), dimension_(n > 0 ? n : 0), points_(nullptr),
      point_kinds_(nullptr), point_count_(0), interval_count_(n > 0 ? n : 1) {
    intervals_ = new interval[interval_count_];
    topologies_ = new interval_topo_type[interval_count_];
    for (int i = 0; i < interval_count_; ++i) {
        intervals_[i] = (n > 0 && ranges) ? ranges[i] : whole_line;
        topologies_[i] = (n > 0 && topos) ? topos[i] : 2;
    }
}

law_domain::~law_domain() {
    delete[] intervals_;
    delete[] topologies_;
    delete[] points_;
    delete[] point_kinds_;
}

// Replaces the earlier points; a null points or kinds array is read as zeros, and n of 0 or less
// leaves none. The arguments must not point into this domain's own arrays, which are freed before
// the copy.
void law_domain::set_points(int n, double *points, int *kinds) {
    delete[] points_;
    delete[] point_kinds_;
    points_ = nullptr;
    point_kinds_ = nullptr;
    point_count_ = n > 0 ? n : 0;
    if (point_count_ > 0) {
        points_ = new double[point_count_];
        point_kinds_ = new int[point_count_];
        for (int i = 0; i < point_count_; ++i) {
            points_[i] = points ? points[i] : 0.0;
            point_kinds_[i] = kinds ? kinds[i] : 0;
        }
    }
}

// With two intervals stored, range(-1) reads interval 0 and range(5) reads interval 1.
interval const &law_domain::range(int i) const {
    if (i < 0)
        i = 0;
    if (i >= interval_count_)
        i = interval_count_ - 1;
    return intervals_[i];
}

interval_topo_type law_domain::topology(int i) const {
    // A domain from the default constructor has no topology array and answers the same 2 that the
    // array constructor fills in.
    if (!topologies_)
        return 2;
    if (i < 0)
        i = 0;
    if (i >= interval_count_)
        i = interval_count_ - 1;
    return topologies_[i];
}

double law_domain::greatest_lower_bound(int i) const { return range(i).start_pt(); }

double law_domain::least_upper_bound(int i) const { return range(i).end_pt(); }

bool law_domain::bounded_below() const { return intervals_[0].bounded_below(); }

bool law_domain::bounded_above() const { return intervals_[0].bounded_above(); }

bool law_domain::finite() const { return intervals_[0].finite(); }

char *law_domain::string() const {
    // Dimension 2 with one stored interval prints that interval twice, through the clamp in
    // range().
    int const n = dimension_ == 1 || dimension_ == 2 ? dimension_ : interval_count_;
    size_t cap = 64;
    char *text = new char[cap];
    text[0] = '\0';
    size_t used = 0;
    for (int i = 0; i < n; ++i) {
        char chunk[400];
        snprintf(chunk, sizeof chunk, i + 1 < n ? "%lf %lf " : "%lf %lf\n", range(i).start_pt(),
                 range(i).end_pt());
        size_t const len = strlen(chunk);
        // Room is needed for the chunk and its terminator: with 50 characters used and 20 to come,
        // 71 exceeds 64 and the buffer grows to 142.
        if (used + len + 1 > cap) {
            size_t const grown = (used + len + 1) * 2;
            char *bigger = new char[grown];
            memcpy(bigger, text, used + 1);
            delete[] text;
            text = bigger;
            cap = grown;
        }
        // Copies the terminator too, so the text is a complete string after every pass.
        memcpy(text + used, chunk, len + 1);
        used += len;
    }
    return text;
}
