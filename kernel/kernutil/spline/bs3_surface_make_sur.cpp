#include "kernel/kernutil/spline/bs3_surface_make_sur.h"

#include "kernel/kerngeom/surface/surface.h"

namespace {

class surface_fit_source : public bs3_surface_evaluator {
    surface const &s_;
    par_box range_;

public:
    surface_fit_source(surface const &s, par_box const &range) : s_(s), range_(range) {}
    void eval(par_pos const &uv, position &P, vector &Pu, vector &Pv, vector *Puv) const override {
        vector first[2], second[3];
        s_.eval(uv, P, first, Puv != nullptr ? second : nullptr);
        Pu = first[0];
        Pv = first[1];
        if (Puv != nullptr)
            *Puv = second[1];
    }
    par_box param_range(box const &) const override { return range_; }
};

}  // namespace

bs3_surface bs3_surface_make_sur(surface const &s, box const &region, double tol, double &achieved,
                                 par_box const &range) {
    par_box const pb = is_null_ref(range) ? s.param_range(region) : range;
    if (!pb.u_range().finite() || !pb.v_range().finite())
        return nullptr;
    if (!(pb.u_range().length() > 0.0) || !(pb.v_range().length() > 0.0))
        return nullptr;
    surface_fit_source const source(s, pb);
    return bs3_surface_make_sur(static_cast<bs3_surface_evaluator const &>(source), region, tol, achieved);
}
