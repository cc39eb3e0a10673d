#pragma once
// Owners of nurbkit curves and surfaces under construction: each deletes what it still holds, also when an
// error unwinds past it.

#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

template <class H, void (*Delete)(H &)>
class bs_owner {
    H h_;

public:
    explicit bs_owner(H h = nullptr) : h_(h) {}
    ~bs_owner() {
        if (h_)
            Delete(h_);
    }
    bs_owner(bs_owner const &) = delete;
    bs_owner &operator=(bs_owner const &) = delete;
    H get() const { return h_; }
    void reset(H h) {
        if (h_ && h_ != h)
            Delete(h_);
        h_ = h;
    }
    H release() {
        H h = h_;
        h_ = nullptr;
        return h;
    }
    void swap(bs_owner &o) {
        H t = h_;
        h_ = o.h_;
        o.h_ = t;
    }
};

using bs3_owner = bs_owner<bs3_curve, bs3_curve_delete>;
using bs2_owner = bs_owner<bs2_curve, bs2_curve_delete>;
using bs3_surface_owner = bs_owner<bs3_surface, bs3_surface_delete>;
