// Singular points of the surface-surface intersector: the apex of the other surface lying on
// the base surface becomes a singular terminator with one branch per curve leaving it, found
// by looking at the point from the other surface's side.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/march/degenerate_edge_hp.h"
#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/march/ssi_singular.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/int_rel.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/root.h"
#include "kernel/numeric/two_param/terminator.h"

// Measured across the boundary (its s axis): the point where the across coordinate is 0.
par_pos ssi_project_to_boundary_line(par_pos const &p, par_vec const &d, BOUNDARY &b) {
    par_dir const r = b.s_axis();
    // How fast the across coordinate changes along d; e below is the across coordinate of p
    // itself.
    double const a = r.u * d.u + r.v * d.v;
    par_vec const w = p - b.uv0();
    double const e = r.u * w.u + r.v * w.v;
    if (fabs(a) > resnor)
        return p - (e / a) * d;
    // A direction running along the boundary does not reach it; callers must test for this null
    // pair.
    return par_pos(null, null);
}

double ssi_fold_parameter(double t, double period, interval const &range) {
    double const a = range.start_pt(), b = range.end_pt();
    if (period > 0) {
        while (t < a - resnor)
            t += period;
    }
    if (t < a)
        t = a;
    // Moving down comes after the lower clamp, so with a range shorter than the period the result
    // can lie below the start: t = 4 with period 6 and range 0 to 3 gives -2. The caller therefore
    // has to test the range again.
    if (period > 0) {
        while (t > b + resnor)
            t -= period;
    }
    if (t > b)
        t = b;
    return t;
}

int SSI::find_degenerate_help_points_of_order(int order) { return order == 1 || order == 2 ? 1 : 0; }

void SSI::other_singularity_processing() {
    // The apex is compared with the base surface itself, which is meaningful only when neither
    // surface is offset.
    if (base_offset() != 0.0 || other_offset() != 0.0)
        return;
    BOUNDED_SURFACE *O = other_bsf();
    for (int i = 0, n = O->number_of_degenerate_boundaries(); i < n; ++i) {
        DEGENERATE_BOUNDARY *b = O->degenerate_boundary(i);
        if (b && base_sf().test_point_tol(b->P(), 0.0))
            add_terminator_at_other_singularity(b);
    }
}

int SSI::special_singularity_processing(DEGENERATE_BOUNDARY *b) {
    if (base_offset() != 0.0 || other_offset() != 0.0) {
        SVEC &B = base(), &O = other();
        // With offsets, the two offset points have to coincide, not the surfaces. The base normal
        // is taken at the middle of the degenerate boundary and the other point is found from that
        // position alone.
        B.overwrite(b->mid_point(), 99, 99);
        if (B.prepare_data(2) < 0)
            return 1;
        position const P = B.P() + base_offset() * B.N();
        O.overwrite(par_pos(null, null), 99, 99);
        if (!O.estimate_and_relax(P, 0))
            return 1;
        position const Q = O.P() + other_offset() * O.N();
        if (!VEC_equal(P, Q))
            return 1;
    } else if (!other_sf().test_point_tol(b->P(), 0.0)) {
        return 1;
    }
    // A 0 means that the point lies on the other surface but is not singular there. The other
    // outcomes answer 1, including the one where the surfaces do not meet at this point.
    if (!other_bsf()->point_is_singular(b->P()))
        return 0;
    add_terminators_at_coincident_singularities(b);
    return 1;
}

void ssi_match_singular_directions(SVEC &a, SVEC &b) {
    BOUNDARY *ba = a.degenerate_boundary(), *bb = b.degenerate_boundary();
    if (!ba || !bb)
        return;
    // The unknowns are the coordinates along the two degenerate boundaries. Moving along them
    // stays at the apex and only turns the direction in which each surface leaves it.
    double r[2] = {ba->uv_to_rs(a.uv()).u, bb->uv_to_rs(b.uv()).u};
    double best_r[2] = {r[0], r[1]};
    double best = d3_large_value;
    double step[2] = {0, 0};
    SVEC *sv[2] = {&a, &b};
    BOUNDARY *bd[2] = {ba, bb};
    for (int it = 0; it < 100; ++it) {
        vector Ps[2], Prs[2], Nr[2];
        unit_vector N[2];
        bool ok = true;
        for (int k = 0; k < 2 && ok; ++k) {
            // The points themselves are moved to each trial, so the caller finds them at the last
            // one tried, whichever return is taken.
            sv[k]->overwrite(bd[k]->rs_to_uv(par_pos(r[k], 0.0)), 99, 99);
            vector Pr, Prr;
            ok = bd[k]->natural_derivs(*sv[k], Pr, Ps[k], Prr, Prs[k]) >= 2;
            vector Nd[2];
            if (ok)
                ok = sv[k]->normals(N[k], Nd, 1, NULL_REF, -1) >= 1 && N[k].x() != null;
            if (ok) {
                vector Ns;
                // Only the change of the normal along the boundary is kept, because the across
                // coordinate is held at 0.
                bd[k]->duv_to_drs(Nd[0], Nd[1], Nr[k], Ns);
            }
        }
        if (!ok)
            return;
        // Both are zero when each surface's leaving direction lies in the other's tangent plane,
        // which is the case for a curve common to both.
        double const f0 = Ps[0] % N[1], f1 = Ps[1] % N[0];
        double const e = f0 * f0 + f1 * f1;
        if (e == 0.0)
            return;
        if (it > 0 && fabs(step[0]) < resnor && fabs(step[1]) < resnor)
            return;
        // Written as a negation so that an error equal to the best, or one that is not a number,
        // also shortens the step instead of being accepted.
        if (it > 0 && !(e < best)) {
            double w = best / (e + best);
            if (w < 0.1)
                w = 0.1;
            step[0] *= w;
            step[1] *= w;
            r[0] = best_r[0] + step[0];
            r[1] = best_r[1] + step[1];
            continue;
        }
        best = e;
        best_r[0] = r[0];
        best_r[1] = r[1];
        // The first row holds the derivatives of f0 by the two unknowns and the second row those
        // of f1; each mixes a change of leaving direction with a change of normal.
        double const j00 = Prs[0] % N[1], j01 = Ps[0] % Nr[1], j10 = Ps[1] % Nr[0], j11 = Prs[1] % N[0];
        double const det = j00 * j11 - j01 * j10;
        if (det == 0.0)
            return;
        step[0] = -(f0 * j11 - f1 * j01) / det;
        step[1] = -(j00 * f1 - j10 * f0) / det;
        r[0] += step[0];
        r[1] += step[1];
    }
}

void SSI::add_terminators_at_coincident_singularities(DEGENERATE_BOUNDARY *b) {
    BOUNDED_SURFACE *B = base_bsf(), *O = other_bsf();
    DEGENERATE_BOUNDARY *c = nullptr;
    for (int i = 0, n = O->number_of_degenerate_boundaries(); i < n; ++i) {
        DEGENERATE_BOUNDARY *d = O->degenerate_boundary(i);
        // There is no early exit, so if several degenerate boundaries lie at this point, the last
        // one is used.
        if (d && VEC_zero(d->P() - b->P(), resabs))
            c = d;
    }
    if (!c)
        return;
    int recorded = 0;
    // Assigned inside the try block and read in the cleanup; volatile keeps the current head
    // readable there even after a non-local jump.
    curve_surf_int *volatile list = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<curve> cu;
        // The order of these three matters: the intersector points to the bounded curve, which
        // points to the curve, and they are destroyed in reverse order.
        std::unique_ptr<BOUNDED_CURVE> bcu;
        std::unique_ptr<CSI> csi;
    EXCEPTION_TRY
        // The curve drawn close around the singularity.
        double L = d3_large_value;
        // The singular direction's length can vary along the boundary, so the smallest of five
        // samples is used to choose the offset.
        for (double r : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            SVEC p(B, b->interp(r), 99, 99);
            double const l = p.singular_direction().len();
            if (l < L)
                L = l;
        }
        // Converts a model distance of 1000 resabs into a parameter distance: a length of 2 gives
        // 500 resabs. A vanishing length would blow this up, so the distance is then used as it
        // is.
        double const d0 = L > resnor ? 1000 * resabs / L : 1000 * resabs;
        interval range;
        par_pos st(null, null), en(null, null);
        double factor = 1.0;
        for (int attempt = 0; attempt < 12 && !cu; ++attempt) {
            curve *made = nullptr;
            B->offset_boundary_curve(b->index(), d0 * factor, made, range, st, en);
            cu.reset(made);
            // The factors alternate between wider and closer: 1, 1.5, 0.44, 3.4, 0.2 and so on,
            // until a curve is made or twelve attempts have failed.
            factor = attempt % 2 == 0 ? 1.5 / factor : 1.0 / (1.5 * factor);
        }
        if (cu) {
            double const len = range.length();
            double const period = cu->periodic() ? cu->param_period() : 0.0;
            // One crossing of the curve with the other surface, at t with the other point at
            // ouv; from_records: found by the general intersector.
            auto crossing = [&](double t, par_pos const &ouv, bool from_records) {
                if (period > 0)
                    t = ssi_fold_parameter(t, period, range);
                if (t < range.start_pt() - resnor || t > range.end_pt() + resnor)
                    return;
                // The position along the curve is carried over linearly to the base parameters
                // between the curve's two ends, so buv is only an estimate.
                double const f = len > 0 ? (t - range.start_pt()) / len : 0.0;
                par_pos const buv(st.u + f * (en.u - st.u), st.v + f * (en.v - st.v));
                // Hits from the curve intersector must already lie in the base range; those from
                // the general one are moved into it after evaluation.
                if (!from_records && !(B->range() >> buv))
                    return;
                SSI_FVAL &v = ssi_fval();
                base().overwrite(buv, 99, 99);
                other().overwrite(ouv, 99, 99);
                if (!evaluate(v))
                    return;
                if (from_records)
                    v.move_to_base_range();
                par_dir const tn = v.tangent();
                par_vec bd = map_norm_to_surf(par_vec(tn.u, tn.v));
                // Without a usable tangent, the direction straight across the boundary is taken
                // instead.
                if (!(hypot(tn.u, tn.v) >= resnor)) {
                    par_dir const sa = b->s_axis();
                    bd = par_vec(sa.u, sa.v);
                }
                unit_vector const T = v.T(bd);
                par_vec const od = other().direction(T);
                if (od.u == null || od.v == null)
                    return;
                // The crossing lies slightly away from the singularity. Following the curve's
                // direction back on both surfaces gives the point on each degenerate boundary from
                // which the branch leaves.
                par_pos const pb = ssi_project_to_boundary_line(base().uv(), bd, *b);
                par_pos const po = ssi_project_to_boundary_line(other().uv(), od, *c);
                if (pb.u == null || po.u == null || !(B->range() >> pb) || !(O->range() >> po))
                    return;
                base().overwrite(pb, 99, 99);
                other().overwrite(po, 99, 99);
                // The projected points are only estimates, so their directions are matched first;
                // the value must then be evaluated again because both points have moved.
                ssi_match_singular_directions(base(), other());
                evaluate(v);
                v.zero_null_values();
                int made = 0;
                add_terminator(v, 0.0, made, 0, nullptr);
                ++recorded;
            };
            bcu.reset(new BOUNDED_CURVE(cu.get(), range));
            if (use_csi_from_ssi(*bcu, *O)) {
                csi.reset(new CSI(bcu.get(), O, resabs, -1.0));
                csi->intersect();
                for (CSI_ROOT *r = csi->first_csi_root(); r; r = r->next_root()) {
                    if (CS_FVAL *e = r->coi_end()) {
                        bool const lo_open = r->entry_type() == ROOT_ZERO || !O->internal(r->svec(), resabs);
                        bool const hi_open = r->leave_type() == ROOT_ZERO || !O->internal(e->svec(), resabs);
                        // A coincident stretch is skipped when, at both ends, the function stays
                        // zero or the point is not inside the other surface. Otherwise its
                        // starting root is used as a crossing.
                        if (lo_open && hi_open)
                            continue;
                    }
                    crossing(r->t(), r->svec().uv(), false);
                }
            } else {
                position const p0 = cu->eval_position(range.start_pt()), p1 = cu->eval_position(range.end_pt());
                curve_bounds bounds(&p0, range.start_pt(), &p1, range.end_pt());
                list = int_cur_sur(*cu, other_sf(), bounds);
                bool skip_next = false;
                for (curve_surf_int *r = list; r; r = r->next) {
                    if (skip_next) {
                        skip_next = false;
                        continue;
                    }
                    auto coin = [](int rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; };
                    // A record that begins a coincidence is no crossing. One that ends a true
                    // coincidence is passed over together with the record after it.
                    if (coin(r->high_rel))
                        continue;
                    if (r->low_rel == cur_surf_coincident) {
                        skip_next = true;
                        continue;
                    }
                    double const t = r->low_rel == cur_surf_dummy_coin ? range.start_pt() : r->param;
                    crossing(t, other_sf().parametric() ? r->uv : other_sf().param(r->point), true);
                }
            }
        }
        // No branch leaves the singularity, so it is recorded as an isolated point unless a curve
        // already passes through it.
        if (!recorded && !point_on_curve(b->P(), resabs))
            add_isolated_base_singularity(b);
    EXCEPTION_CATCH(true)
        while (list) {
            // The successor must be read before the record is deleted.
            curve_surf_int *n = list->next;
            delete list;
            list = n;
        }
    EXCEPTION_END
}

void SSI::add_terminator_at_other_singularity(DEGENERATE_BOUNDARY *b) {
    // If the base is singular here too, the direction search below does not apply; such points are
    // handled by add_terminators_at_coincident_singularities.
    if (base_bsf()->point_is_singular(b->P()))
        return;
    // The point seen from the other surface: the intersector with the roles exchanged.
    std::unique_ptr<SSI> second(new SSI(other_bsf(), base_bsf(), bx(), fitol(), epsilon(), 3, 0, 1, other_offset(),
                                        base_offset()));
    second->ssi_fval().overwrite_svec(b->mid_point());
    // The function works on the second intersector through a plain pointer, so it is declared
    // after it and destroyed before it.
    std::unique_ptr<DEGENERATE_EDGE_HELP_POINT_FUNCTION> fn(
        new DEGENERATE_EDGE_HELP_POINT_FUNCTION(second.get(), 1, resnor));
    fn->seek_roots(10);

    SSI_FVAL &v = ssi_fval();
    other().overwrite(b->mid_point(), 99, 99);
    // Clearing the parameters makes the base point be found from the apex position and not from
    // wherever it was last.
    base().overwrite(par_pos(null, null), 99, 99);
    if (!base().estimate_and_relax(b->P(), 0))
        return;
    evaluate(v);
    v.zero_null_values();
    ROOT *first = fn->first_root();
    bool const coincident = first && first->coi_region();
    // A sphere's pole is singular only in its parameters; the surface is smooth there, so a curve
    // passes straight through and needs no set of branches.
    if (SUR_is_sphere(other_sf())) {
        evaluate(v);
        if (!first || coincident) {
            int made = 0;
            if (v.conic_closed())
                add_isolated_point(v, null);
            else
                add_terminator(v, null, made, 0, nullptr);
            return;
        }
        if (base_bsf()->internal(base(), resabs)) {
            add_help_point(v, 0.0);
            return;
        }
        par_dir const t = v.tangent();
        // Looks a ten-thousandth of the normalised tangent ahead and behind to see on which side
        // the curve leaves the base surface.
        par_vec const st = map_norm_to_surf(par_vec(0.0001 * t.u, 0.0001 * t.v));
        par_pos const uv = base().uv();
        SVEC fwd(base_bsf(), uv + st, 99, 99), bwd(base_bsf(), uv - st, 99, 99);
        bool const fo = base_bsf()->out_of_bounds(fwd, resabs), bo = base_bsf()->out_of_bounds(bwd, resabs);
        // Outside both ways, the curve only touches at this point. Outside behind alone means that
        // it enters here, and outside ahead alone that it leaves.
        if (fo && bo)
            add_isolated_point(v, 0.0);
        else if (bo)
            add_entry_point(v, 0.0);
        else if (fo)
            add_exit_point(v, 0.0);
        else
            add_help_point(v, 0.0);
        return;
    }
    if (!first || coincident) {
        add_isolated_point(v, 0.0);
        return;
    }
    // The loop below assigns to the intersector's other point, so the value at the apex is copied
    // first for the terminator.
    std::unique_ptr<FVAL_2V> at(v.copy());
    int n = 0;
    for (ROOT *r = first; r; r = r->next()) {
        ++n;
        // A simple root counts as one direction, a tangent root as two, and a tangent root where
        // the sign also changes as three. The filling loop below must repeat the same tests, or
        // the slots would not match the count.
        if (r->fval()->is_tangent()) {
            ++n;
            if ((r->entry_type() == 0 && r->leave_type() == 1) || (r->entry_type() == 1 && r->leave_type() == 0))
                ++n;
        }
    }
    std::vector<par_dir> dirs((size_t)n);
    // The first root's entry and leave types decide whether the directions are stored from the
    // front or from the back.
    bool const backwards = first->entry_type() == 1 || (first->entry_type() != 0 && first->leave_type() == 0);
    int slot = backwards ? n - 1 : 0;
    auto put = [&](par_dir const &d) {
        if (slot >= 0 && slot < n)
            dirs[(size_t)slot] = d;
        slot += backwards ? -1 : 1;
    };
    for (ROOT *r = first; r; r = r->next()) {
        SVEC_FVAL *sv = dynamic_cast<SVEC_FVAL *>(r->fval());
        // A root without a usable direction still fills its slot with (0, 0), so the directions
        // after it keep their places.
        par_dir d(0, 0);
        if (sv) {
            other() = sv->svec();
            vector const s = other().singular_direction();
            par_vec const duv = base().direction(-s);
            if (duv.u != null && duv.v != null) {
                par_vec const dn = map_surf_to_norm(duv);
                d = par_dir(dn.u, dn.v);
            }
        }
        put(d);
        if (r->fval()->is_tangent()) {
            put(d);
            if ((r->entry_type() == 0 && r->leave_type() == 1) || (r->entry_type() == 1 && r->leave_type() == 0))
                put(d);
        }
    }
    int made = 0;
    TERMINATOR *t = add_terminator(*at, 0.0, made, n, dirs.data());
    if (t) {
        t->set_singular();
        // The terminator keeps the n branches given to it; the second n are pruned, which for n =
        // 3 means branches 3, 4 and 5.
        for (int i = n; i < 2 * n; ++i)
            t->prune_branch(i);
    }
}
