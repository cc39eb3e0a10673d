#include "intersct/kernint/extend/ext_exact.h"

#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_support.h"
#include "intersct/kernint/extend/splsur_fields.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

using fields = splsur_fields<exact_spl_sur>;

splsur_extend_calculator const exact_entry(exact_spl_sur::id(), exact_spl_sur_extender);

void add_disc(discontinuity_info &own, extension_info &ext, double t) {
    own.add_discontinuity(t, 2);
    if (!is_null_ref(ext))
        ext.discontinuities().add_discontinuity(t, 2);
}

}  // namespace

void exact_spl_sur_extend_anchor() {}

par_box exact_spl_sur_extender(spl_sur &def, par_box const &request, int, extension_info &u_ext,
                               extension_info &v_ext) {
    exact_spl_sur &ex = static_cast<exact_spl_sur &>(def);
    bs3_surface &bs = fields::sur(ex);
    par_box const P = ex.param_range();
    if (bs == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return P;
    }
    if (ex.extension_box().u_range().empty())
        ex.set_extension(P, ex.fitol());
    par_box const O = ex.extension_box();
    interval const want_u = request_u(request);
    interval const want_v = request_v(request);
    // The library reads a box with ordered finite ends; an unbounded side asks for nothing.
    par_box const asked(finite_request(want_u, P.u_range()), finite_request(want_v, P.v_range()));
    par_box const E = bs3_surface_extend(bs, asked, O);

    interval const Pu = P.u_range(), Pv = P.v_range(), Ou = O.u_range(), Ov = O.v_range();
    interval const Eu = E.u_range(), Ev = E.v_range();
    bool const new_u0 = Ou.start_pt() == Pu.start_pt() && Eu.start_pt() < Ou.start_pt();
    bool const new_u1 = Ou.end_pt() == Pu.end_pt() && Eu.end_pt() > Ou.end_pt();
    bool const new_v0 = Ov.start_pt() == Pv.start_pt() && Ev.start_pt() < Ov.start_pt();
    bool const new_v1 = Ov.end_pt() == Pv.end_pt() && Ev.end_pt() > Ov.end_pt();
    if (new_u0)
        add_disc(fields::u_disc(ex), u_ext, Ou.start_pt());
    if (new_u1)
        add_disc(fields::u_disc(ex), u_ext, Ou.end_pt());
    if (new_v0)
        add_disc(fields::v_disc(ex), v_ext, Ov.start_pt());
    if (new_v1)
        add_disc(fields::v_disc(ex), v_ext, Ov.end_pt());

    set_extension_statuses(u_ext, reaches_below(want_u, Eu, 0.0), reaches_above(want_u, Eu, 0.0));
    set_extension_statuses(v_ext, reaches_below(want_v, Ev, 0.0), reaches_above(want_v, Ev, 0.0));

    if (bs3_surface_rational_u(bs) || bs3_surface_rational_v(bs)) {
        // A nonzero tolerance makes the definition continue linearly beyond the original box:
        // the measure compares the continued spline with that. Every side beyond the original
        // box is measured, not only those first extended now: a side carried further departs
        // further, and a tolerance of 0 would let the definition evaluate the spline again.
        fields::fitol(ex) = 1.0;
        double worst = 0.0;
        int const sides[4] = {2, 3, 0, 1};
        bool const beyond[4] = {Eu.start_pt() < Ou.start_pt(), Eu.end_pt() > Ou.end_pt(),
                                Ev.start_pt() < Ov.start_pt(), Ev.end_pt() > Ov.end_pt()};
        for (int i = 0; i < 4; ++i) {
            if (!beyond[i])
                continue;
            double d = ex.measure_side_fit(sides[i]);
            if (d > worst)
                worst = d;
        }
        fields::fitol(ex) = worst < resnor ? 0.0 : worst;
    }
    return E;
}
