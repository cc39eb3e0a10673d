/*
 * Evaluates paths of one parameter through a small cache keyed by the exact parameter value. A
 * curve item first asks its cache for a hit; on a miss the shared evaluator calls back into the
 * curve, stores position and derivatives together, and answers from the new entry. The base class
 * supplies neutral answers for items without a path.
 */
#include "kernel/kernutil/law/path_law_data.h"

#include <limits.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/law_errmod.h"

law_data_cache::law_data_cache(int levels, int derivs)
    : levels_(0), derivs_(0), stamps_(nullptr), params_(nullptr), pos_(nullptr), d1_(nullptr), d2_(nullptr) {
    set_levels(levels, derivs);
}

law_data_cache::~law_data_cache() { clear(); }

// The pointers are nulled because set_levels may stop right after this with no levels, and the
// destructor then deletes them again.
void law_data_cache::clear() {
    delete[] stamps_;
    delete[] params_;
    delete[] pos_;
    delete[] d1_;
    delete[] d2_;
    stamps_ = nullptr;
    params_ = nullptr;
    pos_ = nullptr;
    d1_ = nullptr;
    d2_ = nullptr;
    levels_ = 0;
}

void law_data_cache::set_levels(int levels, int derivs) {
    clear();
    derivs_ = derivs;
    if (levels <= 0)
        return;
    stamps_ = new int[levels];
    params_ = new double[levels];
    pos_ = new position[levels];
    d1_ = new vector[levels];
    d2_ = new vector[levels];
    for (int i = 0; i < levels; ++i) {
        stamps_[i] = 0;
        params_[i] = 0.0;
    }
    levels_ = levels;
}

// Needs at least one level. Stamps grow with each take, so the smallest marks the oldest entry; a
// hit does not renew its stamp.
int law_data_cache::take(double t) {
    // A stamp at INT_MAX cannot grow further, so all entries are marked empty and numbering starts
    // again. This costs only the cached values.
    for (int i = 0; i < levels_; ++i)
        if (stamps_[i] == INT_MAX) {
            for (int j = 0; j < levels_; ++j)
                stamps_[j] = 0;
            break;
        }
    int best = 0;
    for (int i = 1; i < levels_; ++i)
        if (stamps_[i] < stamps_[best])
            best = i;
    int const low = stamps_[best];
    // With 4 levels, empty entries are stamped 1, 2, 3, 4 in turn; the fifth take reuses entry 0
    // and stamps it 1 + 4 = 5, which makes it the newest.
    if (low == 0)
        stamps_[best] = best + 1;
    else
        stamps_[best] = low > INT_MAX - levels_ ? INT_MAX : low + levels_;
    params_[best] = t;
    return best;
}

vector law_data_cached_eval(law_data_cache &cache, double t, int which, int err,
                            void (*fn)(void *ctx, double t, int n, position &P, vector &d1, vector &d2),
                            void *ctx) {
    if (cache.levels() > 0 && cache.derivs() >= which) {
        int i = cache.find(t);
        if (i < 0) {
            int const n = cache.derivs();
            if (n < 0 || n > 2)
                sys_error(err);
            position P;
            vector d1, d2;
            // All the derivatives the cache keeps are computed, not just the one asked for, so a
            // later request at the same t is a hit. The entry is taken only after fn returns, so
            // an evaluation that raises leaves the cache unchanged.
            fn(ctx, t, n, P, d1, d2);
            i = cache.take(t);
            cache.pos(i) = P;
            cache.d1(i) = d1;
            cache.d2(i) = d2;
        }
        switch (which) {
        case 0:
            return cache.pos(i) - position(0, 0, 0);
        case 1:
            return cache.d1(i);
        case 2:
            return cache.d2(i);
        default:
            sys_error(err);
            return vector();
        }
    }
    // Reached when there is no cache or it keeps too few derivatives, for example which 2 with a
    // cache of one; the result is not stored.
    if (which < 0 || which > 2)
        sys_error(err);
    position P;
    vector d1, d2;
    fn(ctx, t, which, P, d1, d2);
    return which == 0 ? P - position(0, 0, 0) : which == 1 ? d1 : d2;
}

path_law_data::path_law_data(double start, double end) : start_(start), end_(end) {}
path_law_data::~path_law_data() {}
char const *path_law_data::symbol(int) { return "PATH"; }
vector path_law_data::eval(double, int) { return vector(0, 0, 0); }
double path_law_data::curvature(double) { return 0.0; }

// Either output pointer may be null; those given are cleared, so the caller gets no arrays to go
// with the count of 0.
int path_law_data::singularities(double **where, int **kind) {
    if (where)
        *where = nullptr;
    if (kind)
        *kind = nullptr;
    return 0;
}

namespace {
void eval_curve(void *ctx, double t, int n, position &P, vector &d1, vector &d2) {
    curve const *c = static_cast<curve const *>(ctx);
    // With no curve, position and derivatives are all zero, and the evaluator caches them like
    // other values.
    if (!c) {
        P = position(0, 0, 0);
        d1 = d2 = vector(0, 0, 0);
        return;
    }
    if (n >= 2)
        c->eval(t, P, d1, d2);
    else if (n == 1)
        c->eval(t, P, d1);
    else
        c->eval(t, P);
}
}  // namespace

curve_law_data::curve_law_data(curve const *c, double start, double end)
    : path_law_data(start, end), curve_(c ? c->make_copy() : nullptr), cache_(4, 2) {}

curve_law_data::~curve_law_data() { delete curve_; }

char const *curve_law_data::symbol(int) { return "EDGE"; }

vector curve_law_data::eval(double t, int which) {
    vector v;
    if (cache_.hit(t, which, v))
        return v;
    return law_data_cached_eval(cache_, t, which, LAW_DATA_CURVE, eval_curve, curve_);
}

// The length of the curvature vector, so never negative; 0 without a curve.
double curve_law_data::curvature(double t) { return curve_ ? curve_->eval_curvature(t).len() : 0.0; }

law *curve_law_data::law_form() { return curve_ ? curve_->law_form() : nullptr; }

// A reader must take the items in this order: the tag, the curve, then the start and end
// parameters.
void curve_law_data::save() {
    write_string("EDGE");
    write_newline(1);
    ::save_curve(curve_);
    write_newline(1);
    write_real(start_);
    write_newline(1);
    write_real(end_);
}
