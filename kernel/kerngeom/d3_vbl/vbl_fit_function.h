#pragma once
// The two distances by which an output patch of a vertex blend is judged. Along an edge of the
// patch's square: the squared distance from the surface's edge (a side of the blend, or the
// polygon line from the centre) to the patch's edge curve, as a function of the edge parameter.
// Over the square: the signed distance from the surface point at (s, t) to the patch. Each
// lives for one measure only.

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/numeric/fval.h"
#include "kernel/numeric/function.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "outside/nurbkit/bs_handles.h"

class BOUNDED_SURFACE;
class SVEC;
class VBL_SURF;
class intcurve;
class spline;

class VBL_SIDE_FIT_FUNCTION : public FUNCTION {
    VBL_SURF const &sur_;
    int side_;
    int edge_;
    std::unique_ptr<intcurve> patch_edge_;
    std::unique_ptr<BOUNDED_CURVE> bounded_edge_;
    CVEC foot_;
    // The surface's own edge, for the edges from the centre (0 and 2).
    std::unique_ptr<intcurve> exact_edge_;
    position T_;
    vector T1_, T2_;
    FVAL value_;
    int foot_end_ = 0;

public:
    // Edge 0: t = 0, 1: t = 1, 2: s = 0, 3: s = 1 of patch a.
    VBL_SIDE_FIT_FUNCTION(VBL_SURF const &sur, int side, bs3_surface patch, int edge);
    ~VBL_SIDE_FIT_FUNCTION() override;
    // f = |T - F|², F the nearest point to the target T on the patch's edge (x in [0, 1]), with
    // f' and f'' in x; null throughout where the foot's rate cannot be found. 'U' takes the
    // side towards the middle.
    FVAL &fval(double x, char side) override;
    bool flat(FVAL &v) const override;
    // Where the last fval found its point: -1 held at the edge's start, 1 at its end, 0 the foot
    // of a perpendicular between. f is smooth on either side of a change, not across it.
    int foot_end() const { return foot_end_; }
};

class VBL_INTERIOR_FIT_FUNCTION : public FUNC_2V {
    VBL_SURF const &sur_;
    int side_;
    std::unique_ptr<spline> patch_surface_;
    std::unique_ptr<BOUNDED_SURFACE> bounded_patch_;
    std::unique_ptr<SVEC> foot_;

public:
    VBL_INTERIOR_FIT_FUNCTION(VBL_SURF const &sur, int side, bs3_surface patch);
    ~VBL_INTERIOR_FIT_FUNCTION() override;
    // The signed distance and its derivatives in (s, t); 0 (second derivatives null) where the
    // patch's normal is not defined.
    int evaluate(FVAL_2V &v) override;
};

// The two further starts of a search for the largest distance in a span whose first search
// found no step: a quarter of the span either side of its centre along the gradient (fu, fv),
// its larger component scaled to that quarter. 0, and nothing written, where the gradient
// vanishes.
int vbl_fit_search_starts(par_box const &box, double fu, double fv, par_pos &A, par_pos &B);
