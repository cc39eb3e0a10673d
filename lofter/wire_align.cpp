/*
 * Turns section wires the same way round and moves the starts of closed ones, changing the wires
 * in place. Closed sections are compared by their planes, open ones by the distances between their
 * ends. Against twist, untwist_wire_pair has best_start_shift integrate the tangent agreement of
 * two wires as a function of the shift, then hands the winning coedge and parameter to
 * move_wire_start, which splits a coedge, reseats a lone edge or just steps the start. Pairs are
 * taken in rising order, because a wire is measured against its predecessor as already adjusted.
 */
#include "lofter/wire_align.h"

#include <math.h>

#include "kernel/geomhusk/wire_plane.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/integrate_law.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "kernel/kernutil/law/shift_law.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/coedge_split.h"
#include "lofter/comp_curve.h"
#include "lofter/limited_curve.h"
#include "lofter/wire_utils.h"
#include "outside/buildkit/reversal.h"

int zk_skin_align_closed_wires(int num_wires, WIRE **wires) {
    if (num_wires < 1 || !zk_are_all_wires_closed(num_wires, wires) || !wires[0] || !wires[0]->coedge())
        return 0;
    position centre;
    unit_vector normal;
    if (!get_wire_plane(wires[0], centre, normal, 1))
        return 0;
    if (num_wires < 2 || !wires[1] || !wires[1]->coedge())
        return 0;
    plane prev(centre, normal);
    for (int i = 1; i < num_wires; ++i) {
        if (!get_wire_plane(wires[i], centre, normal, 1))
            return 0;
        unit_vector const v = normalise(centre - prev.root_point);
        bool reverse;
        // With the centre in the previous plane, the step between the centres does not tell the
        // sides apart, so the normals are compared directly. Otherwise the wire is reversed when
        // the normals point opposite ways along v: with v and prev.normal both (0,0,1) and normal
        // (0,0,-1), the products are 1 and -1. A product of zero leaves the wire alone.
        if (prev.test_point_tol(centre, resabs, NULL_REF, NULL_REF))
            reverse = normal % prev.normal < 0.0;
        else
            reverse = (v % normal < 0.0 && v % prev.normal > 0.0) || (v % normal > 0.0 && v % prev.normal < 0.0);
        if (reverse) {
            zk_reverse_wire(wires[i]);
            COEDGE *c = wires[i]->coedge();
            zk_check_wire(c);
            // The normal must follow the reversal, or the next wire would be compared with the old
            // orientation.
            normal = -normal;
        }
        prev = plane(centre, normal);
    }
    return 1;
}

int zk_skin_align_open_wires(int num_wires, WIRE **wires) {
    if (zk_are_all_wires_closed(num_wires, wires) || num_wires < 1 || !wires[0])
        return 0;
    position s0, e0;
    zk_find_start_and_end_of_wire(wires[0], s0, e0);
    int changed = 0;
    for (int i = 1; i < num_wires; ++i) {
        if (!wires[i] || !wires[i]->coedge())
            continue;
        position s, e;
        zk_find_start_and_end_of_wire(wires[i], s, e);
        // Reversed when pairing the ends crosswise is shorter in total: from (0,0,0)-(10,0,0) to
        // (10,0,1)-(0,0,1) the straight sum is about 20.1 and the crosswise sum 2. A tie keeps the
        // wire as it is.
        if ((s - s0).len() + (e - e0).len() > (e - s0).len() + (s - e0).len()) {
            zk_reverse_wire(wires[i]);
            zk_fixup_wire(wires[i]);
            changed = 1;
            zk_find_start_and_end_of_wire(wires[i], s, e);
        }
        // Skipped wires do not get here, so the next wire is compared with the last one measured.
        s0 = s;
        e0 = e;
    }
    return changed;
}

int zk_skin_minimize_twist_closed_wires(int num_wires, BODY **bodies, WIRE **wires) {
    if (!zk_are_all_wires_closed(num_wires, wires))
        return 0;
    int moved = 0;
    for (int i = 0; i + 1 < num_wires; ++i) {
        if (zk_degenerate_wire(wires[i]) && zk_degenerate_wire(wires[i + 1]))
            continue;
        if (untwist_wire_pair(i, bodies, wires))
            moved = 1;
    }
    return moved;
}

int untwist_wire_pair(int i, BODY **bodies, WIRE **wires) {
    if (!wires[i] || !wires[i + 1] || !wires[i]->coedge() || !wires[i + 1]->coedge())
        return 0;
    int index = 0;
    double param = 0.0;
    if (!best_start_shift(i, bodies, wires, index, param))
        return 0;
    return move_wire_start(1, wires[i + 1], index, param);
}

int search_twist_maximum(law *integral, double &shift, double &step) {
    static double const probes[8] = {0.189674986, 0.2867345889, 0.498608968, 0.5986708968,
                                     0.643590569, 0.7233409543, 0.854789523, 0.9472389094};
    int flat = 1;
    {
        law_use d(integral->derivative(0));
        law_use ds(d->simplify(0, 0));
        double const first = ds->eval(0.345756734);
        // The derivative counts as flat when all eight scattered samples match the first value
        // within ROOT_TOL_Y. The search may then take up to 12 rounds instead of 7, and
        // best_start_shift leaves out its Nmax step.
        for (double p : probes)
            if (fabs(ds->eval(p) - first) > ROOT_TOL_Y) {
                flat = 0;
                break;
            }
    }
    int const pass_limit = flat ? 10 : 5;
    double lo = 0.0, hi = 1.0, best = -1.0;
    shift = -1.0;
    step = 0.0;
    for (int r = 0;; ++r) {
        double const w = (hi - lo) / 20.0;
        step = w;
        bool improved = false;
        int since = 0;
        for (int l = 0; l < 20; ++l) {
            double const t = lo + l * w;
            double const v = integral->eval(t);
            if (v > best) {
                best = v;
                shift = t;
                improved = true;
                since = 0;
            }
            ++since;
            // The first round takes all 20 samples. Once a round has found a new best, the second
            // round stops after two samples in a row that do not beat it, later rounds after one.
            if (r == 1 && improved && since > 2)
                break;
            if (r >= 2 && improved && since > 1)
                break;
        }
        // The next window is one step wide and centred on the best shift, so the step shrinks
        // twentyfold: 0.05, then 0.0025. A best within resabs of 1 ends the search, since the mean
        // product of unit tangents cannot exceed 1.
        if (1.0 - best >= resabs && w >= resabs && r <= pass_limit) {
            lo = shift - w / 2.0;
            hi = shift + w / 2.0;
        } else {
            break;
        }
    }
    return flat;
}

int best_start_shift(int i, BODY **bodies, WIRE **wires, int &index, double &param) {
    index = 0;
    int found = 0;
    comp_curve_data *A = nullptr, *B = nullptr;
    law **splits = nullptr;
    int n_splits = 0;
    law *integral = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        A = new comp_curve_data(i, bodies, wires);
        B = new comp_curve_data(i + 1, bodies, wires);
        if (A->count > 0 && B->count > 0) {
            if (A->has_corner())
                A->make_uniform();
            if (B->has_corner())
                B->make_uniform();
            int const na = A->count, nb = B->count;
            {
                law_use TA(new comp_curve_law(0, A)), TB(new comp_curve_law(0, B));
                law_use x(new identity_law(0, 'X')), t(new identity_law(1, 'Y'));
                // The integrand is A's tangent at t times B's tangent at x + t. Integrating over t
                // from 0 to 1 leaves a law of the shift x alone, with 1 for full agreement.
                law_use xt(new plus_law(x.get(), t.get()));
                law *inner_a[1] = {t.get()}, *inner_b[1] = {xt.get()};
                law_use ca(new composite_law(TA.get(), inner_a, 1)), cb(new composite_law(TB.get(), inner_b, 1));
                law_use integrand(new dot_law(ca.get(), cb.get()));
                splits = new law *[na + nb];
                // The integrand can jump where a wire turns a corner, so the integration gets
                // split points: with na = 4 they are 0.25, 0.5 and 0.75.
                for (int k = 1; k < na; ++k)
                    splits[n_splits++] = new constant_law(k / (double)na);
                law_use one(new constant_law(1.0));
                for (int j = 1; j < nb; ++j) {
                    law_use c(new constant_law(j / (double)nb));
                    // B's split points move with the shift: x + t = j / nb gives t = j / nb - x.
                    // This turns negative for larger shifts; 0.25 - 0.5 = -0.25 is the same place
                    // on the closed wire as 0.75.
                    law_use d(new minus_law(c.get(), x.get()));
                    splits[n_splits++] = new shift_law(d.get(), one.get());
                }
                int levels = 3;
                if (na > 1)
                    levels = (int)log2((double)na) + 3;
                if (nb > 1)
                    levels = (int)log2((double)nb) + 3;
                law_use zero(new constant_law(0.0));
                integral = new integrate_law(integrand.get(), zero.get(), one.get(), n_splits, splits, 1e-12, levels);
            }
            // The vertex candidates: shifts that put B's start on one of its vertices.
            double best = -1.0, best_shift = 0.0, tol = 10.0 * resabs;
            bool at_vertex = false;
            for (int k = 0; k < nb; ++k) {
                double const s = k == 0 ? 0.0 : B->breaks[k - 1];
                double const v = integral->eval(s);
                if (v > best) {
                    best = v;
                    best_shift = s;
                    // A start on a corner is accepted with looser agreement. A vertex that passes
                    // the test below makes the search over all shifts unnecessary.
                    tol = B->corner_at(s) ? 10.0 * resfit : 10.0 * resabs;
                }
                if (fabs(1.0 - best) < tol) {
                    at_vertex = true;
                    break;
                }
            }
            double x = best_shift;
            if (!at_vertex) {
                double h = 0.0, w = 0.0;
                int const flat = search_twist_maximum(integral, h, w);
                if (!flat && 1.0 - integral->eval(h) >= resabs) {
                    // The sampled maximum is refined within two steps either side, cut to [0, 1];
                    // the refined shift is dropped when its value is lower.
                    double const lo = h - 2.0 * w > 0.0 ? h - 2.0 * w : 0.0;
                    double const hi = h + 2.0 * w < 1.0 ? h + 2.0 * w : 1.0;
                    double const r = Nmax(integral, lo, hi);
                    if (!(integral->eval(h) > integral->eval(r)))
                        h = r;
                }
                x = best > integral->eval(h) ? best_shift : h;
            }
            // A shift of 0 or 1 is the present start of the closed wire, so no move is reported.
            // The -1 that search_twist_maximum starts from is refused here too.
            if (fabs(x) >= resabs && fabs(fabs(x) - 1.0) >= resabs && x >= 0.0 && x <= 1.0) {
                double scale = 1.0;
                index = B->segment(x);
                param = B->local_param(x, scale);
                found = 1;
            }
        }
    // Runs on success and failure alike. The laws built over A and B are released before the data
    // itself.
    EXCEPTION_CATCH(true)
        if (integral)
            integral->remove();
        for (int k = 0; k < n_splits; ++k)
            splits[k]->remove();
        delete[] splits;
        delete A;
        delete B;
    EXCEPTION_END
    if (!found)
        index = 0;
    return found;
}

void set_wire_start(WIRE *wire, int start) {
    COEDGE *c = wire->coedge();
    // On a closed ring, a start equal to the coedge count comes back to the first coedge and
    // changes nothing. A chain that ends early also leaves the wire as it was.
    for (int k = 0; k < start && c; ++k)
        c = c->next();
    if (c && c != wire->coedge())
        wire->set_coedge(c);
}

int reseat_closed_edge(WIRE *wire, double param) {
    COEDGE *c = wire ? wire->coedge() : nullptr;
    EDGE *edge = c ? c->edge() : nullptr;
    if (edge == nullptr || edge->geometry() == nullptr)
        return 0;
    curve *copy = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy = zk_limited_coedge_curve(c);
        // The parameter belongs to the coedge's curve, so the point is taken before the copy is
        // turned or unlimited.
        position const point = copy->eval_position(param);
        // Differing senses mean that the coedge runs against the edge's own curve. Negating brings
        // the copy back to that direction, so the edge's sense stays valid.
        if (c->sense() != edge->sense())
            copy->negate();
        // The old limits belong to the old start, while the edge now begins and ends at the new
        // point.
        copy->unlimit();
        VERTEX *old = edge->start();
        if (old) {
            old->delete_edge(edge);
            old->lose();
        }
        auto *v = new VERTEX(new APOINT(point));
        edge->set_start(v);
        edge->set_end(v);
        v->add_edge(edge);
        edge->set_geometry(make_curve(*copy));
    EXCEPTION_CATCH(true)
        delete copy;
    EXCEPTION_END
    return 1;
}

int move_wire_start(int split_flag, WIRE *wire, int index, double param) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return 0;
    int const n = zk_no_coedges_in_wire(wire);
    COEDGE *first = wire->coedge();
    // A lone periodic edge is reseated, not split, so the wire keeps its single coedge.
    if (n == 1 && index == 0 && first->edge() && first->edge()->geometry() &&
        first->edge()->geometry()->equation().periodic())
        return reseat_closed_edge(wire, param);
    if (index < 0 || index >= n)
        return 0;
    COEDGE *c = first;
    for (int k = 0; k < index; ++k)
        c = c->next();
    position point;
    double lo = 0.0, hi = 0.0;
    curve *copy = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy = zk_limited_coedge_curve(c);
        point = copy->eval_position(param);
        interval const r = copy->param_range();
        lo = r.start_pt();
        hi = r.end_pt();
    EXCEPTION_CATCH(true)
        delete copy;
    EXCEPTION_END
    int start;
    // A split inside coedge 2 turns it into coedges 2 and 3, and the start becomes 3, the piece
    // beyond the point. Closer than resfit to an end, the vertex already there serves and no tiny
    // edge is made.
    if (param - lo >= resfit && hi - param >= resfit) {
        zk_split_coedge(c, point, param);
        if (!split_flag)
            return 0;
        start = index + 1;
    } else if (hi - param < resfit) {
        // At the end of the last coedge the start would come round to itself.
        if (index + 1 == n)
            return 0;
        start = index + 1;
    } else {
        if (index == 0)
            return 0;
        start = index;
    }
    set_wire_start(wire, start);
    return 1;
}
