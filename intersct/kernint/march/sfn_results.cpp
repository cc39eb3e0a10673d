// Result records of a surface function: records for curves and isolated points, shared end
// terms, joins of records across partnered entry and exit points, parameter curves fitted to
// curves on a surface, and the subdivision of the base surface into regions.

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kernutil/spline/bs_owners.h"
#include "intersct/kernint/march/sfn_curve_point.h"
#include "intersct/kernint/march/sfn_results.h"
#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"

// Optional hook that fit_pcurve calls with the index of each marched point; null means no call.
void (*SFN_pcurve_fit_probe)(int) = nullptr;

namespace {

// Shared by the whole recursion of process_bispan and reset by subdivide, so it holds the count of
// the latest run.
int bispan_count = 0;
int const INTCURVE_TYPE = 11;

SFN_CURVE *traced(FN2_CURVE *c) { return dynamic_cast<SFN_CURVE *>(c); }

// The record takes a use of t at its start (or end); the use of the term it had goes.
void set_record_term(surf_surf_int *r, surf_surf_term *t, bool at_start) {
    surf_surf_term *&slot = at_start ? r->start_term : r->end_term;
    // The same term again must not raise the use count a second time.
    if (slot == t)
        return;
    t->add();
    if (slot)
        slot->remove();
    slot = t;
    // The end parameter follows the curve's range; a record without a curve keeps the one it has.
    if (r->int_curve) {
        interval range = r->int_curve->param_range();
        if (at_start)
            r->start_param = range.start_pt();
        else
            r->end_param = range.end_pt();
    }
}

// Compares pointers, not positions: two points at the same place are still different entries.
bool in_list(HELP_POINT *list, HELP_POINT *h) {
    for (HELP_POINT *p = list; p; p = p->next())
        if (p == h)
            return true;
    return false;
}

// Position, unit tangent and curvature vector at one end of a traced curve (its end point's
// value when it has one, else the record's curve).
void curve_end_data(SFN_CURVE *c, bool at_end, position &P, unit_vector &T, vector &K) {
    SFN_CURVE_POINT *p = static_cast<SFN_CURVE_POINT *>(at_end ? c->end() : c->start());
    if (p) {
        SURF_FVAL &v = p->sfval();
        P = v.P();
        T = v.T(p->base_dir);
        K = v.K(p->base_dir);
        // An unset curvature is marked by a null x and has to become zero before joint_code
        // computes with it.
        if (K.x() == null)
            K = vector(0, 0, 0);
        return;
    }
    curve const *cu = c->obri_ssi() ? c->obri_ssi()->int_curve : nullptr;
    // With neither traced points nor a curve there is nothing to measure, so fixed placeholder
    // values go back to the caller.
    if (!cu) {
        P = position(0, 0, 0);
        T = unit_vector(1, 0, 0);
        K = vector(0, 0, 0);
        return;
    }
    interval r = cu->param_range();
    double t = at_end ? r.end_pt() : r.start_pt();
    vector d1, d2;
    cu->eval(t, P, d1, d2);
    T = normalise(d1);
    double dd = d1 % d1;
    // The part of d2 along the tangent reflects the parameter's speed, not the bend, and is taken
    // out. A circle of radius 2 in radians has d1 and d2 of length 2, so K has length 2 / 4 = 0.5,
    // one over the radius.
    K = dd > 0 ? (d2 - (d2 % T) * T) / dd : vector(0, 0, 0);
}

// Rates the joint where the end of one curve meets the start of the next: 1 when the tangents are
// not parallel, 2 when just the tangents agree, 3 when the curvatures do as well. merge_ss_ints
// passes the code on as the continuity of the join.
int joint_code(SFN_CURVE *before, SFN_CURVE *after) {
    position P1, P2;
    unit_vector T1, T2;
    vector K1, K2;
    curve_end_data(before, true, P1, T1, K1);
    curve_end_data(after, false, P2, T2, K2);
    if (!parallel(T1, T2, resnor))
        return 1;
    // Two zero curvatures have no direction to compare, so they are accepted before the parallel
    // test.
    bool k_zero = VEC_zero(K1, resnor) && VEC_zero(K2, resnor);
    if (k_zero || VEC_parallel(K1, K2, resnor))
        return 3;
    return 2;
}

// The parameters of b moved by whole periods next to a.
par_pos near_period(par_pos b, par_pos const &a, double pu, double pv) {
    // Ends with b within half a period of a. With period 1, a.u = 0.95 and b.u = 0.05, the gap of
    // 0.9 is too wide and b.u becomes 1.05. A period of zero leaves that parameter alone.
    if (pu > 0) {
        while (b.u - a.u > 0.5 * pu)
            b.u -= pu;
        while (a.u - b.u > 0.5 * pu)
            b.u += pu;
    }
    if (pv > 0) {
        while (b.v - a.v > 0.5 * pv)
            b.v -= pv;
        while (a.v - b.v > 0.5 * pv)
            b.v += pv;
    }
    return b;
}

double clamp_param(double x, interval const &r, int periodic) {
    // A periodic parameter may run past its range on purpose, as near_period makes it do, and an
    // infinite or empty range gives no limit.
    if (periodic || !r.finite() || r.empty())
        return x;
    return x < r.start_pt() ? r.start_pt() : x > r.end_pt() ? r.end_pt() : x;
}

}  // namespace

// ---- terms and records

surf_surf_term *SURF_FUNC::convert_terminator(HELP_POINT *hp) {
    // A null point means an open end and gives a null term. Otherwise the point's own term is used
    // first, then one within resabs of its position, and last a new one, so records that meet at a
    // place share one term.
    if (hp == nullptr)
        return nullptr;
    if (hp->obri_term())
        return hp->obri_term();
    position const P = static_cast<SURF_FVAL *>(hp->fval())->P();
    surf_surf_term *t = nullptr;
    for (sfn_term_holder *h = converted_terms; h && !t; h = h->next)
        if (VEC_zero(h->term->point - P, resabs))
            t = h->term;
    if (!t) {
        std::unique_ptr<surf_surf_term> nt(new surf_surf_term(P));
        converted_terms = new sfn_term_holder{nt.get(), converted_terms};
        // This use belongs to the converted_terms list, so the term outlives records that are
        // merged or change their ends.
        nt->add();
        t = nt.release();
    }
    hp->set_obri_term(t);
    return t;
}

surf_surf_int *SURF_FUNC::add_curve(curve *cu, bs2_curve pc1, bs2_curve pc2, int type, TERMINATOR *start,
                                    TERMINATOR *end) {
    // The call owns the curve and both parameter curves from here on, and its holders free
    // whatever the record does not take.
    std::unique_ptr<curve> own(cu);
    bs2_owner o1(pc1), o2(pc2);
    surf_surf_term *te = convert_terminator(end);
    surf_surf_term *ts = convert_terminator(start);
    surf_surf_int *r = new surf_surf_int(own.get(), results_, ts, te);
    // Let go after the constructor has returned, because until then the record does not hold the
    // curve.
    own.release();
    results_ = r;
    // Type 1 is a tangent contact and other non-zero types an antitangent one; what lies on either
    // side is then left as unknown. Type 0 keeps what the constructor set.
    if (type != 0) {
        r->int_kind = type == 1 ? int_tangent : int_antitangent;
        r->left_containment[0] = r->left_containment[1] = surf_unknown;
        r->right_containment[0] = r->right_containment[1] = surf_unknown;
    }
    if (cu) {
        interval range = cu->param_range();
        r->start_param = range.start_pt();
        r->end_param = range.end_pt();
    }
    // A parameter curve needs its surface; without one it stays with its holder and is freed.
    if (o1.get() && bsf0())
        r->pcurve1 = new pcurve(o1.release(), 0.0, *bsf0()->sf());
    if (o2.get() && bsf1())
        r->pcurve2 = new pcurve(o2.release(), 0.0, *bsf1()->sf());
    return r;
}

// ---- parameter curves

bs2_curve SURF_FUNC::fit_pcurve(curve const &cu, BOUNDED_SURFACE *bsf) {
    // Marches along the curve, finds parameters and a direction on the surface at each point, and
    // builds a spline from them. Distances are measured in the normalised parameter box. The
    // result stays null when the march gives fewer than two points.
    bs2_curve result = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<BOUNDED_CURVE> bc;
        std::unique_ptr<CVEC_ARRAY> pts;
        std::vector<double> t;
        std::vector<par_pos> uv;
        std::vector<par_vec> dir;
        std::vector<par_pos> ctrl;
    EXCEPTION_TRY
        surface const &S = *bsf->sf();
        bc.reset(new BOUNDED_CURVE(&cu, cu.param_range()));
        int n = 0;
        pts.reset(bc->march(n));
        if (pts && n >= 2) {
            double const pu = S.param_period_u(), pv = S.param_period_v();
            double L = 0.0;
            for (int i = 0; i < n; ++i) {
                if (SFN_pcurve_fit_probe)
                    SFN_pcurve_fit_probe(i);
                CVEC &cv = (*pts)[i];
                position const P = cv.P();
                unit_vector const T = cv.T();
                t.push_back((double)cv.t());
                SVEC sv(bsf, par_pos(null, null));
                // An inversion may succeed but land elsewhere, so the point it gives is compared
                // with P before its parameters are believed; otherwise the surface's own param is
                // used.
                if (!sv.parametrise(P) || !VEC_equal(sv.P(), P))
                    sv.overwrite(S.param(P));
                par_pos p(0, 0);
                par_vec d(0, 0);
                if (sv.regular()) {
                    p = sv.uv();
                    d = sv.direction(T);
                } else {
                    // A singular point: extrapolate from two regular points towards the
                    // neighbour (the next one at the start, else the previous one).
                    int j = i == 0 ? 1 : i - 1;
                    double tj = (double)(*pts)[j].t();
                    // The step is signed, so it leads from the singular point towards the
                    // neighbour. A gap of 0.5 gives 0.005, or 0.05 for SVEC_SINGULAR_SECOND, and
                    // the size is kept at no less than 2 * resabs.
                    double s = (tj - t.back()) * (sv.type() == SVEC_SINGULAR_SECOND ? 0.1 : 0.01);
                    if (fabs(s) < 2 * resabs)
                        s = s < 0 ? -2 * resabs : 2 * resabs;
                    bool found = false;
                    // Up to ten tries, each three times as far out as the last, until both sample
                    // points are regular.
                    for (int k = 0; k < 10 && !found; ++k, s *= 3) {
                        double t1 = t.back() + s, t2 = t1 + s;
                        CVEC c1(bc.get(), t1), c2(bc.get(), t2);
                        if (sv.type() == SVEC_SINGULAR_SECOND && (c1.P() - P).len() < 1000 * resabs)
                            continue;
                        SVEC s1(bsf, par_pos(null, null)), s2(bsf, par_pos(null, null));
                        if (!s1.parametrise(c1.P()) || !s1.regular())
                            continue;
                        if (!s2.parametrise(c2.P()) || !s2.regular())
                            continue;
                        // Moved next to the first sample, or a seam between the two would throw
                        // the extrapolation off by a period.
                        par_pos u1 = s1.uv(), u2 = near_period(s2.uv(), s1.uv(), pu, pv);
                        par_vec d1 = s1.direction(c1.T()), d2 = s2.direction(c2.T());
                        // Extends the line through the samples at one and two steps back to the
                        // singular point: u values of 0.3 and 0.4 give 2 * 0.3 - 0.4 = 0.2. The
                        // direction is extended in the same way.
                        p = par_pos(2 * u1.u - u2.u, 2 * u1.v - u2.v);
                        d = par_vec(par_dir(2 * d1.u - d2.u, 2 * d1.v - d2.v));
                        found = true;
                    }
                    if (!found) {
                        // No regular neighbour: the point's own parameters, heading along
                        // the curve towards its neighbour.
                        p = sv.uv();
                        SVEC sj(bsf, par_pos(null, null));
                        par_vec towards(0, 0);
                        if (sj.parametrise((*pts)[j].P()))
                            towards = near_period(sj.uv(), p, pu, pv) - p;
                        // For a point past the first the neighbour lies behind, so the vector is
                        // turned to head along the curve.
                        d = j > i ? towards : -towards;
                    }
                }
                // The uv list is normalised, while periods belong to the surface's own parameters,
                // so the previous point is mapped back first. This keeps the track continuous
                // across a seam.
                if (!uv.empty())
                    p = near_period(p, map_norm_to_surf(uv.back()), pu, pv);
                p = map_surf_to_norm(p);
                par_dir nd(map_surf_to_norm(d));
                if (!uv.empty())
                    L += (p - uv.back()).len();
                uv.push_back(p);
                dir.push_back(par_vec(nd));
            }
            double span = t.back() - t.front();
            // A third of the mean speed in the box, used for the arm lengths. With L = 6 over a
            // span of 3, the scale is 2 / 3, so a gap of 1 gives arms of 2 / 3. A zero span gives
            // zero arms.
            double scale = span != 0.0 ? (L / 3) / span : 0.0;
            interval const ru = S.param_range_u(), rv = S.param_range_v();
            int const peru = S.periodic_u(), perv = S.periodic_v();
            auto clamp = [&](par_pos x) {
                par_pos s = map_norm_to_surf(x);
                return par_pos(clamp_param(s.u, ru, peru), clamp_param(s.v, rv, perv));
            };
            ctrl.push_back(map_norm_to_surf(uv[0]));
            // Each gap adds two inner control points, one from either end along its direction, so
            // 3 marched points give 2 + 2 * 2 = 6. These may overshoot the surface and are clamped
            // to its range, while the end points are kept as found.
            for (int i = 1; i < n; ++i) {
                double h = (t[(size_t)i] - t[(size_t)i - 1]) * scale;
                ctrl.push_back(clamp(uv[(size_t)i - 1] + h * dir[(size_t)i - 1]));
                ctrl.push_back(clamp(uv[(size_t)i] - h * dir[(size_t)i]));
            }
            ctrl.push_back(map_norm_to_surf(uv[(size_t)n - 1]));
            bs2_owner made(bs2_curve_construct(n, ctrl.data(), t.data(), 2));
            if (made.get()) {
                // Periodic is asked first because a periodic curve is closed as well.
                if (cu.periodic())
                    bs2_curve_set_periodic(made.get());
                else if (cu.closed())
                    bs2_curve_set_closed(made.get());
                else
                    bs2_curve_set_open(made.get());
            }
            result = made.release();
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return result;
}

// Takes the curve over and nulls the caller's pointer. Parameter curves come from the curve itself
// where it already lies on one of the two surfaces, and are fitted on parametric surfaces where it
// does not; add_curve then makes the record.
surf_surf_int *SURF_FUNC::add_parcurve(curve *&cu, int type, TERMINATOR *start, TERMINATOR *end) {
    std::unique_ptr<curve> own(cu);
    cu = nullptr;
    bs2_owner p1, p2;
    BOUNDED_SURFACE *b0 = bsf0(), *b1 = bsf1();
    if (own && own->type() == INTCURVE_TYPE) {
        intcurve const &ic = static_cast<intcurve const &>(*own);
        surface const *cs[2] = {ic.surf1(), ic.surf2()};
        bs2_curve cp[2] = {ic.pcur1(), ic.pcur2()};
        for (int i = 0; i < 2; ++i) {
            if (!cs[i] || !cp[i])
                continue;
            // Both surfaces are tested, not one or the other, so a single parameter curve can
            // serve both when they are equal.
            if (b0 && *cs[i] == *b0->sf())
                p1.reset(bs2_curve_copy(cp[i]));
            if (b1 && *cs[i] == *b1->sf())
                p2.reset(bs2_curve_copy(cp[i]));
        }
        // The stored parameter curves follow the curve's unreversed sense. Copies are turned, so
        // the ones inside the curve stay intact.
        if (ic.reversed()) {
            if (p1.get())
                bs2_curve_reverse(p1.get());
            if (p2.get())
                bs2_curve_reverse(p2.get());
        }
    }
    if (own && !p1.get() && b0 && b0->sf()->parametric())
        p1.reset(fit_pcurve(*own, b0));
    if (own && !p2.get() && b1 && b1->sf()->parametric())
        p2.reset(fit_pcurve(*own, b1));
    bs2_curve q1 = p1.release(), q2 = p2.release();
    return add_curve(own.release(), q1, q2, type, start, end);
}

// Appends the second record's curve to the first, carries over its end term and parameter curves,
// and deletes the second. Callers must drop their pointer to it after success. Null means that no
// merge took place, as when a record has no intcurve or the join is refused.
surf_surf_int *SURF_FUNC::merge_ss_ints(surf_surf_int *first, surf_surf_int *second, int continuity) {
    if (!first || !second || first == second)
        return nullptr;
    intcurve *c1 = dynamic_cast<intcurve *>(first->int_curve);
    intcurve *c2 = dynamic_cast<intcurve *>(second->int_curve);
    if (!c1 || !c2)
        return nullptr;
    // Read before the join changes the range: this is the parameter where the second part will
    // begin.
    double e = c1->param_range().end_pt();
    if (!c1->join(*c2, continuity))
        return nullptr;
    double joined_end = c1->param_range().end_pt();
    // The second record's use of its end term moves over as it is, so no add() is needed, and its
    // slot is cleared to leave the term with one holder.
    if (second->end_term) {
        if (first->end_term)
            first->end_term->remove();
        first->end_term = second->end_term;
        second->end_term = nullptr;
        first->end_param = joined_end;
    }
    pcurve **sides1[2] = {&first->pcurve1, &first->pcurve2};
    pcurve *sides2[2] = {second->pcurve1, second->pcurve2};
    for (int i = 0; i < 2; ++i) {
        pcurve *a = *sides1[i], *b = sides2[i];
        if (!a || !b || !a->cur() || !b->cur())
            continue;
        bs2_owner ca(bs2_curve_copy(a->cur())), cb(bs2_curve_copy(b->cur()));
        // Brings the second parameter curve onto the range its part has in the joined curve: with
        // e = 2 and a joined end of 5 it runs from 2 to 5.
        bs2_curve_reparam(e, joined_end, cb.get());
        // The join takes over both curves, so the holders let go of them first.
        bs2_curve ja = ca.release(), jb = cb.release();
        bs2_owner j(bs2_curve_join(ja, jb));
        std::unique_ptr<pcurve> np(new pcurve(j.release(), 0.0, *a->surf()));
        delete a;
        *sides1[i] = np.release();
    }
    // Unlink the second record and free it.
    surf_surf_int **link = &results_;
    while (*link && *link != second)
        link = &(*link)->next;
    if (*link)
        *link = second->next;
    // Traced curves that name the second record are pointed to the first before it is freed;
    // make_curves goes on reading those pointers.
    for (FN2_CURVE *c = curves(); c; c = c->next())
        if (SFN_CURVE *s = traced(c); s && s->obri_ssi() == second)
            s->set_ssi(first);
    delete second;
    return first;
}

// Works in passes whose order matters: records for the traced curves first, then joins and shared
// terms at partnered points, and last a term at unpartnered ends that still have none.
void SURF_FUNC::make_curves() {
    // 1. Every traced curve without a record, with the terminators at its ends.
    for (FN2_CURVE *c = curves(); c; c = c->next()) {
        SFN_CURVE *sc = traced(c);
        // A curve with a record is finished already, such as the coincident pieces made by
        // add_coi_bdry_curve.
        if (!sc || sc->obri_ssi())
            continue;
        TERMINATOR *ts = nullptr, *te = nullptr;
        for (TERMINATOR *t = terminators(); t; t = t->next()) {
            for (int i = 0; i < t->n_branch(); ++i) {
                if (t->branch(i) != sc)
                    continue;
                // On an ordinary curve the parity of the branch tells the end: even starts at the
                // terminator, odd ends there.
                if (!sc->tangent()) {
                    (i % 2 == 0 ? ts : te) = t;
                } else if (t->singular() || t->black_hole()) {
                    position P = static_cast<SURF_FVAL *>(t->fval())->P();
                    // On a tangent curve the nearer end is taken instead. With distances of 0.001
                    // from the start and 4 from the end, the terminator belongs to the start.
                    double ds = sc->start() ? (static_cast<SURF_FVAL &>(sc->start()->fval()).P() - P).len() : 0;
                    double de = sc->end() ? (static_cast<SURF_FVAL &>(sc->end()->fval()).P() - P).len() : 0;
                    (de > ds ? ts : te) = t;
                }
            }
        }
        make_hermite_curve(*sc, ts, te);
    }
    // 2. Joins at entry points.
    for (HELP_POINT *E = entry_points(); E; E = E->next()) {
        HELP_POINT *P = E->partner();
        if (!P)
            continue;
        SFN_CURVE *ec = traced(E->curve()), *pc = traced(P->curve());
        // Equal records mean that the two curves were already merged, or that a loop closes on
        // itself; a record is not joined to itself.
        if (!ec || !pc || !ec->obri_ssi() || !pc->obri_ssi() || ec->obri_ssi() == pc->obri_ssi())
            continue;
        bool const p_exit = in_list(exit_points(), P);
        bool joined = false;
        // Joining needs the partner's curve to end where this one starts, which holds when the
        // partner is an exit point, and it needs the partner to be the sole one.
        if (E->unique_partner() && p_exit) {
            int cont = joint_code(pc, ec);
            joined = merge_ss_ints(pc->obri_ssi(), ec->obri_ssi(), cont) != nullptr;
        }
        // Without a join both records share one term: the entering curve at its start, the
        // partner's at its end if it exits there, else at its start.
        if (!joined) {
            surf_surf_term *term = convert_terminator(E);
            set_record_term(ec->obri_ssi(), term, true);
            set_record_term(pc->obri_ssi(), term, !p_exit);
        }
    }
    // 3. Exit points with partners.
    for (HELP_POINT *X = exit_points(); X; X = X->next()) {
        HELP_POINT *P = X->partner();
        if (!P)
            continue;
        SFN_CURVE *xc = traced(X->curve()), *pc = traced(P->curve());
        if (!xc || !pc || !xc->obri_ssi() || !pc->obri_ssi() || xc->obri_ssi() == pc->obri_ssi())
            continue;
        // Reaches pairs that the entry pass did not merge, among them two exit points partnered
        // with each other. The exiting curve takes the term at its end.
        surf_surf_term *term = convert_terminator(X);
        set_record_term(xc->obri_ssi(), term, false);
        set_record_term(pc->obri_ssi(), term, !in_list(exit_points(), P));
    }
    // 4. A curve that enters or leaves the surface at an unpartnered point ends there: the
    // record gets a term at that point.
    for (int k = 0; k < 2; ++k)
        for (HELP_POINT *H = k == 0 ? entry_points() : exit_points(); H; H = H->next()) {
            if (H->partner())
                continue;
            SFN_CURVE *hc = traced(H->curve());
            if (!hc || !hc->obri_ssi() || !hc->start())
                continue;
            surf_surf_int *r = hc->obri_ssi();
            // A terminator or a shared term from the earlier passes stays in place.
            if ((k == 0 ? r->start_term : r->end_term) != nullptr)
                continue;
            set_record_term(r, convert_terminator(H), k == 0);
        }
}

void SURF_FUNC::make_points() {
    for (HELP_POINT *h = isolated_points(); h; h = h->next()) {
        SURF_FVAL &v = *static_cast<SURF_FVAL *>(h->fval());
        position const P = v.P();
        // Every isolated point that is not on a curve becomes a record.
        if (point_on_curve(P, resabs))
            continue;
        surf_surf_int *r = new surf_surf_int(P, results_);
        results_ = r;
        if (v.type() == FVAL_2V_TANGENT) {
            int const tangency = v.tangency();
            r->int_kind = tangency ? int_tangent : int_antitangent;
            if (!v.incomplete() && !v.degenerate()) {
                // The base surface takes slot 1 instead of 0 in the record when curves are
                // reversed, so the containments and the parameters below are swapped alike.
                int const rs = reverse_curves() ? 1 : 0;
                bool s = v.conic_positive();
                // Left-handed parameters turn the normal over, and with it the sign.
                if (base_sf().left_handed_uv())
                    s = !s;
                int here = s ? surf_outside : surf_inside;
                // With tangency the two surfaces get opposite containments, without it the same:
                // for s true, outside and inside against outside and outside.
                int other = s ? (tangency ? surf_inside : surf_outside) : (tangency ? surf_outside : surf_inside);
                r->left_containment[rs] = here;
                r->left_containment[1 - rs] = other;
                // An isolated point has no left or right, so both sides get the same entries.
                r->right_containment[0] = r->left_containment[0];
                r->right_containment[1] = r->left_containment[1];
            }
        }
        surf_surf_term *t = r->start_term;
        SVEC &o = v.other();
        // Without a second surface point there is just the base position to store.
        if (!is_null_ref(o)) {
            par_pos a = v.base().uv(), b = o.uv();
            t->uv1 = reverse_curves() ? b : a;
            t->uv2 = reverse_curves() ? a : b;
        } else {
            t->uv1 = v.base().uv();
        }
        t->params_known = 1;
    }
}

// ---- subdivision

int SURF_FUNC::subdivide() {
    // Starts the count anew, then walks the tree of surface pieces from its root. A surface
    // without a root piece counts as done.
    bispan_count = 0;
    BISPAN *root = base_surface->root();
    return root ? process_bispan(*root) : 1;
}

// Drops a piece that cannot hold a root, makes a region of one that is flat enough, and otherwise
// goes on with its two halves. A 0 means that the walk was cut short, and it passes straight up
// through the callers, so no further piece is visited.
int SURF_FUNC::process_bispan(BISPAN &b) {
    if (++bispan_count > SFN_BISPAN_LIMIT)
        return 0;
    if (no_root_in_bispan(b))
        return 1;
    // Both cones of directions have to be narrow; one wide cone is enough to divide the piece
    // further.
    if (b.cone_angle_lower() < 0.7 && b.cone_angle_upper() < 0.7) {
        add_region(b);
        return 1;
    }
    // Halves left from an earlier division are used again.
    if (!b.subdivided() && !b.subdivide())
        return 1;
    if (!b.sub_bispan0() || !process_bispan(*b.sub_bispan0()))
        return 0;
    return b.sub_bispan1() ? process_bispan(*b.sub_bispan1()) : 1;
}

// After a run stopped by the limit this is SFN_BISPAN_LIMIT + 1, because the piece that went over
// is counted too.
int SFN_bispans_counted() { return bispan_count; }
