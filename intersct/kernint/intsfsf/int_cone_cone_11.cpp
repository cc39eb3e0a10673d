// Each apex on the other cone: the line through both apices lies on both cones.

#include <math.h>

#include "intersct/kernint/intsfsf/cone_cone_common.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

using namespace cone_cone;

namespace {

// Intersects two cones, at most one of them a cylinder, that share a generator, and lists that
// line first and the remaining curve after it. Two flags, saying whether each apex lies on the
// other cone's real nappe, decide whether the line exists and which ends are bounded. The surface
// normals along the line then choose the path: crossing cones get a curve fitted from apex to
// apex, touching cones get a conic cut from the first cone by a plane. The apex and branch terms
// are shared between the line and the curve, so their use counts must stay in step.
void say30(char const *text) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// The straight generator records of a plane-cone list, at most two; raises NO_GEN_INT with fewer
// than two.
void two_lines(surf_surf_int const *L, surf_surf_int const *&a, surf_surf_int const *&b) {
    a = L;
    b = a ? a->next : nullptr;
    if (!a || !b || !a->int_curve || !b->int_curve || a->int_curve->type() != 1 || b->int_curve->type() != 1)
        sys_error(NO_GEN_INT);
}

// Any code but surf_inside maps to surf_inside, so this swaps sides only for inside and outside.
int32_t other(int32_t c) { return c == surf_inside ? surf_outside : surf_inside; }

}  // namespace

// At most one cone may be a cylinder, and unless neither apex flag is set, both silhouette lists
// must hold a line, since their root points are read. The local owners keep the records until they
// are released into the returned list.
surf_surf_int *int_cone_cone_11(cone const &K1, cone const &K2, surf_surf_int *S1, surf_surf_int *S2,
                                box const &region) {
    bool const cyl1 = K1.cylinder() != 0, cyl2 = K2.cylinder() != 0;
    if (cyl1 && cyl2)
        sys_error(INCONS_INT_PTS);
    unit_vector const &Z1 = K1.base.normal, &Z2 = K2.base.normal;
    position A1, A2;
    bool p1, p2;
    bool const same_sense = (K1.expanding() != 0) == (K2.expanding() != 0);
    if (cyl1) {
        // A cylinder acts as a cone with its apex at infinity, so directions replace positions.
        // With both expanding, that apex lies towards -Z1, which is on K2's nappe when Z1 % Z2 is
        // negative. The real apex lies on the cylinder, hence p2 is true.
        p1 = same_sense == ((Z1 % Z2) < 0.0);
        A2 = apex(K2);
        p2 = true;
    } else if (cyl2) {
        A1 = apex(K1);
        p1 = true;
        p2 = same_sense == ((Z1 % Z2) < 0.0);
    } else {
        A1 = apex(K1);
        A2 = apex(K2);
        if (at_level(30)) {
            trace_pos("Two cones - apices ", A1);
            trace_pos(" and ", A2);
            obri_fprintf(debug_file_ptr, "\n");
        }
        // An expanding cone has its material nappe on the positive side of its axis, otherwise on
        // the negative side. Lying on the infinite double cone is not enough: the apex must be on
        // that side to count.
        p2 = (((A2 - A1) % Z1) > 0.0) == (K1.expanding() != 0);
        p1 = (((A1 - A2) % Z2) > 0.0) == (K2.expanding() != 0);
    }
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "Apex1 %s, apex2 %s\n", p1 ? "inside" : "outside", p2 ? "inside" : "outside");
    // With neither apex on the other's nappe, the two half-generators point away from each other
    // and share no stretch, so only the fitted curve is returned.
    if (!p1 && !p2) {
        gen_lists_owner L;
        bool const f = (K1.positive() != 0) == (K2.hollow() != 0);
        construct_int_lists(K1, K2, region, L.l1, NULL_REF, f, !f);
        return interpolate_curve(L.release1(), K1, K2, region, nullptr, nullptr);
    }
    position const &R1 = line_of(S1).root_point, &R2 = line_of(S2).root_point;
    unit_vector const F = K1.point_normal(R1), G = K2.point_normal(R2);
    // Left unnormalised on purpose: its length is the sine of the angle between the normals, which
    // is tested below to tell crossing from touching.
    vector const V = F * G;
    if (at_level(30)) {
        trace_vec("\tcone normals (", F);
        trace_vec("), (", G);
        trace_vec(")\n\t\tline tangent (", V);
        obri_fprintf(debug_file_ptr, ")\n");
    }
    unit_vector h = cyl1 ? Z1 : cyl2 ? Z2 : normalise(A2 - A1);
    if ((h % V) < 0.0)
        h = -h;
    position const L0 = R1 + 0.5 * (R2 - R1);
    straight const m(L0, h, 1.0);
    // True when T1 starts the line. Between two cones with both flags set, h running from A1 to A2
    // gives the segment T1 to T2.
    bool o = cyl1 ? ((Z1 % h) > 0.0) == (K1.expanding() != 0)
             : cyl2 ? ((Z2 % h) < 0.0) == (K2.expanding() != 0)
                    : ((A2 - A1) % h) > 0.0;
    // With one flag set the common part is a ray leaving the other apex. If only p2 holds and h
    // runs from A1 to A2, the ray starts at A2, so T2 must become the start and the empty T1 the
    // end.
    if (!p1 || !p2)
        o = !o;
    surf_surf_term *T1 = p1 && !cyl1 ? new surf_surf_term(A1) : nullptr;
    term_hold h1(T1);
    surf_surf_term *T2 = p2 && !cyl2 ? new surf_surf_term(A2) : nullptr;
    term_hold h2(T2);
    surf_surf_list_owner lines{new surf_surf_int(new straight(m), nullptr, o ? T1 : T2, o ? T2 : T1)};
    surf_surf_int *R = lines.list;
    surf_surf_list_owner res{nullptr};
    // Both normals are perpendicular to h, so V is parallel to it and this product is the full
    // sine.
    if (fabs(V % h) >= resnor) {
        say30("\tnon-tangential cones\n");
        // The remaining curve runs back from the line's end to its start, so the order of the
        // terms is reversed from here on.
        o = !o;
        gen_lists_owner list;
        cone_surf_int *U = nullptr, *W = nullptr;
        // At A1 the curve's tangent is a generator of K1 lying in K2's tangent plane. That plane
        // cuts K1 in two generators, one being the common line, so the start terms are used to
        // pick the one to follow.
        if (p1 && !cyl1) {
            surf_surf_list_owner Lc{int_plane_cone(plane(A1, G), K1, 1, NULL_REF)};
            surf_surf_int const *a, *b;
            two_lines(Lc.list, a, b);
            surf_surf_int const *kept = (a->start_term != nullptr) == o ? a : b;
            U = new cone_surf_int(nullptr, A1, &line_of(kept).direction);
            list.l1 = U;
        }
        if (p2 && !cyl2) {
            surf_surf_list_owner Lc{int_plane_cone(plane(A2, F), K2, 0, NULL_REF)};
            surf_surf_int const *a, *b;
            two_lines(Lc.list, a, b);
            surf_surf_int const *kept = (a->start_term != nullptr) == o ? b : a;
            W = new cone_surf_int(nullptr, A2, &line_of(kept).direction);
            list.l2 = W;
        }
        // With a single usable apex the curve leaves and returns there, so its point serves as
        // both ends. One of U and W is set by now, because a cylinder forces the other cone's flag
        // to true. The copied link is cleared to keep the two nodes separate.
        if (!U) {
            U = new cone_surf_int(*W);
            U->next = nullptr;
            list.l1 = U;
        }
        if (!W) {
            W = new cone_surf_int(*U);
            W->next = nullptr;
            list.l2 = W;
        }
        if (o) {
            U->next = W;
        } else {
            W->next = U;
            std::swap(list.l1, list.l2);
        }
        // From here the pair is one open list held by its head.
        list.l2 = nullptr;
        // The cone whose surface carries a real end point drives the construction. The flag is
        // true when the tangent turns positively about its axis: radius (1,0,0) and tangent
        // (0,1,0) about z give -1, hence true.
        if (!p2 || cyl2) {
            bool const b = ((U->tangent * (U->point - K2.base.centre)) % Z2) < 0.0;
            cone const n1 = -K1;
            construct_int_lists(K2, n1, region, list.l1, NULL_REF, b, !b);
        } else {
            bool const b = ((W->tangent * (W->point - K1.base.centre)) % Z1) < 0.0;
            construct_int_lists(K1, K2, region, list.l1, NULL_REF, b, !b);
        }
        res.list = interpolate_curve(list.release1(), K1, K2, region, o ? T1 : T2, o ? T2 : T1);
    } else {
        say30("\ttangential cones\n");
        R->int_kind = (F % G) >= 0.0 ? int_tangent : int_antitangent;
        // The plane through the line with this normal also contains the surface normal F, so it
        // cuts both cones at right angles to their shared tangent plane.
        unit_vector const Na = normalise(h * F);
        R->aux_surface = new plane(L0, Na);
        R->aux_left_sides[0] = surf_inside;
        R->aux_left_sides[1] = R->int_kind == int_antitangent ? surf_outside : surf_inside;
        double k1 = K1.point_cross(R1, h), k2 = K2.point_cross(R2, h);
        if (at_level(30)) {
            obri_fprintf(debug_file_ptr, "\tcross curvatures ");
            debug_real(k1, debug_file_ptr);
            obri_fprintf(debug_file_ptr, ", ");
            debug_real(k2, debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        // The cones bend away from their common tangent plane on opposite sides, so they meet
        // nowhere else near the line and it is the whole result.
        if ((F % G) * (k1 * k2) < 0.0) {
            say30("\tOpposite curvature\n");
            point_codes(R, hollow_code(K2), hollow_code(K1));
            return lines.release();
        }
        say30("\tSimilar curvature\n");
        k1 = fabs(k1);
        k2 = fabs(k2);
        double const t1 = m.param(R1), t2 = m.param(R2);
        // Along a generator the radius of curvature grows linearly from the apex, and g is its
        // relative growth rate at the sample point, zero for a cylinder. R1 and R2 must therefore
        // lie off the apices.
        double const g1 = cyl1 ? 0.0 : 1.0 / (t1 - m.param(A1));
        double const g2 = cyl2 ? 0.0 : 1.0 / (t2 - m.param(A2));
        double const wq = g1 / k1 - g2 / k2;
        bool const finite = fabs(wq) >= resnor;
        double tb = 0.0;
        position B;
        if (finite) {
            // Solves for the parameter where both radii agree. For a cylinder with k1 = 0.5 and a
            // cone with apex at 0, t2 = 1 and k2 = 1, wq is -1 and the numerator -2, so tb = 2,
            // where the cone's radius is also 2.
            tb = ((t1 * g1 - 1.0) / k1 - (t2 * g2 - 1.0) / k2) / wq;
            B = m.eval_position(tb);
            if (at_level(30)) {
                trace_pos("\tBranch point (", B);
                obri_fprintf(debug_file_ptr, "), parameter ");
                debug_real(tb, debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        } else {
            say30("\tBranch point at infinity\n");
        }
        surf_surf_term *Tb = nullptr;
        surf_surf_int *R2r = nullptr;
        // A missing term means that end is unbounded, so its parameter is not compared.
        if (finite && (!R->start_term || tb >= R->start_param) && (!R->end_term || tb <= R->end_param)) {
            say30("\t\tsplit at branch\n");
            Tb = new surf_surf_term(B);
            R2r = new surf_surf_int(new straight(m), nullptr, Tb, nullptr);
            // The old end term's reference moves to the new record, so it is neither added nor
            // removed; only Tb gains a use for its place in R.
            R2r->end_term = R->end_term;
            R2r->end_param = R->end_param;
            R2r->int_kind = R->int_kind;
            R2r->aux_surface = new plane(L0, Na);
            R2r->aux_left_sides[0] = R->aux_left_sides[0];
            R2r->aux_left_sides[1] = R->aux_left_sides[1];
            R->end_term = Tb;
            Tb->add();
            R->end_param = tb;
            R->next = R2r;
        }
        // Any point strictly within the piece will do, since the curvatures agree only at the
        // branch. At least one end has a term, so an unbounded piece is sampled one unit from its
        // bounded end.
        double const tt = !R->start_term ? R->end_param - 1.0
                          : !R->end_term ? R->start_param + 1.0
                                         : 0.5 * (R->start_param + R->end_param);
        position const X = m.eval_position(tt);
        double const x1 = K1.point_cross(X, h), x2 = K2.point_cross(X, h);
        if (fabs(x2) > fabs(x1))
            point_codes(R, hollow_code(K2), hollow_code(K1, true));
        else
            point_codes(R, hollow_code(K2, true), hollow_code(K1));
        // Past the branch the other cone is the more sharply curved, so both sides swap.
        if (R2r)
            point_codes(R2r, other(R->left_containment[0]), other(R->left_containment[1]));
        straight E, H;
        for (int k = 0; k < 2; ++k) {
            surf_surf_list_owner Lc{int_plane_cone(plane(L0, Na), k == 0 ? K1 : K2, 0, NULL_REF)};
            surf_surf_int const *a, *b;
            two_lines(Lc.list, a, b);
            // Each cone yields the common line and the generator opposite it; the distance of the
            // root point from the line tells them apart.
            double const da = ((line_of(a).root_point - L0) * h).len(), db = ((line_of(b).root_point - L0) * h).len();
            (k == 0 ? E : H) = line_of(da > db ? a : b);
        }
        if (at_level(30)) {
            obri_fprintf(debug_file_ptr, "\tauxiliary generators:\n\t\t");
            E.debug("\t\t\t", debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\nand\n\t\t");
            H.debug("\t\t\t", debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        vector const x = E.direction * H.direction;
        bool const help = x.len() >= resnor;
        position I;
        if (help) {
            // E and H lie in one plane, so they meet at a point on both cones, away from the line.
            // With E from (0,0) along (1,0) and H from (2,-1) along (0,1), j is 2 and the point
            // (2,0).
            double const j = (((H.root_point - E.root_point) * H.direction) % x) / (x % x);
            I = E.eval_position(j);
            if (at_level(30)) {
                trace_pos("\thelp point ", I);
                obri_fprintf(debug_file_ptr, "\n");
            }
        } else if (at_level(30)) {
            trace_vec("\thelp point at infinity in direction ", E.direction);
            obri_fprintf(debug_file_ptr, "\n");
        }
        // With both points at infinity no plane can be fixed, and the line alone is returned.
        if (!finite && !help)
            return lines.release();
        position root;
        unit_vector normal;
        if (!finite) {
            root = I;
            normal = normalise(h * Na);
        } else if (!help) {
            root = B;
            normal = normalise(E.direction * Na);
        } else {
            root = I;
            // The conic's plane holds both known points and the direction Na. When one point is at
            // infinity, the branches above use the line's or the generator's direction in its
            // place.
            normal = normalise((I - B) * Na);
        }
        if (at_level(30)) {
            trace_pos("\tconic plane root ", root);
            trace_vec(", normal ", normal);
            obri_fprintf(debug_file_ptr, "\n");
        }
        res.list = int_plane_cone(plane(root, normal), K1, 0, region);
        if (res.list && res.list->int_curve) {
            curve *c0 = res.list->int_curve;
            interval const range = c0->param_range();
            double k = range.start_pt();
            // At B the normals are parallel and their cross product vanishes, so it could not give
            // the curve's sense; the middle of the range is used instead.
            if (Tb && (c0->eval_position(k) - B).len() < resabs)
                k = range.mid_pt();
            position const Pk = c0->eval_position(k);
            if (((K1.point_normal(Pk) * K2.point_normal(Pk)) % c0->eval_direction(k)) < 0.0)
                for (surf_surf_int *r = res.list; r; r = r->next)
                    if (r->int_curve)
                        r->int_curve->negate();
        }
        if (Tb) {
            for (surf_surf_int *r = res.list; r; r = r->next) {
                if (!r->int_curve || !r->int_curve->test_point(B))
                    continue;
                double const period = r->int_curve->param_period();
                // A closed conic is not cut but restarted at B, covering one period from there.
                // The old terms are dropped before being overwritten, and Tb gains two uses, one
                // for each end.
                if (period != 0.0) {
                    if (r->start_term)
                        r->start_term->remove();
                    if (r->end_term)
                        r->end_term->remove();
                    r->start_term = r->end_term = Tb;
                    Tb->add();
                    Tb->add();
                    r->start_param = r->int_curve->param(B);
                    r->end_param = r->start_param + period;
                } else {
                    // An open conic becomes two records meeting at B. The second takes over the
                    // old end term with its reference, and the first ends at Tb.
                    surf_surf_int *n = new surf_surf_int(r->int_curve->make_copy(), r->next, Tb, nullptr);
                    n->end_term = r->end_term;
                    n->end_param = r->end_param;
                    r->end_term = Tb;
                    Tb->add();
                    r->end_param = n->start_param;
                    r->next = n;
                }
                break;
            }
        }
    }
    return append_records(lines.release(), res.release());
}
