#pragma once
// SFN_CURVE: one zero curve traced by a surface function, with the largest fit error of the
// steps that made it and the result record made from it.

#include "kernel/numeric/two_param/fn2_curve.h"

class surf_surf_int;

class SFN_CURVE : public FN2_CURVE {
    double fit_error_;
    surf_surf_int *ssi_record_;

public:
    explicit SFN_CURVE(FN2_CURVE *next = nullptr) : FN2_CURVE(next), fit_error_(0), ssi_record_(nullptr) {}
    ~SFN_CURVE() override;

    double &fit_error() { return fit_error_; }
    surf_surf_int *obri_ssi() const { return ssi_record_; }
    void set_ssi(surf_surf_int *r) { ssi_record_ = r; }
};
