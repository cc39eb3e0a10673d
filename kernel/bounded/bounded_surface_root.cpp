// The span tree of a bounded surface: the analytic kind's root covers the box, the parametric
// kind's a B-spline piece of the spline's approximation over the box.

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs3_surface.h"

BISPAN *BOUNDED_IMPL_SURFACE::make_root() { return new IMPL_BISPAN(this, box_); }

BISPAN *BOUNDED_PARA_SURFACE::make_root() {
    // A surface of the spline type that is not this class has no approximation to give.
    spline const *sp = dynamic_cast<spline const *>(sf_);
    bs3_surface approx = sp != nullptr ? sp->sur() : nullptr;
    bs3_surface piece = nullptr;
    if (approx != nullptr) {
        piece = bs3_surface_subset(approx, box_, 0.0);
        if (piece == nullptr)
            piece = bs3_surface_copy(approx);
    }
    return new PARA_BISPAN(this, piece);
}

void BOUNDED_SURFACE::delete_root() {
    delete root_;
    root_ = nullptr;
}
