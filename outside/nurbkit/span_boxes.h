#pragma once
// The boxes of the control points of every non-empty span of a curve and every non-empty patch
// of a surface (a positive-weight span lies in the hull of its points, so the distance to its
// box is a lower bound of the distance to it), kept from one nearest-point query to the next.
// The kept boxes carry a copy of the knots and control points they were made from and are made
// again whenever a record's data differ from it, so no editing call has to remember them, and
// a copied or moved record finds them by its data, not by its address.

#include <vector>

#include "outside/nurbkit/bs_core.h"
#include "outside/nurbkit/bs_surf_def.h"

namespace nk {

struct span_box {
    int a, b;  // the span's knot index (curves: b = 0), or the patch's knot indices in u and v
    double lo[3], hi[3];
};

// The boxes of a curve's spans in knot order (of the first three coordinates).
std::vector<span_box> const &curve_span_boxes(curve_rec const *c);
// The boxes of a surface's patches, u outer, v inner.
std::vector<span_box> const &surface_patch_boxes(surf_rec const *s);

// Boxes taken in order of the squared distance from P to them (ties in list order).
class box_queue {
public:
    box_queue(std::vector<span_box> const &boxes, double const *P, int dim);
    // dim at most 3.
    // The nearest box not yet taken (its squared distance in lb), or false when none is left.
    bool next(int &a, int &b, double &lb);

private:
    struct entry {
        double lb;
        int order, a, b;
    };
    std::vector<entry> heap_;
};

}  // namespace nk
