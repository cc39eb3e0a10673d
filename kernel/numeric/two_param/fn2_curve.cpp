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
