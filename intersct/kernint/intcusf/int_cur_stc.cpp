/*
 * Intersects a curve G with a strip surface by way of the strip's own curve K, and answers the
 * records in G's parameter. K is first intersected with S1; where it runs along S1, or meets it
 * fuzzily with normals not well aligned, S2 is tried over that stretch instead. The points found
 * that also lie on G are then classified afresh against the strip. Until that last pass the
 * parameters in the list belong to K, so records must not be trimmed to G's bounds before it.
 */
#include "intersct/kernint/intcusf/int_cur_stc.h"

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/stripc.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool at_level(unsigned level) { return intcusf_module().level >= level; }
bool coin(int r) { return r == cur_surf_coincident || r == cur_surf_dummy_coin; }
bool tan(int r) { return r == cur_surf_in_tangent || r == cur_surf_out_tangent; }

void say(char const *text) {
    if (at_level(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "%s", text);
}

curve_surf_int *last_of(curve_surf_int *l) {
    while (l && l->next)
        l = l->next;
    return l;
}

// K against S2 between two of its parameters, both ends "off".
curve_surf_int *redo(curve const &K, surface const &S2, double k1, double k2, box const &region) {
    position const p1 = K.eval_position(k1), p2 = K.eval_position(k2);
    curve_bounds b(0, &p1, k1, 0, &p2, k2);
    return int_cur_sur(K, S2, b, region);
}

// Puts s into the list in increasing param, after records of equal param.
void insert_sorted(curve_surf_int *&list, curve_surf_int *s) {
    // Walking the address of the link, not the record, lets an insertion at the head or into an
    // empty list need no special case.
    curve_surf_int **at = &list;
    while (*at && (*at)->param <= s->param)
        at = &(*at)->next;
    s->next = *at;
    *at = s;
}

}  // namespace

curve_surf_int *int_cur_stc(curve const &G, surface const &S1, surface const &S2, stripc const &strip,
                            curve_bounds &bounds, box const &region) {
    // Writes the relations into the caller's bounds, even when the strip turns out to lack a curve
    // or surface and the answer is null.
    fill_in_rels(bounds, region, strip);
    if (!strip.cur || !strip.surf)
        return nullptr;
    curve const &K = *strip.cur;
    interval I = K.param_range(region);
    // An empty range for K in the box is treated as unbounded, not as no intersection.
    if (I.empty())
        I = interval(infinite_interval, NULL_REF, NULL_REF);
    position const ks = I.bounded_below() ? K.eval_position(I.start_pt()) : position(0, 0, 0);
    position const ke = I.bounded_above() ? K.eval_position(I.end_pt()) : position(0, 0, 0);
    curve_bounds const kb(I.bounded_below() ? &ks : nullptr, I.start_pt(), I.bounded_above() ? &ke : nullptr,
                          I.end_pt());
    // Each call gets its own copy of kb, so nothing written to b1 can reach the S2 call.
    curve_bounds b1 = kb;
    curve_surf_int *L = int_cur_sur(K, S1, b1, region);
    if (!L)
        return nullptr;
    if (!L->next && L->low_rel == cur_surf_dummy_coin && L->high_rel == cur_surf_dummy_coin) {
        // K lies along S1 throughout.
        delete_curve_surf_list(L);
        curve_bounds b2 = kb;
        L = int_cur_sur(K, S2, b2, region);
    } else {
        // link addresses the pointer that holds the current record, so a record can be dropped or
        // replaced by a sublist in place.
        curve_surf_int **link = &L;
        while (curve_surf_int *s = *link) {
            curve_surf_int *q = s->next;
            if (coin(s->high_rel)) {
                say("Coin found: ");
                if (q) {
                    say("redo intersection\n");
                    curve_surf_int *sub = redo(K, S2, s->param, q->param, region);
                    // q ends the stretch that s began, but may also begin the next. With records
                    // at 1, 3 and 5 and coincidence throughout, the S2 result for 1 to 3 replaces
                    // the first record, 3 stays to open 3 to 5, and 5 goes with it.
                    bool const q_stays = coin(q->high_rel);
                    curve_surf_int *after = q_stays ? q : q->next;
                    delete s;
                    if (!q_stays)
                        delete q;
                    // The walk goes on after the sublist, never into it.
                    if (sub) {
                        *link = sub;
                        curve_surf_int *t = last_of(sub);
                        t->next = after;
                        link = &t->next;
                    } else {
                        *link = after;
                    }
                } else {
                    // With no later record there is no upper limit for a new intersection, so the
                    // record is dropped.
                    say("end of list\n");
                    *link = nullptr;
                    delete s;
                }
                continue;
            }
            if (s->fuzzy) {
                double const dot = strip.eval_normal(par_pos(s->param, 0.0)) % S1.point_normal(s->point, s->uv);
                // The absolute value makes opposed normals count as aligned: 0.9 and -0.9 both
                // keep the S1 record, while 0.3 sends its range to S2.
                if (fabs(dot) > 0.707) {
                    if (at_level(DEBUG_DETAILS)) {
                        obri_fprintf(debug_file_ptr, "Fuzzy found, but dot product ");
                        debug_real(dot, debug_file_ptr);
                        obri_fprintf(debug_file_ptr, ": left alone\n");
                    }
                    link = &s->next;
                    continue;
                }
                say("Fuzzy found: redo intersection\n");
                curve_surf_int *sub = redo(K, S2, s->low_param, s->high_param, region);
                if (!sub) {
                    *link = q;
                    delete s;
                    continue;
                }
                // Only the first S2 record is judged: it must not begin a coincidence, and if
                // fuzzy must be strictly narrower. Against a range of 2.0 to 2.4, 2.1 to 2.3 wins,
                // but an equal width leaves s in place.
                if (!coin(sub->high_rel) &&
                    (!sub->fuzzy || sub->high_param - sub->low_param < s->high_param - s->low_param)) {
                    *link = sub;
                    curve_surf_int *t = last_of(sub);
                    t->next = q;
                    link = &t->next;
                    delete s;
                    continue;
                }
                delete_curve_surf_list(sub);
            }
            link = &s->next;
        }
    }
    // Only the points on G, in G's parameter, classified against the strip.
    curve_surf_int *result = nullptr;
    while (curve_surf_int *s = L) {
        L = s->next;
        s->next = nullptr;
        parameter t(0.0);
        if (!G.test_point(s->point, NULL_REF, t)) {
            delete s;
            continue;
        }
        FILE *fp = debug_file_ptr;
        if (at_level(DEBUG_DETAILS)) {
            obri_fprintf(fp, "Evaluate relationships for ");
            s->point.debug(fp);
            debug_newline(fp);
        }
        // K's parameter is saved before G's overwrites it; the strip's uv and the direction test
        // below still need it.
        double const k = s->param;
        s->uv = par_pos(k, 0.0);
        s->param = t;
        vector const D = G.eval_deriv(t);
        unit_vector const u = normalise(D);
        unit_vector const nu = strip.point_normal(s->point, s->uv);
        if (at_level(DEBUG_DETAILS)) {
            obri_fprintf(fp, "\tcurve direction ");
            u.debug(fp);
            obri_fprintf(fp, "\n\tsurface normal ");
            nu.debug(fp);
            debug_newline(fp);
        }
        bool cb = coin(s->low_rel), ca = coin(s->high_rel);
        bool tb = tan(s->low_rel), ta = tan(s->high_rel);
        // An unknown side borrows the other side's kind; if both are unknown the point is handled
        // as a plain crossing.
        if (s->low_rel == cur_surf_unknown) {
            cb = ca;
            tb = ta;
        } else if (s->high_rel == cur_surf_unknown) {
            ca = cb;
            ta = tb;
        }
        s->low_param = s->high_param = t;
        if (!cb && !ca && !tb && !ta) {
            s->fuzzy = 0;
            double const g = u % nu;
            // Moving along the normal, g positive, goes from inside to outside. A g within resnor
            // of zero gives no usable side, so both stay unknown.
            if (fabs(g) >= resnor) {
                s->low_rel = g >= 0.0 ? cur_surf_inside : cur_surf_outside;
                s->high_rel = opposite_rel(s->low_rel);
            } else {
                s->low_rel = s->high_rel = cur_surf_unknown;
            }
        } else {
            int coin_code = cur_surf_unknown;
            if (cb || ca) {
                bool const in_box = s->point << region;
                coin_code = in_box ? cur_surf_coincident : cur_surf_dummy_coin;
                say(in_box ? "\tgenuine coincidence\n" : "\tdummy coincidence\n");
            }
            int tan_code = cur_surf_unknown;
            s->fuzzy = 0;
            // A tangent code is needed only if some side is not coincident. It is worked out anew
            // from the strip, so the in or out found on S1 or S2 is not carried over.
            if (!(cb && ca)) {
                double const kc = G.eval_curvature(t) % nu;
                vector const xv = nu * u;
                // When the curve runs along the normal the cross product vanishes and cannot be
                // normalised, so the surface term is taken as zero.
                double const kst = xv.len() < resnor ? 0.0 : strip.point_cross(s->point, normalise(xv), s->uv);
                if (at_level(DEBUG_DETAILS)) {
                    obri_fprintf(fp, "\ttangency: curve curvature ");
                    debug_real(kc, fp);
                    obri_fprintf(fp, " surface curvature ");
                    debug_real(kst, fp);
                    debug_newline(fp);
                }
                double const kk = kc + kst;
                double const speed = D.len();
                if (fabs(kk) >= resnor && speed > 0.0) {
                    tan_code = kk > 0.0 ? cur_surf_out_tangent : cur_surf_in_tangent;
                    // The gap grows as half kk times distance squared, so this is the distance at
                    // which it reaches resabs, divided by speed to give a parameter. With resabs
                    // 1e-6, kk 2 and speed 10, w is 0.001 / 10 = 0.0001.
                    double const w = sqrt(2.0 * resabs / fabs(kk)) / speed;
                    s->fuzzy = 1;
                    s->low_param = t - w;
                    s->high_param = t + w;
                }
            }
            if (cb && ca) {
                s->low_rel = s->high_rel = coin_code;
            } else if (cb || ca) {
                // Below and above were found along K; where K runs against G they change places.
                if ((K.eval_direction(k) % u) < 0.0) {
                    bool const x = cb;
                    cb = ca;
                    ca = x;
                }
                s->low_rel = cb ? coin_code : tan_code;
                s->high_rel = ca ? coin_code : tan_code;
            } else {
                s->low_rel = s->high_rel = tan_code;
            }
        }
        // Sorting is needed because G may meet the points in a different order from K.
        insert_sorted(result, s);
    }
    return trim_to_box(trim_to_range(result, bounds, G.param_period()), region);
}
