// Where a tracing step of the surface-surface intersector leaves either bounded surface: the
// crossing placed on the boundary it left by most, relaxed along that boundary onto the
// other surface, nested while the crossing is still outside another boundary.

#include <memory>

#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/march/ssi_relax.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernutil/vector/constants.h"

namespace {

constinit int depth = 0;
int const depth_limit = 10;

// Raised around a nested search and lowered however it ends.
struct depth_scope {
    depth_scope() { ++depth; }
    ~depth_scope() { --depth; }
    depth_scope(depth_scope const &) = delete;
    depth_scope &operator=(depth_scope const &) = delete;
};

// The boundary of bs that uv lies outside by most (positive outside), from -1.
BOUNDARY *farthest_outside(BOUNDED_SURFACE *bs, par_pos const &uv, double &dist) {
    dist = -1;
    BOUNDARY *best = nullptr;
    for (int i = 0, n = bs->number_of_geometric_boundaries(); i < n; ++i) {
        BOUNDARY *b = bs->geometric_boundary(i);
        if (!b)
            continue;
        double d = b->distance(uv);
        if (!b->sf_on_left())
            d = -d;
        if (d > dist) {
            dist = d;
            best = b;
        }
    }
    return best;
}

}  // namespace

int ssi_boundary_point_depth() { return depth; }

FVAL_2V &SSI::boundary_point(FVAL_2V &inside_, FVAL_2V &outside_) {
    SSI_FVAL &in = static_cast<SSI_FVAL &>(inside_);
    SSI_FVAL &out = static_cast<SSI_FVAL &>(outside_);
    if (in.base().unset() || in.other().unset() || out.base().unset() || out.other().unset())
        return NULL_REF;
    double db = -1, dO = -1;
    BOUNDARY *bb = farthest_outside(base_bsf(), out.base().uv(), db);
    BOUNDARY *bo = farthest_outside(other_bsf(), out.other().uv(), dO);
    if (db < 0 && dO < 0)
        return NULL_REF;
    bool const on_other = dO >= db;
    BOUNDARY *B = on_other ? bo : bb;
    if (!B)
        return NULL_REF;
    double const d_out = on_other ? dO : db;
    double d_in = B->distance(on_other ? in.other().uv() : in.base().uv());
    if (B->sf_on_left())
        d_in = -d_in;  // positive inside
    double const s = d_in + d_out != 0.0 ? d_in / (d_in + d_out) : 0.5;
    SSI_FVAL &v = ssi_fval();
    par_pos const bu = interpolate(s, in.base().uv(), out.base().uv());
    par_pos const ou = interpolate(s, in.other().uv(), out.other().uv());
    v.base().overwrite(bu, 99, 99);
    v.other().overwrite(ou, 99, 99);
    int const ok = on_other ? ssi_relax_to_boundary(v.other(), v.base(), *B, other_offset(), base_offset())
                            : ssi_relax_to_boundary(v.base(), v.other(), *B, base_offset(), other_offset());
    if (!ok)
        return NULL_REF;
    evaluate(v);
    if (out_of_bounds(v, null)) {
        if (depth + 1 >= depth_limit)
            return NULL_REF;
        depth_scope scope;
        std::unique_ptr<FVAL_2V> at(v.copy());
        FVAL_2V &res = boundary_point(in, *at);
        if (is_null_ref(res))
            return NULL_REF;
        return res;
    }
    return v;
}
