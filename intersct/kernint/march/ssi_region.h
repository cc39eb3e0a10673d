#pragma once
// SSI_REGION: a pair of subdivision nodes of the two surfaces of a surface-surface
// intersector that may meet: its box in the base surface's normalised and true parameters,
// in the other surface's parameters and in model space, and whether tangency points must be
// sought inside.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/numeric/two_param/region.h"
#include "outside/nurbkit/bs_handles.h"

class surface;

class SSI_REGION : public REGION {
    par_box norm_box_;
    par_box base_box_;
    par_box other_box_;
    box model_box_;
    int seek_;
    int fruitless_;

public:
    SSI_REGION(par_box const &norm, par_box const &base, par_box const &other, box const &model, int seek)
        : norm_box_(norm), base_box_(base), other_box_(other), model_box_(model), seek_(seek), fruitless_(0) {}

    int seek_terminators() const override { return seek_; }
    par_box pbox() const override { return norm_box_; }
    // Both points' base parameters lie in their boxes.
    int in_region(FVAL_2V const &v) const override;

    par_box const &base_box() const { return base_box_; }
    par_box const &other_box() const { return other_box_; }
    box const &model_box() const { return model_box_; }
    int seek() const { return seek_; }
    // Visited by the search for extra start points, which found none in it: no tracer has
    // been through it on that account.
    int fruitless() const { return fruitless_; }
    void set_fruitless(int f) { fruitless_ = f; }
};

// 0: the pair cannot hold a tangency (the surfaces cross there); 1: it may, and is narrow
// enough to search; 2: split further.
class BISPAN;
int ssi_classify_bispans(BISPAN &a, BISPAN &b);

// A node's parameter box in the true surface's parameters, from the box of its approximation.
par_box ssi_true_par_box(surface const &sf, bs3_surface approx, par_box const &bx);

// The cone-angle limit of the splitting (0.7, halved while the other surface is a pipe).
double ssi_cone_angle_limit();
// Calls of the pair processing in the last subdivision that finished.
int ssi_bispan_calls();
// Calls allowed in one subdivision.
int ssi_bispan_call_limit();
