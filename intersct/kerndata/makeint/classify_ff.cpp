/*
 * Decides whether an intersection curve lies in, out of or on a face just before and just after a
 * point where it meets one of the face's edges. classify_ff_int reads how the edge lies to the
 * other surface on either side of the point and hands that to set_ff_containment, which picks the
 * general rule, two one-sided runs of it, or the mesh rule. The answers go into before_cont and
 * after_cont of the record, with tangency_kind set where the curve runs along the edge. The side
 * for composite edge curves is kept in a variable shared by these functions, so it must be unset
 * again once the two runs are over.
 */
#include "intersct/kerndata/makeint/classify_ff.h"

#include <math.h>

#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/surface/meshsurf.h"

namespace {

// Compared with type() of the intersection curve; a curve that matches is then cast to compcurv,
// so the two must stay in step.
int const mesh_curve_kind = 40;

// The side from which a composite edge curve is evaluated; unset outside the two-run form.
evaluate_curve_side eval_side = evaluate_curve_unknown;

// Puts the side back to unset however the two runs end.
struct eval_side_scope {
    // A side left set would make the next call for a composite edge skip both the mesh rule and
    // the split into two runs.
    ~eval_side_scope() { eval_side = evaluate_curve_unknown; }
};

void trace(char const *branch) {
    if (makeint_module_header.level > 34 && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "set_ff_containment: %s\n", branch);
}

// Serves to fill in a side missing at an edge's end; tangent, coincident and unknown relations
// pass through unchanged.
int32_t swapped_in_out(int32_t r) {
    return r == cur_surf_inside ? cur_surf_outside : r == cur_surf_outside ? cur_surf_inside : r;
}

// A reflection turns the face inside out: in and out change places, on and unknown stay.
int32_t reflected(int32_t k) { return k == cont_in ? cont_out : k == cont_out ? cont_in : k; }

// Both kinds give cont_on; the dummy kind also turns the opposite side to unknown at the end of
// containment_rule.
bool coincident(int r) { return r == cur_surf_coincident || r == cur_surf_dummy_coin; }

// Sets the side on the edge's own curve, not on a copy, and does nothing in a single run, where
// eval_side is unset.
void aim_edge_curve(EDGE *e) {
    if (eval_side != evaluate_curve_unknown && is_COMPCURV(e->geometry()))
        ((compcurv &)e->geometry()->equation_for_update()).set_neighborhood(eval_side);
}

// Steps up to the dummy-coincidence rule; the reflection is the caller's.
void containment_rule(face_face_int *ff, int rb, int ra, int left, transf const &tr, curve const *ic,
                      int tangent_curve) {
    // A clean crossing is settled from the relations alone; the other cases compare directions,
    // and the tangent ones curvatures as well.
    COEDGE *c = ff->out_coedge;
    bool const forward = c->sense() == 0;
    if ((rb == cur_surf_outside && ra == cur_surf_inside) || (rb == cur_surf_inside && ra == cur_surf_outside)) {
        trace("normal crossing");
        // Example: the edge goes from outside to inside and the curve's left is outside, so the
        // edge passes from the curve's left to its right. The face, on the left of a forward
        // coedge, is then ahead: flag is true, before is out and after is in.
        bool flag = rb == cur_surf_outside ? left == surf_outside : left == surf_inside;
        // A reversed coedge has its face on the other side of the edge, so the answer turns round.
        if (!forward)
            flag = !flag;
        ff->before_cont = flag ? cont_out : cont_in;
        ff->after_cont = flag ? cont_in : cont_out;
        return;
    }
    curve_surf_int const *cs = ff->after_ef_int ? ff->after_ef_int->cs_int : nullptr;
    position const P = cs ? cs->point : ff->int_point;
    double u = cs ? cs->param : ff->out_edge_param;
    // The coedge calls below take a parameter that runs with the coedge: 0.3 on the edge is -0.3
    // on a reversed coedge.
    if (!forward)
        u = -u;
    aim_edge_curve(c->edge());
    unit_vector const T = ic->point_direction(P, parameter(ff->param));
    unit_vector const E = coedge_param_dir(c, u, tr);
    // An unknown relation gives the simple branch nothing to decide from, so directions and
    // curvatures are compared instead. Opposite a dummy coincidence this is not forced, since that
    // side would end as unknown anyway.
    if ((rb == cur_surf_unknown && ra != cur_surf_dummy_coin) || (ra == cur_surf_unknown && rb != cur_surf_dummy_coin))
        tangent_curve = 1;
    if (!tangent_curve) {
        // An edge that stays on one side of the surface only touches it, which contradicts a curve
        // not flagged as tangent.
        if ((rb == cur_surf_inside && ra == cur_surf_inside) || (rb == cur_surf_outside && ra == cur_surf_outside))
            sys_error(UNEXPECTED_TAN);
        bool const same = T % E > 0.0;
        // True when the curve runs with the edge itself, so that rb belongs to the curve's before
        // side. With a forward coedge and an opposed curve it is false, and before_cont is taken
        // from ra.
        bool const flip = forward == same;
        auto side_of = [&](int r) -> int32_t {
            if (coincident(r))
                return cont_on;
            if (r == cur_surf_in_tangent || r == cur_surf_out_tangent) {
                // s says that the edge bends off to the curve's left. If the curve also runs with
                // the coedge, it lies on the coedge's right, away from the face, hence out; if it
                // runs against the coedge, the same bend puts it in.
                bool const s = r == cur_surf_out_tangent ? left == surf_outside : left == surf_inside;
                return s == same ? cont_out : cont_in;
            }
            // A plain inside or outside, for instance beside a coincident side, ends here as well.
            return cont_unknown;
        };
        ff->before_cont = side_of(flip ? rb : ra);
        ff->after_cont = side_of(flip ? ra : rb);
        ff->tangency_kind = same ? tan_tangent : tan_antitangent;
    } else {
        vector const K = ic->point_curvature(P, parameter(ff->param));
        aim_edge_curve(c->edge());
        vector const Q = coedge_param_curv(c, u, tr);
        unit_vector const N = coedge_param_outdir(c, u, tr, nullptr, tr);
        // Without a normal there is no direction across the edge to measure against.
        if (N.len() == 0.0) {
            trace("face singularity");
            ff->before_cont = ff->after_cont = cont_unknown;
            return;
        }
        // G lies in the face's tangent plane, square to the coedge and pointing out of the face,
        // so a curve moving along G leaves.
        unit_vector const G = normalise(E * N);
        // How much more the curve bends out of the face than the coedge does; negative means that
        // it bends inwards.
        double const m = (K - Q) % G;
        // Two curves with relative curvature m are resabs apart after a length sqrt(2 * resabs /
        // m), where their directions differ by about sqrt(2 * m * resabs). A smaller angle cannot
        // be told from tangency. With m = 2 and a resabs of 1e-6, h is 0.002.
        double h = sqrt(fabs(m) * 2.0 * resabs);
        // Equal curvatures give h = 0, which would let rounding noise in d pass for a crossing.
        if (h < resnor)
            h = resnor;
        double const d = G % T;
        if (d <= -h) {
            trace("entering");
            ff->before_cont = cont_out;
            ff->after_cont = cont_in;
        } else if (d >= h) {
            trace("leaving");
            ff->before_cont = cont_in;
            // The directions differ, yet not across the edge within the tangent plane, so the
            // curve's tangent is leaving the surface and neither answer can be given.
            ff->after_cont = cont_out;
        } else if ((T * E).len() >= h) {
            trace("face singularity");
            ff->before_cont = ff->after_cont = cont_unknown;
            return;
        } else {
            trace("tangential");
            // Touching curves stay on one side, so before and after agree. A straight coedge and a
            // curve bending inwards by 0.5 give m = -0.5, in on both sides; within resnor of zero
            // the curvatures cannot decide.
            int32_t const k = m < -resnor ? cont_in : m > resnor ? cont_out : cont_unknown;
            ff->before_cont = ff->after_cont = k;
            bool const same = T % E > 0.0;
            bool const flip = forward == same;
            // A known coincidence overrides the curvature answer, on whichever side of the curve
            // that end of the edge falls.
            if (coincident(rb))
                (flip ? ff->before_cont : ff->after_cont) = cont_on;
            if (coincident(ra))
                (flip ? ff->after_cont : ff->before_cont) = cont_on;
            ff->tangency_kind = same ? tan_tangent : tan_antitangent;
        }
    }
    // A dummy coincidence vouches only for the side that is on; the other side's answer is
    // dropped.
    if (rb == cur_surf_dummy_coin || ra == cur_surf_dummy_coin) {
        if (ff->before_cont != cont_on)
            ff->before_cont = cont_unknown;
        if (ff->after_cont != cont_on)
            ff->after_cont = cont_unknown;
    }
}

}  // namespace

void set_ff_containment(face_face_int *ff, curve_surf_rel before, curve_surf_rel after, int left, transf const &tr,
                        curve const *ic, int tangent_curve) {
    EDGE *edge = ff->out_coedge ? ff->out_coedge->edge() : nullptr;
    if (edge == nullptr || edge->geometry() == nullptr || ic == nullptr) {
        // With no edge curve to cross, the curve is taken as inside throughout, and the reflection
        // below is not applied.
        ff->before_cont = ff->after_cont = cont_in;
        return;
    }
    // A composite curve can turn a corner at the point, so its direction there may differ from one
    // side to the other.
    if (is_COMPCURV(edge->geometry()) && eval_side == evaluate_curve_unknown) {
        if (ic->type() == mesh_curve_kind) {
            set_mesh_ff_containment(ff, before, after, tr, ic);
        } else {
            eval_side_scope const restore;
            eval_side = evaluate_curve_below;
            containment_rule(ff, before, after, left, tr, ic, tangent_curve);
            // Each run writes both answers: before is kept from the run below, after from the run
            // above. tangency_kind is not kept, so a value set by the second run replaces the
            // first.
            int32_t const kept_before = ff->before_cont;
            eval_side = evaluate_curve_above;
            containment_rule(ff, before, after, left, tr, ic, tangent_curve);
            ff->before_cont = kept_before;
        }
    } else {
        containment_rule(ff, before, after, left, tr, ic, tangent_curve);
    }
    // The reference may be null and must be tested before use. Reflecting here, after every rule,
    // applies it once whichever rule ran.
    if (!is_null_ref(tr) && tr.reflect()) {
        ff->before_cont = reflected(ff->before_cont);
        ff->after_cont = reflected(ff->after_cont);
    }
}

void classify_ff_int(face_face_int *ff, transf const &tr, surf_surf_int const *ci, int index, int where) {
    edge_face_int const *ef = ff->before_ef_int;
    // Only a record made from an edge intersection, for one of the curve record's two sides.
    if (ef == nullptr || ci == nullptr || index < 0 || index > 1) {
        ff->before_cont = ff->after_cont = cont_unknown;
        return;
    }
    // True only where the curve really ends in a terminator at the end that the caller names.
    bool const at_term = (where == ff_at_start_term && ci->start_term) || (where == ff_at_end_term && ci->end_term);
    curve_surf_int const *cs = ef->cs_int;
    int32_t rb = cur_surf_unknown, ra = cur_surf_unknown;
    int left = surf_unknown;
    int tangent_curve = 0;
    curve_surf_int const *aux = nullptr;
    if (cs && cs->fuzzy) {
        if (ef->aux_cs_ints == nullptr)
            sys_error(NO_AUX_INT);
        aux = ef->aux_cs_ints;
        // The list is followed to its last entry for an end terminator; otherwise the first entry
        // serves.
        if (where == ff_at_end_term && at_term)
            while (aux->next)
                aux = aux->next;
        // An entry that lacks either relation is given up in favour of the plain intersection's
        // own relations.
        if (aux->low_rel == cur_surf_unknown || aux->high_rel == cur_surf_unknown)
            aux = nullptr;
    }
    if (aux) {
        rb = aux->low_rel;
        ra = aux->high_rel;
        // The left side must come from the same source as the relations, or the in and out answers
        // could be exchanged.
        left = ci->aux_left_sides[index];
        tangent_curve = at_term;
    } else {
        if (cs) {
            rb = cs->low_rel;
            ra = cs->high_rel;
        }
        left = ci->left_containment[index];
        tangent_curve = at_term || ci->int_kind != int_normal;
    }
    // Nothing of the edge lies before its start or after its end, so the missing relation is taken
    // as the opposite of the known one. At the start vertex with ra inside, rb becomes outside and
    // the point is handled as a normal crossing.
    if (ef->body_vertex && ef->edge) {
        if (ef->body_vertex == ef->edge->start() && rb == cur_surf_unknown)
            rb = swapped_in_out(ra);
        else if (ef->body_vertex == ef->edge->end() && ra == cur_surf_unknown)
            ra = swapped_in_out(rb);
    }
    set_ff_containment(ff, (curve_surf_rel)rb, (curve_surf_rel)ra, left, tr, ci->int_curve, tangent_curve);
}

namespace {

// Same direction within resnor.
bool along(vector const &a, vector const &b) { return (a * b).len() < resnor && a % b > 0.0; }

// What the mesh rule reads on one side of the point along the curve.
struct mesh_side {
    unit_vector dir;      // the curve's direction from that side (negated for the before sides)
    vector curvature;
    ELEM2D *element;
};

// The direction of d in the parameter space of the element at P.
par_vec element_direction(ELEM2D const *e, position const &P, unit_vector const &d, bool reversed_face) {
    par_pos const uv = e->param(P);
    par_vec v = e->mesh_direction(e->param_unitvec(d, uv), uv);
    return reversed_face ? v * -1.0 : v;
}

// One side of the record: k the intersection curve from the side taken, j and a the edge
// from its before and after sides.
// A coincidence along the first edge side given is tangent, along the second antitangent.
int32_t mesh_rule(face_face_int *ff, bool coin_first, unit_vector const &first, bool coin_second,
                  unit_vector const &second, mesh_side const &k, mesh_side const &j, mesh_side const &a,
                  position const &P, transf const &tr, bool reversed_face) {
    if (coin_first && first % k.dir > 0.0) {
        ff->tangency_kind = tan_tangent;
        return cont_on;
    }
    if (coin_second && second % k.dir > 0.0) {
        ff->tangency_kind = tan_antitangent;
        return cont_on;
    }
    bool const is_null_tr = is_null_ref(tr);
    auto normal_at = [&](ELEM2D const *e) {
        if (e == nullptr)
            return unit_vector(0, 0, 0);
        // The element works in untransformed space: the point is taken back through the transform
        // and the normal brought forward.
        position const local = is_null_tr ? P : P * tr.inverse();
        unit_vector n = e->point_normal(local);
        if (!is_null_tr)
            n = n * tr;
        return reversed_face ? unit_vector(-n) : n;
    };
    bool const par_j = along(k.dir, j.dir), par_a = along(k.dir, a.dir);
    if (par_j) {
        // j.dir runs back along the coedge, so X points out of the face; for the after side below,
        // the product is taken in the opposite order to the same end.
        vector const X = normal_at(j.element) * j.dir;
        double const eb = j.curvature % X, ea = a.curvature % X, c = k.curvature % X;
        if (par_a) {
            // Both edge sides leave in the curve's direction, as at a cusp, and curvature orders
            // the three. With eb = 0 and ea = 2 the gap between them is outside: c = 1 is out, c =
            // 3 is in. With the two values exchanged the gap is the face, and the answers turn
            // round.
            if (ea > eb)
                return eb < c && c < ea ? cont_out : cont_in;
            return ea < c && c < eb ? cont_in : cont_out;
        }
        return c > eb ? cont_out : cont_in;
    }
    if (par_a) {
        vector const X = a.dir * normal_at(a.element);
        double const ea = a.curvature % X, c = k.curvature % X;
        return c > ea ? cont_out : cont_in;
    }
    if (k.element == nullptr || j.element == nullptr || a.element == nullptr)
        return cont_unknown;
    par_vec const kp = element_direction(k.element, P, k.dir, reversed_face);
    par_vec const jp = element_direction(j.element, P, j.dir, reversed_face);
    par_vec const ap = element_direction(a.element, P, a.dir, reversed_face);
    // The curve is judged against the edge side it is nearer to, as the farther one misleads at a
    // corner. With ap = (1,0) and jp = (0,1), kp = (-0.6,0.8) is nearer to jp, and kp * jp = -0.6
    // gives out.
    if (kp % ap >= kp % jp)
        return ap * kp > 0.0 ? cont_in : cont_out;
    return kp * jp > 0.0 ? cont_in : cont_out;
}

}  // namespace

// Judges by one-sided directions, curvatures and mesh elements around the point; of before and
// after only a coincidence is used.
void set_mesh_ff_containment(face_face_int *ff, curve_surf_rel before, curve_surf_rel after, transf const &tr,
                             curve const *ic) {
    COEDGE *c = ff->out_coedge;
    EDGE *edge = c ? c->edge() : nullptr;
    FACE *face = c && c->loop() ? c->loop()->face() : nullptr;
    // Only a mesh face with a mesh edge curve and a mesh intersection curve has elements to ask.
    if (edge == nullptr || face == nullptr || !is_MESHSURF(face->geometry()) || !is_COMPCURV(edge->geometry()) ||
        ic == nullptr || ic->type() != mesh_curve_kind) {
        ff->before_cont = ff->after_cont = cont_unknown;
        return;
    }
    curve_surf_int const *cs = ff->after_ef_int ? ff->after_ef_int->cs_int : nullptr;
    position const P = cs ? cs->point : ff->int_point;
    double u = cs ? cs->param : ff->out_edge_param;
    if (c->sense() != 0)
        u = -u;
    evaluate_curve_side before_side = evaluate_curve_below, after_side = evaluate_curve_above;
    // A coedge running against the edge's curve arrives from the curve's upper side, so its before
    // side is the one above.
    if (c->sense() != edge->sense()) {
        before_side = evaluate_curve_above;
        after_side = evaluate_curve_below;
        u = -u;
    }
    MESHSURF *ms = (MESHSURF *)face->geometry();
    // Two reversals cancel: a reversed face on a reversed surface counts as forward.
    bool const reversed_face = (face->sense() != 0) != (((meshsurf const &)ms->equation()).reversed() != 0);
    COMPCURV *edge_curve = (COMPCURV *)edge->geometry();
    compcurv &edge_def = (compcurv &)edge_curve->equation_for_update();
    // A copy, so that setting sides leaves the caller's curve alone.
    compcurv int_def((compcurv const &)*ic);
    auto edge_side = [&](evaluate_curve_side side, double sign) {
        mesh_side m;
        m.element = edge_curve->get_neighborhood(u, ms, 0, face->sense(), side, tr).surface_element;
        edge_def.set_neighborhood(side);
        m.dir = coedge_param_dir(c, u, tr);
        if (sign < 0.0)
            m.dir = -m.dir;
        edge_def.set_neighborhood(side);
        m.curvature = coedge_param_curv(c, u, tr);
        // The edge's curve is shared, so it is not left set to one side.
        edge_def.set_neighborhood(evaluate_curve_unknown);
        return m;
    };
    // Negating the before side makes both directions lead away from the point; they are then the
    // two arms that bound the face there.
    mesh_side const J = edge_side(before_side, -1.0), A = edge_side(after_side, 1.0);
    mesh_side K, L;
    {
        // The intersection curve asks the mesh through an entity of its own, emptied after.
        COMPCURV *held = new COMPCURV(int_def);
        K.element = held->get_neighborhood(ff->param, ms, 0, face->sense(), evaluate_curve_below, tr).surface_element;
        L.element = held->get_neighborhood(ff->param, ms, 0, face->sense(), evaluate_curve_above, tr).surface_element;
        held->set_def(compcurv());
        held->lose();
    }
    int_def.set_neighborhood(evaluate_curve_below);
    // Negated like J, so that K also leads away from the point. The curvature needs no such
    // change, since it does not depend on the direction of travel.
    K.dir = -int_def.eval_direction(ff->param);
    int_def.set_neighborhood(evaluate_curve_below);
    K.curvature = int_def.eval_curvature(ff->param);
    int_def.set_neighborhood(evaluate_curve_above);
    L.dir = int_def.eval_direction(ff->param);
    int_def.set_neighborhood(evaluate_curve_above);
    L.curvature = int_def.eval_curvature(ff->param);
    ff->before_cont = mesh_rule(ff, before == cur_surf_coincident, J.dir, after == cur_surf_coincident, A.dir, K, J,
                                A, P, tr, reversed_face);
    // Going forward, the curve runs with the coedge when it follows A, so A now comes first as the
    // tangent case. J and A keep their places as arms, because the face between them is the same.
    ff->after_cont = mesh_rule(ff, after == cur_surf_coincident, A.dir, before == cur_surf_coincident, J.dir, L, J,
                               A, P, tr, reversed_face);
}
