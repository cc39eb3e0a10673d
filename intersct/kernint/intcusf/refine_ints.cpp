/*
 * Walks a list of approximate intersections and corrects them one at a time against the true curve
 * and surface. refiner::step picks a routine from a record's two relations, and the routine
 * answers the record to take next. That is the same record when it has been changed into another
 * kind, such as a false coincidence turned into a touch. The routines share the list through head,
 * so dropping the first record also moves the list's start. merge runs last because the records
 * must have settled before neighbours can be compared, and it relies on their parameter order.
 */
#include "intersct/kernint/intcusf/refine_ints.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The iterations end on a small step, a small error or an unchanged parameter; this cap only
// guards against a cycle that rounding could make.
int const MAX_PASSES = 1000;

bool at_level(unsigned level) { return intcusf_module().level >= level; }
bool coin(int r) { return r == cur_surf_coincident || r == cur_surf_dummy_coin; }
bool tan(int r) { return r == cur_surf_in_tangent || r == cur_surf_out_tangent; }
bool crossing_rel(int r) { return r == cur_surf_inside || r == cur_surf_outside; }

void trace_point(char const *what, position const &p) {
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "%s", what);
    p.debug(fp);
    debug_newline(fp);
}

void unlink(curve_surf_int *&head, curve_surf_int *r) {
    if (head == r) {
        head = r->next;
    } else {
        curve_surf_int *p = head;
        while (p && p->next != r)
            p = p->next;
        if (p)
            p->next = r->next;
    }
    // The link is cleared so that r stands alone; a caller that needs the successor must read it
    // beforehand, as drop does.
    r->next = nullptr;
}

// Deletes r and answers its successor.
curve_surf_int *drop(curve_surf_int *&head, curve_surf_int *r) {
    curve_surf_int *nx = r->next;
    unlink(head, r);
    delete r;
    return nx;
}

// a becomes b in every member but its link; b's user data moves to a.
void take_over(curve_surf_int *a, curve_surf_int const *b) {
    a->point = b->point;
    a->param = b->param;
    a->uv = b->uv;
    a->fuzzy = b->fuzzy;
    a->low_param = b->low_param;
    a->high_param = b->high_param;
    a->low_rel = b->low_rel;
    a->high_rel = b->high_rel;
    delete a->user_data;
    a->user_data = b->user_data;
    // Cleared so that only a holds the data when b is deleted afterwards.
    const_cast<curve_surf_int *>(b)->user_data = nullptr;
}

// Holds what the routines share. head refers to the list variable of refine_ints itself, and tfit
// is a length that refine_ints has already raised to at least resabs.
struct refiner {
    curve const &c;
    surface const &s;
    double tfit;
    curve_surf_int *&head;

    // Puts R on its foot on the curve, then answers the parameter range in which the true
    // intersection is looked for. The width comes from how far the record may be off and how fast
    // the curve leaves the surface there. A surface without a normal or a curve without speed
    // gives a range of one point.
    interval search_range(curve_surf_int *R, bool crossing) {
        position foot;
        unit_vector T;
        vector K;
        parameter got(R->param);
        c.point_perp(R->point, foot, T, K, parameter(R->param), got);
        double const t = got;
        R->point = foot;
        R->param = t;
        position Q;
        unit_vector N;
        // R->uv goes in as the first guess and comes back as the foot's parameters, so later calls
        // start close by.
        s.point_perp(R->point, Q, N, R->uv, R->uv);
        double const speed = c.eval_deriv(t).len();
        if (N.len() == 0.0 || speed == 0.0)
            return interval(t, t);
        double const g = (R->point - Q).len();
        double const x = tfit > resabs ? tfit : resabs;
        vector const TN = T * N;
        double const ks = TN.len() < resnor ? 0.0 : s.point_cross(Q, normalise(TN), R->uv);
        double const kc = -(K % N);
        // Relative curvature of curve and surface in the plane of T and N. The floor keeps the
        // division below finite for a straight line along a flat surface.
        double b = fabs(kc - ks);
        if (b < 1e-5)
            b = 1e-5;
        double const cc = 2.0 * (g > x ? g : x);
        // With relative curvature b the gap grows as b * w * w / 2, so w is the distance at which
        // it reaches cc. For cc = 0.002 and b = 1 that is about 0.063.
        double w = sqrt(2.0 * cc / b);
        if (crossing) {
            double const d = fabs(T % N);
            // A slope d closes the gap sooner than curvature does, so the range shrinks to about
            // cc / d. With the same numbers and d = 0.5, w falls from 0.063 to 0.004, lengthened
            // by the factor 1.001 for the bending.
            if (w * d > cc)
                w = (cc / d) * (cc * b / 2.0 + 1.0);
        }
        // w is a length along the curve; dividing by the speed turns it into parameter.
        double const half = w / speed;
        interval range(t - half, t + half);
        if (!c.periodic())
            range = range & c.param_range();
        return range;
    }

    // A proposed parameter kept inside the brackets found so far.
    static double bracket(double next, double lo, bool lo_b, double hi, bool hi_b) {
        // With both sides found the interval is halved; with one side found the search goes to the
        // opposite end of the range, not tried yet. If lo = 1 is found and hi = 3 is only the
        // range's end, a proposal of 0.5 gives 3; with both found it gives 2.
        if ((lo_b && next <= lo) || (hi_b && next >= hi))
            return lo_b && hi_b ? 0.5 * (lo + hi) : lo_b ? hi : lo;
        return next;
    }

    static double clamp(double t, interval const &r) {
        return t < r.start_pt() ? r.start_pt() : t > r.end_pt() ? r.end_pt() : t;
    }

    // Newton's iteration on the height h of the curve over the surface, held in a bracket that
    // narrows as the sign of h shows which side of the crossing the curve is on. Answers the
    // successor, whether R is kept or dropped.
    curve_surf_int *crossing(curve_surf_int *R) {
        interval const range = search_range(R, true);
        if (at_level(DEBUG_DETAILS))
            trace_point("Refine crossing at ", R->point);
        bool const inside_first = R->low_rel == cur_surf_inside || R->low_rel == cur_surf_in_tangent;
        double lo = range.start_pt(), hi = range.end_pt();
        bool lo_b = false, hi_b = false;
        position P, Q;
        for (int pass = 0;; ++pass) {
            P = c.eval_position(R->param);
            vector const D = c.eval_deriv(R->param);
            double const speed = D.len();
            unit_vector const u = normalise(D);
            unit_vector N;
            s.point_perp(P, Q, N, R->uv, R->uv);
            double const h = (P - Q) % N;
            double next;
            double const un = u % N;
            if (fabs(un) >= resnor && speed > 0.0) {
                // The height divided by the sine of the approach is a length along the curve: h =
                // 0.01 and un = 0.5 give -0.02, and at speed 2 the parameter moves by -0.01.
                double const step = -h / un;
                if (fabs(step) < 0.01 * resabs)
                    break;
                next = R->param + step / speed;
            } else {
                next = R->param;
                // The curve runs parallel to the surface or stands still, so there is no Newton
                // step. Closing the bracket on the present parameter makes bracket answer that
                // same value, which ends the loop below.
                lo = hi = R->param;
                lo_b = hi_b = true;
            }
            next = clamp(next, range);
            // A curve that starts inside has h < 0 until it crosses, so a negative height puts the
            // crossing ahead and this parameter becomes the lower bracket. For a curve that starts
            // outside the signs are reversed.
            if ((h < 0.0) == inside_first) {
                lo = R->param;
                lo_b = true;
            } else {
                hi = R->param;
                hi_b = true;
            }
            next = bracket(next, lo, lo_b, hi, hi_b);
            if (next == R->param || pass == MAX_PASSES) {
                // The search has stalled; unless curve and surface are within resabs here, there
                // is no crossing and the record goes.
                if ((P - Q).len() >= resabs) {
                    if (at_level(DEBUG_DETAILS))
                        trace_point("\tremove from list ", R->point);
                    return drop(head, R);
                }
                break;
            }
            R->param = R->low_param = R->high_param = next;
        }
        // The two points still differ by the remaining error, so the record takes the middle.
        R->point = interpolate(0.5, P, Q);
        return R->next;
    }

    // The fuzzy range of a touch from the general root finder, under a trap that frees the
    // bounded geometry and raises again.
    void fuzz_by_root_finder(curve_surf_int *R, interval const &range, double t) {
        // If the finder gives no root, or a root without limits, the range stays the single
        // parameter t.
        double lo = t, hi = t;
        std::unique_ptr<BOUNDED_CURVE> bc;
        std::unique_ptr<BOUNDED_SURFACE> bs;
        std::unique_ptr<CSI> csi;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            bc.reset(new BOUNDED_CURVE(&c, range));
            bs.reset(BSF_make_bounded_surface(&s, s.param_range(c.bound(range))));
            csi.reset(new CSI(bc.get(), bs.get(), resabs, 1.0));
            CVEC cv(bc.get(), t);
            SVEC sv(bs.get(), R->uv);
            std::unique_ptr<FVAL> v(csi->cs_fval(cv, sv).copy());
            ROOT *root = csi->new_root(v.get(), nullptr);
            // Released only after new_root has returned, so v is still freed if that call raises
            // an error.
            v.release();
            csi->add_root(nullptr, root);
            csi->classify_roots();
            if (CSI_ROOT *r = csi->first_csi_root()) {
                if (r->fuzzy_low() != null)
                    lo = r->fuzzy_low();
                if (r->fuzzy_high() != null)
                    hi = r->fuzzy_high();
            }
        EXCEPTION_CATCH(true)
            csi.reset();
            bs.reset();
            bc.reset();
        EXCEPTION_END
        R->low_param = lo;
        R->high_param = hi;
    }

    // Looks for the parameter where the curve runs parallel to the surface, by driving e, the sine
    // of the angle between them, to zero. The gap left there decides the outcome: a touch with a
    // fuzzy range, no intersection at all, or two crossings. Answers R itself when it must be
    // taken again as a crossing.
    curve_surf_int *tangency(curve_surf_int *R) {
        interval const range = search_range(R, false);
        if (at_level(DEBUG_DETAILS))
            trace_point("Refine tangency at ", R->point);
        // Only one side may be a tangency; that side's kind then stands for the record.
        int const kind = tan(R->low_rel) ? R->low_rel : R->high_rel;
        double t = R->param;
        double lo = range.start_pt(), hi = range.end_pt();
        bool lo_b = false, hi_b = false;
        double t1 = t, e1 = 0.0, t2 = t, e2 = 0.0;
        int iter = 0;
        position P, Q;
        unit_vector N, N0, T;
        vector K;
        double speed = 0.0;
        par_pos uv = R->uv;
        for (;;) {
            P = c.eval_position(t);
            vector const D = c.eval_deriv(t);
            speed = D.len() > resabs ? D.len() : resabs;
            T = normalise(D);
            s.point_perp(P, Q, N0, uv, uv);
            vector const TN = T * N0;
            unit_vector const X = normalise(TN);
            double const ks = TN.len() < resnor ? 0.0 : s.point_cross(Q, X, uv);
            vector const PQ = P - Q;
            // v is the part of P - Q lying in the tangent plane. It is zero when Q is the true
            // foot; otherwise the normal is turned by the surface's curvature over that distance.
            vector const v = PQ - (PQ % N0) * N0;
            N = normalise(N0 + ks * v);
            double const e = T % N;
            K = c.eval_curvature(t);
            unit_vector const Kn = normalise(K);
            double tol = resnor;
            if (Kn.len() > resabs) {
                double const a = fabs(Kn % N);
                // When the curve bends mostly sideways, e changes slowly along it, so the
                // tolerance is tightened in proportion, but to no less than 1e-4 of resnor.
                tol = resnor * (a > 1e-4 ? a : 1e-4);
            }
            if (at_level(DEBUG_DETAILS)) {
                FILE *fp = debug_file_ptr;
                obri_fprintf(fp, "\t\tIter number %d: param, error, tol:\n\t\t", iter);
                debug_real(t, fp);
                obri_fprintf(fp, " ");
                debug_real(e, fp);
                obri_fprintf(fp, " ");
                debug_real(tol, fp);
                debug_newline(fp);
            }
            if (fabs(e) < tol || iter >= MAX_PASSES)
                break;
            t2 = t1;
            e2 = e1;
            t1 = t;
            e1 = e;
            ++iter;
            double dt;
            if (iter <= 8) {
                double const kc = K % (X * T);
                // The angle changes by kc + ks for a unit of length, so this is Newton's step: e =
                // 0.02 and kc + ks = 4 give 0.005. Where the curvatures cancel, the fit tolerance
                // serves as a trial step instead.
                double const step = fabs(kc + ks) >= resnor ? e / (kc + ks) : tfit;
                dt = step / speed;
            } else {
                // After eight Newton steps the last two samples give a secant instead. For t2 =
                // 1.0, e2 = 0.03 and t1 = 1.2, e1 = 0.01, dt is -0.1 and the next parameter 1.3.
                // If the secant is too flat, the search goes halfway back to the previous
                // parameter.
                double const a = (t2 - t1) * e1, b = e2 - e1;
                dt = fabs(a) < 1000.0 * fabs(b) ? a / b : (t1 - t2) / 2.0;
            }
            if (fabs(dt * speed) < 0.01 * resabs)
                break;
            double next = clamp(t - dt, range);
            // A curve touching from outside first comes down, so e < 0 means that the touch is
            // still ahead; from inside it is the other way round.
            if ((e < 0.0) == (kind == cur_surf_out_tangent)) {
                lo = t;
                lo_b = true;
            } else {
                hi = t;
                hi_b = true;
            }
            next = bracket(next, lo, lo_b, hi, hi_b);
            if (next != t) {
                t = next;
                continue;
            }
            // No step: retried as a crossing.
            R->low_param = R->high_param = R->param;
            R->fuzzy = 0;
            double const d = c.eval_direction(R->param) % s.point_normal(R->point, R->uv);
            R->low_rel = d > 0.0 ? cur_surf_inside : cur_surf_outside;
            R->high_rel = opposite_rel(R->low_rel);
            return R;
        }
        if (at_level(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "\tConverged after %d iterations\n", iter);
        bool const touching = (P - Q).len() < resabs;
        vector const TN = T * N;
        unit_vector const X = normalise(TN);
        double const ks = TN.len() < resnor ? 0.0 : s.point_cross(Q, X, uv);
        double const kc = K % (X * T);
        double f = fabs(kc + ks);
        if (touching && N0.len() < resnor) {
            // A singular point of the surface.
            double const d = c.eval_deriv(t).len();
            // There is no normal to measure an angle or a curvature with, so the fuzzy range is
            // simply resabs along the curve on both sides.
            double const dt = d > 0.0 ? resabs / d : 0.0;
            R->low_param = t - dt;
            R->high_param = t + dt;
            R->fuzzy = 1;
            return R->next;
        }
        if (touching) {
            R->point = interpolate(0.5, P, Q);
            R->param = t;
            R->uv = uv;
            // When the curvatures nearly cancel, as for kc = 5 and ks = -4.8 with f = 0.2, the gap
            // no longer follows f * s * s / 2, and the root finder has to measure the range.
            if (0.1 * fabs(kc) > f || f < 0.02 * resabs) {
                fuzz_by_root_finder(R, range, t);
            } else {
                // The distance at which the gap f * s * s / 2 reaches resabs: with f = 2 and
                // resabs = 1e-6 it is 0.001, or 0.0005 in parameter at speed 2.
                double const dt = sqrt(2.0 * resabs / f) / speed;
                R->low_param = t - dt;
                R->high_param = t + dt;
            }
            R->fuzzy = 1;
            return R->next;
        }
        // Positive when the curve is inside at its nearest approach. An inside touch that is still
        // inside there never reaches the surface, nor does an outside one still outside, so such a
        // record goes.
        double const h = (Q - P) % N;
        if ((h > 0.0) == (kind == cur_surf_in_tangent)) {
            if (at_level(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "\tremove from list\n");
            return drop(head, R);
        }
        // Across the surface and back.
        if (at_level(DEBUG_DETAILS))
            trace_point("\tdouble up at ", P);
        // r is the side the curve is on between the two crossings, opposite to the side it came
        // from.
        curve_surf_rel const r = kind == cur_surf_in_tangent ? cur_surf_outside : cur_surf_inside;
        if (f < 0.1 * fabs(kc))
            f = 0.1 * fabs(kc);
        if (f < 0.02 * resabs)
            f = 0.02 * resabs;  // a straight curve on a flat surface has no curvature to go by
        // The curve returns to the surface where f * s * s / 2 equals the overshoot: 0.0004 with f
        // = 2 gives 0.02 on either side of t. The floors on f keep this distance bounded.
        double const dt = sqrt(2.0 * fabs(h) / f) / speed;
        double const t_hi = t + dt < range.end_pt() ? t + dt : range.end_pt();
        if (t_hi - t > resabs / speed) {
            // Linked behind R before R is moved or dropped, so the walk reaches it next in either
            // case.
            curve_surf_int *n = new curve_surf_int(R->next, c.eval_position(t_hi), t_hi, r);
            n->uv = uv;
            R->next = n;
        }
        double const t_lo = t - dt > range.start_pt() ? t - dt : range.start_pt();
        if (t - t_lo > resabs / speed) {
            R->point = c.eval_position(t_lo);
            R->param = R->low_param = R->high_param = t_lo;
            R->uv = uv;
            R->fuzzy = 0;
            R->high_rel = r;
            R->low_rel = opposite_rel(r);
            // R is now a crossing at the lower point and is answered again so that the crossing
            // iteration refines it.
            return R;
        }
        return drop(head, R);
    }

    // Slides R along the curve until its foot on the surface is square below it; answers the
    // height over the surface.
    double slide(curve_surf_int *R) {
        double h0 = 0.0;
        for (int i = 0; i < 100; ++i) {
            position const P = c.eval_position(R->param);
            vector const D = c.eval_deriv(R->param);
            R->point = P;
            position Q;
            unit_vector N;
            s.point_perp(P, Q, N, R->uv, R->uv);
            vector const PQ = P - Q;
            h0 = PQ % N;
            double const len = D.len();
            if (len == 0.0)
                break;
            // Only the part of P - Q along the surface moves the parameter; over a true foot it is
            // zero and R stays where it is.
            vector const w = PQ - h0 * N;
            double const step = (w % D) / len;
            if (fabs(step) < 0.01 * resabs)
                break;
            R->param -= step / len;
            if (at_level(DEBUG_DETAILS)) {
                obri_fprintf(debug_file_ptr, "\ttry again with new parameter ");
                debug_real(R->param, debug_file_ptr);
                debug_newline(debug_file_ptr);
            }
        }
        return h0;
    }

    // Reduces an end of a failed coincidence to one of the two tangent kinds; the height decides
    // when the relation names no side.
    static int side(int rel, double h) {
        if (rel == cur_surf_inside || rel == cur_surf_in_tangent)
            return cur_surf_in_tangent;
        if (rel == cur_surf_outside || rel == cur_surf_out_tangent)
            return cur_surf_out_tangent;
        return h > 0.0 ? cur_surf_out_tangent : cur_surf_in_tangent;
    }

    // Tests the stretch from R to its successor by its two ends alone. An end off the surface by
    // resabs or more takes the coincidence away from that side, and what is left is answered for
    // another pass.
    curve_surf_int *coincidence(curve_surf_int *R) {
        curve_surf_int *S = R->next;
        if (at_level(DEBUG_DETAILS)) {
            FILE *fp = debug_file_ptr;
            obri_fprintf(fp, "Refine coincidence between ");
            R->point.debug(fp);
            obri_fprintf(fp, " and ");
            if (S)
                S->point.debug(fp);
            else
                obri_fprintf(fp, "end");
            obri_fprintf(fp, "\nDrop perpendicular from start to surface\n");
        }
        double const h0 = slide(R);
        // A stretch without a closing record is the last in the list, so null ends the walk
        // whether R is kept or not.
        if (!S) {
            if (fabs(h0) < resabs)
                return nullptr;
            drop(head, R);
            return nullptr;
        }
        if (at_level(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "Drop perpendicular from end to surface\n");
        double const h1 = slide(S);
        int const s0 = side(R->low_rel, h0), s1 = side(S->high_rel, h1);
        bool const off0 = fabs(h0) >= resabs, off1 = fabs(h1) >= resabs;
        if (off0 && off1) {
            if (at_level(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "\tboth ends off; reprocess as %s\n", s0 == s1 ? "tangency" : "crossing");
            // The stretch shrinks to one record in its middle. Equal sides send it to tangency and
            // different sides to crossing on the next pass.
            R->point = interpolate(0.5, R->point, S->point);
            R->param = R->low_param = R->high_param = 0.5 * (R->param + S->param);
            R->uv = par_pos(0.5 * (R->uv.u + S->uv.u), 0.5 * (R->uv.v + S->uv.v));
            R->low_rel = s0;
            R->high_rel = s1;
            // S stays if another coincident stretch starts from it.
            if (S->high_rel != cur_surf_coincident)
                drop(head, S);
            return R;
        }
        if (off0) {
            S->low_rel = s0;
            // R takes the contents of S instead of being dropped itself, so the link from the
            // record before R remains valid.
            take_over(R, S);
            R->next = S->next;
            delete S;
            return R;
        }
        if (off1) {
            R->high_rel = s1;
            if (S->high_rel != cur_surf_coincident)
                drop(head, S);
            return R;
        }
        // Both ends lie on the surface, but their fuzzy ranges overlap, so the stretch is no
        // longer than the doubt about its ends and becomes a single record.
        if (tan(R->low_rel) && tan(S->high_rel) && R->high_param > S->low_param) {
            R->point = interpolate(0.5, R->point, S->point);
            R->param = 0.5 * (R->param + S->param);
            R->high_param = S->high_param;
            R->high_rel = S->high_rel;
            drop(head, S);
            return R;
        }
        return S;
    }

    static void normalise_rels(curve_surf_int *R) {
        auto in = [](int r, int a, int b) { return r == a || r == b; };
        // The numbers pair the relations of one side: 2 and 4 count as outside, 1 and 3 as inside.
        // A record with the same side before and after cannot be a crossing and becomes a touch.
        if (in(R->low_rel, 2, 4) && in(R->high_rel, 2, 4))
            R->low_rel = R->high_rel = cur_surf_out_tangent;
        else if (in(R->low_rel, 1, 3) && in(R->high_rel, 1, 3))
            R->low_rel = R->high_rel = cur_surf_in_tangent;
        else if (R->low_rel == cur_surf_unknown)
            R->low_rel = opposite_rel(R->high_rel);
        else if (R->high_rel == cur_surf_unknown)
            R->high_rel = opposite_rel(R->low_rel);
    }

    // Coincidence is tested first, since such a record may also have a tangent or crossing low
    // side. Tangent kinds that differ mean a change of side, so they are refined as a crossing.
    curve_surf_int *step(curve_surf_int *R) {
        normalise_rels(R);
        if (coin(R->high_rel))
            return coincidence(R);
        bool const cross_pair = (R->low_rel == 3 && R->high_rel == 4) || (R->low_rel == 4 && R->high_rel == 3);
        if (crossing_rel(R->low_rel) || crossing_rel(R->high_rel) || cross_pair) {
            for (int32_t *r : {&R->low_rel, &R->high_rel}) {
                if (*r == cur_surf_in_tangent)
                    *r = cur_surf_inside;
                else if (*r == cur_surf_out_tangent)
                    *r = cur_surf_outside;
            }
            return crossing(R);
        }
        if (tan(R->low_rel) || tan(R->high_rel))
            return tangency(R);
        return R->next;
    }

    // The sine of the angle between curve and surface, zero for a perfect touch; merge keeps the
    // record with the smaller value.
    double direction_value(curve_surf_int const *r) {
        return fabs(c.point_direction(r->point, r->param) % s.point_normal(r->point, r->uv));
    }

    // Compares each record with its successor. A stays in place after B is removed, so one record
    // can absorb several that follow it.
    void merge() {
        curve_surf_int *A = head;
        if (!A)
            return;
        interval const whole = c.param_range();
        bool const closed_open = c.closed() && !c.periodic();
        for (curve_surf_int *B = A->next; B; B = A->next) {
            bool drop_b = false;
            if (A->fuzzy && !B->fuzzy) {
                drop_b = B->param <= A->high_param;
            } else if (!A->fuzzy && B->fuzzy) {
                if (A->param >= B->low_param) {
                    // The fuzzy record says more than the sharp one within its range, so its
                    // contents win while A keeps its place in the list.
                    take_over(A, B);
                    drop_b = true;
                }
            } else if (A->fuzzy && B->fuzzy) {
                if (B->param <= A->high_param || A->param >= B->low_param) {
                    if (direction_value(B) <= direction_value(A)) {
                        // The survivor covers both ranges, with the low side of A and the high
                        // side of B: 1.0 to 1.2 and 1.1 to 1.4 become 1.0 to 1.4.
                        B->low_rel = A->low_rel;
                        B->low_param = A->low_param;
                        take_over(A, B);
                    } else {
                        A->high_rel = B->high_rel;
                        A->high_param = B->high_param;
                    }
                    drop_b = true;
                }
            } else if ((A->point - B->point).len() < resabs) {
                // The two ends of a closed curve meeting at one point both stay.
                drop_b = !(closed_open && !B->next && B->param - A->param > 0.5 * whole.length());
            }
            if (drop_b) {
                A->next = B->next;
                delete B;
            } else {
                A = B;
            }
        }
    }
};


}  // namespace

curve_surf_int *refine_ints(curve_surf_int *list, curve const &c, surface const &s, double fit_tol) {
    if (at_level(DEBUG_DETAILS))
        debug_curve_surf_list("Refine intersections to true curve and/or surface\nInitial list:", list);
    if (!list)
        return nullptr;
    // A coincidence wrapped over the start of a periodic curve goes to the end.
    if (c.periodic() && coin(list->low_rel)) {
        curve_surf_int *X = list;
        while (X && coin(X->high_rel))
            X = X->next;
        if (X && X->next) {
            // The records up to the end of the wrapped stretch move on by one period and go behind
            // the rest, so that coincidence finds the stretch's end after its start. With period 6
            // an end at 0.5 becomes 6.5 and follows a start at 5.
            double const T = c.param_period();
            curve_surf_int *rest = X->next;
            X->next = nullptr;
            for (curve_surf_int *r = list; r; r = r->next) {
                r->param += T;
                r->low_param += T;
                r->high_param += T;
            }
            curve_surf_int *last = rest;
            while (last->next)
                last = last->next;
            last->next = list;
            list = rest;
        }
    }
    refiner ref{c, s, fit_tol > resabs ? fit_tol : resabs, list};
    // On an error the caller's head may name a record already dropped: the list goes here.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (curve_surf_int *R = list; R;)
            R = ref.step(R);
        ref.merge();
    EXCEPTION_CATCH(false)
        delete_curve_surf_list(list);
        list = nullptr;
    EXCEPTION_END
    return list;
}
