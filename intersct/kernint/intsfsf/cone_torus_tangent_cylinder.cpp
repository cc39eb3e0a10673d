// A cylinder of the tube's radius along a tangent of the spine touches the torus along a whole
// meridian circle. Neither solver traces such a double curve: the circle is built here, split
// where the other branches cross it (top and bottom of the tube, apexes of a degenerate torus),
// and handed over as arcs with their crossing points.

#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intsfsf/cone_torus.h"
#include "intersct/kernint/intsfsf/tangent_circle_boundaries.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

// The circle limited from a to b (b raised by whole periods until not below a).
ellipse *arc(ellipse const &C, position const &a, position const &b) {
    // Only the end is raised, so the arc runs forward from a to b. From 3π/2 to π/2 the end
    // becomes 5π/2 and the arc spans π; equal parameters stay equal and give a range of no length.
    ellipse *c = new ellipse(C);
    double const t0 = C.param(a);
    double t1 = C.param(b);
    double const per = 2.0 * M_PI;
    for (int i = 0; t1 < t0 && i < 4; ++i)
        t1 += per;
    c->limit(interval(t0, t1));
    return c;
}

// Two points on the torus seam at the circle for the subdivision, one link each along k.
void seam_points(dc_region *root, torus const &to, int it, position const &X, surf_surf_term *F, unit_vector const &k,
                 double w0) {
    // Read from the setup, so the caller stores the period of the box moved to w0 before calling
    // this.
    double const per = root->setup->sf[it].v_period;
    par_pos first = to.param(X);
    first.v = w0;
    par_pos second = first;
    par_dir const pd = to.param_dir(k, first);
    // The leaving point must sit at the end of the period from which pd leads inwards. With
    // growing v it leaves at w0 and enters at w0 + per; otherwise the two change places.
    if (pd.v > 0.0)
        second.v = w0 + per;
    else
        first.v = w0 + per;
    unit_vector const N = to.point_normal(X);
    for (int c = 0; c < 2; ++c) {
        par_pos const &uv = c == 0 ? first : second;
        dc_point *pt = new dc_point(X, it == 0 ? uv : NULL_REF, it == 1 ? uv : NULL_REF, dc_term);
        pt->term = F;
        F->add();
        pt->normal[it] = N;
        dc_neighbour *b = new dc_neighbour(k, pd, pd);
        b->sense = c == 0 ? dc_leaving : dc_entering;
        b->region = root;
        pt->add(b);
        root->add_branch(b);
    }
}

// Terms made here, each held once until the records take theirs.
struct held_term {
    surf_surf_term *t = nullptr;
    held_term() = default;
    held_term(held_term const &) = delete;
    held_term &operator=(held_term const &) = delete;
    ~held_term() {
        if (t)
            t->remove();
    }
    // Call this at most once for a holder: a second call would overwrite t, and the count on the
    // first term would never be dropped.
    void make(position const &p) {
        t = new surf_surf_term(p);
        t->add();
    }
};

}  // namespace

// Puts a special point on the marcher at apex A, with parameters taken along the meridian circle
// through S, because all meridians meet at an apex and the position alone does not tell which one
// is meant. Returns null when the marcher gives no point.
TERMINATOR *torus_apex_terminator(SSI *marcher, position const &A, torus const &to, position const &S) {
    unit_vector q = normalise(S - to.centre);
    if (to.lemon())
        q = -q;
    ellipse const M(to.centre + to.major_radius * q, normalise(to.normal * q), to.minor_radius * q, 1.0, 0.0);
    unit_vector d = M.point_direction(A);
    if ((to.lemon() != 0) == (fabs(d % normalise(A - to.centre)) > 0.0))
        d = -d;
    par_pos const uv = torus_apex_par_pos(A, d, to);
    HELP_POINT *h = add_special_point(marcher, cone_torus_terminator, A, &uv, nullptr, 1);
    if (!h)
        return nullptr;
    TERMINATOR *T = static_cast<TERMINATOR *>(h);
    // The branches are ticked in pairs, one call with 1 and one with 0: four branches give two
    // rounds, and an odd one over is left unticked.
    int const n = T->n_branch() / 2;
    for (int i = 0; i < n; ++i) {
        T->tick_black_hole_branch(1, HELP_POINT::_dummy);
        T->tick_black_hole_branch(0, HELP_POINT::_dummy);
    }
    return T;
}

void mark_tangent_boundaries(SSI &marcher, position const &S, double radius) {
    BOUNDED_SURFACE *bs[2] = {marcher.base_bsf(), marcher.other_bsf()};
    cone const *co = nullptr;
    torus const *to = nullptr;
    for (BOUNDED_SURFACE *b : bs) {
        if (!b)
            return;
        if (b->sf()->type() == 2)
            co = static_cast<cone const *>(b->sf());
        else if (b->sf()->type() == 4)
            to = static_cast<torus const *>(b->sf());
    }
    // The two surfaces may come in either order and are told apart by type; nothing is marked
    // unless there is one of both.
    if (!co || !to)
        return;
    position const P1 = to->centre + (to->major_radius + to->minor_radius) * normalise(S - to->centre);
    double const p = co->param(P1).u;
    for (int which = 0; which < 2; ++which) {
        BOUNDED_SURFACE *b = bs[which];
        bool const on_cone = b->sf()->type() == 2;
        surface const &other = on_cone ? static_cast<surface const &>(*to) : *co;
        mark_tangent_circle_boundaries(
            marcher, which, b, other, S, radius,
            [&](int idx) { return on_cone ? idx == 0 || idx == 2 : idx == 1 || idx == 3; },
            [&](GEOMETRIC_BOUNDARY *gb, int) {
                return on_cone ? co->eval_position(par_pos(gb->uv0().u, p))
                               : to->eval_position(par_pos(M_PI, gb->uv0().v));
            });
    }
}

// With a marcher this adds terminators and finished arcs to it; without one it adds seam points
// and records through root, which must then not be null. The cone has index 1 when reversed is
// set, otherwise 0, and the torus has the other. The terms held here drop their counts on every
// way out.
void cone_torus_tangent_cylinder(position const &S, cone const &co, torus const &to, int reversed, dc_region *root,
                                 SSI *marcher) {
    int const ic = reversed ? 1 : 0, it = 1 - ic;
    position const &O = to.centre;
    unit_vector const &n = to.normal;
    double const rt = fabs(to.minor_radius);
    bool const degenerate = to.degenerate() != 0, lemon = to.lemon() != 0;
    double const e = to.apex_dist();
    position const A1 = O + e * n, A2 = O - e * n;
    TERMINATOR *B1 = nullptr, *B2 = nullptr;
    held_term E1, E2, F1, F2;
    if (degenerate) {
        if (marcher) {
            B1 = torus_apex_terminator(marcher, A1, to, S);
            B2 = torus_apex_terminator(marcher, A2, to, S);
        } else {
            E1.make(A1);
            E2.make(A2);
        }
    }
    if (root) {
        dc_region::per_surface &r = root->sf[it];
        r.side[2] = r.side[3] = dc_bdy_sing;
    }
    unit_vector q = normalise(S - O);
    if (lemon)
        q = -q;
    unit_vector const g = normalise(n * q);
    // As n is square to q, parameter 0 lies at S + rt * q, π/2 at T2 and 3π/2 at T1. Going from T1
    // to T2 thus passes through 2π, and from T2 to T1 through π.
    ellipse const circle(S, g, rt * q, 1.0, 0.0);
    position const T1 = S + rt * n, T2 = S - rt * n;
    TERMINATOR *M1 = nullptr, *M2 = nullptr;
    if (!lemon) {
        double w0 = 0.0;
        if (root) {
            // The seam is moved onto the circle, so that the double curve lies on the edge of the
            // box and not inside it. The length is kept: a range from 0 to 2π with w0 = 1 becomes
            // 1 to 1 + 2π.
            w0 = to.param(S + rt * q).v;
            dc_region::per_surface &r = root->sf[it];
            interval const v = r.box.v_range();
            if (v.finite()) {
                r.box = par_box(r.box.u_range(), interval(w0, w0 + v.length()));
                root->setup->sf[it].v_period = v.length();
            }
            F1.make(T1);
            F2.make(T2);
        }
        // k is square to the circle's plane, the direction in which the other branch crosses it. A
        // hollow torus reverses it, and so does a cone that is either hollow or second in the
        // pair, but not both. At T2 the loop uses the opposite direction.
        unit_vector k = g;
        if (to.hollow())
            k = -k;
        if ((reversed != 0) != (co.hollow() != 0))
            k = -k;
        for (int i = 0; i < 2; ++i, k = -k) {
            position const &T = i == 0 ? T1 : T2;
            if (marcher)
                (i == 0 ? M1 : M2) = tangent_circle_terminator(*marcher, T, k);
            else
                seam_points(root, to, it, T, i == 0 ? F1.t : F2.t, k, w0);
        }
    }
    // At this setting the marcher gets the terminators made above, but neither arcs nor boundary
    // marks.
    if (marcher && marcher->completeness() == 5)
        return;
    int const tangency = (to.hollow() != 0) == (co.hollow() != 0) ? 1 : -1;
    if (marcher) {
        // An arc end is a crossing point with its terminator, else an apex of a degenerate torus
        // (with its terminator, if any). A doughnut has no apexes: an arc whose crossing point
        // got no terminator is left to the marcher.
        struct end {
            position p;
            TERMINATOR *t;
            bool ok;
        };
        end const G1 = M1 ? end{T1, M1, true} : end{A1, B1, degenerate};
        end const G2 = M2 ? end{T2, M2, true} : end{A2, B2, degenerate};
        auto add = [&](end const &a, end const &b) {
            if (a.ok && b.ok)
                marcher->add_curve(arc(circle, a.p, b.p), nullptr, nullptr, tangency, a.t, b.t);
        };
        // With both crossing points this is the half through S + rt * q; with neither it runs
        // between the apexes.
        add(G1, G2);
        // The rest of the circle follows. With both apex terminators there are two passes, A1 to
        // T1 and then T2 to A2; with neither, one pass goes from T2 to T1. Clearing B1 and then M2
        // moves the loop on and ends it.
        for (int guard = 0; M2 && guard < 3; ++guard) {
            if (B1) {
                add(end{A1, B1, true}, end{T1, M1, true});
                B1 = nullptr;
            } else {
                add(end{T2, M2, true}, B2 ? end{A2, B2, true} : end{T1, M1, true});
                M2 = nullptr;
            }
        }
        mark_tangent_boundaries(*marcher, S, rt);
        return;
    }
    // Subdivision: the records go in front of the setup's result list.
    bool const chollow = co.hollow() != 0, thollow = to.hollow() != 0;
    auto record = [&](surf_surf_term *a, surf_surf_term *b, bool first) {
        ellipse *c = new ellipse(circle);
        surf_surf_int *rec = new surf_surf_int(c, root->setup->results, a, b);
        root->setup->results = rec;
        int const trel = first ? (chollow ? surf_outside : surf_inside) : (chollow ? surf_inside : surf_outside);
        int const crel = first ? (thollow ? surf_inside : surf_outside) : (thollow ? surf_outside : surf_inside);
        rec->left_containment[it] = rec->right_containment[it] = trel;
        rec->left_containment[ic] = rec->right_containment[ic] = crel;
        // If both surfaces are hollow or neither is, the two codes differ and the contact is
        // int_tangent; if just one is hollow they agree. With neither hollow, the first record has
        // trel surf_inside and crel surf_outside.
        rec->int_kind = trel == crel ? int_antitangent : int_tangent;
        rec->aux_surface = new plane(S, g);
        rec->aux_left_sides[it] = thollow ? surf_inside : surf_outside;
        rec->aux_left_sides[ic] = chollow ? surf_inside : surf_outside;
    };
    record(F1.t ? F1.t : E1.t, F2.t ? F2.t : E2.t, true);
    surf_surf_term *f2 = F2.t;
    surf_surf_term *e1 = E1.t;
    // A doughnut ends up with two records, a degenerate torus that is no lemon with three (E1 to
    // F1 and F2 to E2 follow the first), and a lemon with one, because its F terms were not made.
    for (int guard = 0; f2 && guard < 3; ++guard) {
        if (e1) {
            record(e1, F1.t, false);
            e1 = nullptr;
        } else {
            record(f2, E2.t ? E2.t : F1.t, false);
            f2 = nullptr;
        }
    }
}
