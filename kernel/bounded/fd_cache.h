#pragma once
// FD_CACHE: four neighbours of one surface point, one and two steps along and across the
// boundary it lies on, for one-sided second-order finite differences of the surface's third
// derivatives and of the normal's first and second derivatives. Owned by its point; set up
// on first use after each move of the point.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/constants.h"

class FD_CACHE {
    SVEC *owner_;
    double dr_;  // null while stale
    double ds_;
    SVEC sv_dr1_;
    SVEC sv_dr2_;
    SVEC sv_ds1_;
    SVEC sv_ds2_;

    void setup();
    // (f_r, f_s) by differences of f0 (at the owner), fr1, fr2 (one and two steps along r)
    // and fs1, fs2 (along s), turned back into (f_u, f_v).
    void differences(vector const &f0, vector const &fr1, vector const &fr2, vector const &fs1,
                     vector const &fs2, vector &fu, vector &fv);

public:
    explicit FD_CACHE(SVEC *owner);
    FD_CACHE(FD_CACHE const &other);
    FD_CACHE &operator=(FD_CACHE const &other);
    ~FD_CACHE() {}

    void overwrite() { dr_ = null; }
    void prepare_svecs();
    SVEC &sv_dr1();
    SVEC &sv_dr2();
    SVEC &sv_ds1();
    SVEC &sv_ds2();
    double dr();
    double ds();
    BOUNDARY *bdry() const;
    SVEC *svec() const { return owner_; }

    // Finite-difference derivatives at the owner; 1 on success, 0 when no normal can be
    // evaluated at the owner or a neighbour.
    int surface_3rd_derivs(vector &Puuu, vector &Puuv, vector &Puvv, vector &Pvvv);
    int normal_1st_derivs(vector &Nu, vector &Nv);
    int normal_2nd_derivs(vector &Nuu, vector &Nuv, vector &Nvv);
};
