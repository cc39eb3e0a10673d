#include "outside/boolkit/same_surfaces.h"

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A bounded stretch of a parameter range: unbounded ends give a unit stretch about the
// finite end or about 0, which is enough to tell two unbounded analytic surfaces apart.
interval sampled(interval const &r) {
    bool const lo = r.bounded_below(), hi = r.bounded_above();
    if (lo && hi)
        return r;
    if (lo)
        return interval(r.start_pt(), r.start_pt() + 1.0);
    if (hi)
        return interval(r.end_pt() - 1.0, r.end_pt());
    return interval(-1.0, 1.0);
}

// Every point of a 5 x 5 grid inside a's range lies on b within resabs, with b's normal on
// a's side (the senses applied).
bool lies_on(surface const &a, int ra, surface const &b, int rb) {
    par_box const range = a.param_range();
    interval const u = sampled(range.u_range()), v = sampled(range.v_range());
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            par_pos const uv(u.interpolate((i + 0.5) / 5.0), v.interpolate((j + 0.5) / 5.0));
            position const p = a.eval_position(uv);
            unit_vector na = a.eval_normal(uv);
            position foot;
            unit_vector nb;
            b.point_perp(p, foot, nb);
            if ((foot - p).len() > resabs)
                return false;
            double const agree = (na % nb) * (ra ? -1.0 : 1.0) * (rb ? -1.0 : 1.0);
            if (agree < 0.5)
                return false;
        }
    return true;
}

}  // namespace

int same_surfaces(SURFACE *a, int ra, SURFACE *b, int rb) {
    if (a == nullptr || b == nullptr)
        return 0;
    if (a == b)
        return (ra != 0) == (rb != 0);
    surface const &sa = a->equation(), &sb = b->equation();
    if (is_null_ref(sa) || is_null_ref(sb))
        return 0;
    return lies_on(sa, ra, sb, rb) && lies_on(sb, rb, sa, ra) ? 1 : 0;
}
