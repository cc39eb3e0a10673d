/*
 * Builds, cuts and frees the point chain of a curve. Deleting a curve deletes its points, and each
 * point deletes its own value, while insert and remove_after keep start_ and end_ in step with the
 * links.
 */
#include "kernel/numeric/two_param/fn2_curve.h"

#include "kernel/numeric/two_param/fval_2v.h"

FN2_CURVE_POINT::FN2_CURVE_POINT(FVAL_2V const &v, par_dir const &duv) : fval_(v.copy()), duv_(duv), next_(nullptr) {}

FN2_CURVE_POINT::~FN2_CURVE_POINT() { delete fval_; }

par_pos const &FN2_CURVE_POINT::uv() const { return fval_->uv(); }

void FN2_CURVE_POINT::remove_next() {
    FN2_CURVE_POINT *p = next_;
    if (p == nullptr)
        return;
    next_ = p->next_;
    delete p;
}

FN2_CURVE::~FN2_CURVE() {
    // Iteratively, so that a long curve does not recurse.
    FN2_CURVE_POINT *p = start_;
    while (p != nullptr) {
        FN2_CURVE_POINT *n = p->next();
        delete p;
        p = n;
    }
}

void FN2_CURVE::insert(FN2_CURVE_POINT *after, FN2_CURVE_POINT *point) {
    if (after == nullptr) {
        point->next_ = start_;
        start_ = point;
    } else {
        point->next_ = after->next_;
        after->next_ = point;
    }
    if (point->next_ == nullptr)
        end_ = point;
}

void FN2_CURVE::remove_after(FN2_CURVE_POINT *prev) {
    FN2_CURVE_POINT *p = prev ? prev->next_ : start_;
    if (p == nullptr)
        return;
    if (prev)
        prev->next_ = p->next_;
    else
        start_ = p->next_;
    // Removing the last point moves end_ back to prev. When it was the only point, prev is null
    // and both ends become null.
    if (end_ == p)
        end_ = prev;
    delete p;
}
