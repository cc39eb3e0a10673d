// Torus pairs in closed form: equal tori, coaxial tori (circles of latitude found from one
// meridian circle, points and lines at the apexes), and perpendicular tori, one centred on the
// other's spine, whose tubes touch along circles.

#include <math.h>

#include <memory>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

int32_t in_out(bool inside) { return inside ? surf_inside : surf_outside; }

// The coaxial pair: a meridian circle of t1 cut with t2.
surf_surf_int *coaxial(torus const &t1, torus const &t2, box const &region) {
    unit_vector const &a = t1.normal;
    unit_vector const h = normalise(torus_start_dir(a));
    // M is the section of t1's tube on one side of the axis. Both tori are turned about a, so one
    // hit on M stands for a whole circle of latitude.
    ellipse const M(t1.centre + t1.major_radius * h, normalise(a * h), fabs(t1.minor_radius) * h, 1.0, 0.0);
    position start, end;
    // A degenerate t1 keeps just the arc of M between its apexes. The ellipse runs right-handed
    // about a * h, so the arc leaves the +a apex, passes the outermost point and ends at the -a
    // apex.
    bool const bounded = t1.degenerate();
    if (bounded) {
        double const d = t1.apex_dist();
        start = t1.centre + d * a;
        end = t1.centre - d * a;
    }
    curve_bounds bounds(M, bounded ? &start : nullptr, bounded ? &end : nullptr);
    crossings_owner hits(int_cur_sur(M, t2, bounds, NULL_REF));
    surf_surf_list_owner out{nullptr};
    for (curve_surf_int const *hit = hits.list; hit; hit = hit->next) {
        position const &P = hit->point;
        position const m = t1.centre + ((P - t1.centre) % a) * a;
        // o.len() is the radius of the latitude circle through P. Below resabs no circle is left,
        // and P is handled as an apex.
        vector const o = P - m;
        if (o.len() >= resabs) {
            ellipse *L = new ellipse(m, a, o, 1.0, 0.0);
            surf_surf_int *rec = new surf_surf_int(L, out.list, nullptr, nullptr);
            out.list = rec;
            int32_t const rel = hit->low_rel;
            // low_rel tells on which side of t2 M lies just before the hit, and this fixes the
            // sense of L. A solid t1 keeps L when M comes from inside t2 and reverses it when it
            // comes from outside; a hollow t1 does the opposite.
            if (rel == cur_surf_inside) {
                if (t1.hollow())
                    L->negate();
            } else if (rel == cur_surf_outside) {
                if (!t1.hollow())
                    L->negate();
            } else if (rel == cur_surf_in_tangent || rel == cur_surf_out_tangent) {
                bool const in = rel == cur_surf_in_tangent;
                set_both_containments(rec, 0, in_out(in));
                unit_vector const N1 = t1.point_normal(P), N2 = t2.point_normal(P);
                // The auxiliary surface must cut t1 at a clear angle along L. With |a % N1| below
                // 0.414 the normal is within about 24.5 degrees of radial and the plane of L will
                // do. Otherwise that plane could be nearly tangent, so a cylinder about the axis
                // (sine 0) is taken.
                if (fabs(a % N1) < 0.414) {
                    rec->aux_surface = new plane(m, L->normal);
                    rec->aux_left_sides[0] = (N1 % o) > 0.0 ? surf_outside : surf_inside;
                } else {
                    rec->aux_surface = new cone(*L, 0.0, 1.0);
                    rec->aux_left_sides[0] = (N1 % L->normal) > 0.0 ? surf_inside : surf_outside;
                }
                // Agreeing normals mean one torus is nested in the other, so t1 inside t2 goes
                // with t2 outside t1. Opposed normals give both the same containment and mirrored
                // sides of the auxiliary surface.
                if ((N1 % N2) > 0.0) {
                    rec->int_kind = int_tangent;
                    set_both_containments(rec, 1, in_out(!in));
                    rec->aux_left_sides[1] = rec->aux_left_sides[0];
                } else {
                    rec->int_kind = int_antitangent;
                    set_both_containments(rec, 1, rec->left_containment[0]);
                    rec->aux_left_sides[1] = rec->aux_left_sides[0] == surf_inside ? surf_outside : surf_inside;
                }
            }
            continue;
        }
        // An apex of t1: the relation on the side of the arc that belongs to t1.
        int32_t b = 0;
        // The arc starts at the +a apex, so its own side there is the one after the hit, high_rel;
        // at the -a apex it ends, and low_rel counts.
        if (bounded && (P - start).len() < resabs)
            b = hit->high_rel;
        else if (bounded && (P - end).len() < resabs)
            b = hit->low_rel;
        if (b == cur_surf_in_tangent || b == cur_surf_out_tangent) {
            surf_surf_term *T = new surf_surf_term(m);
            term_hold held(T);
            surf_surf_int *rec = new surf_surf_int(nullptr, out.list, T, T);
            out.list = rec;
            bool const in = b == cur_surf_in_tangent;
            set_both_containments(rec, 0, in_out(in));
            unit_vector const N1 = t1.point_outdir(m), N2 = t2.point_outdir(m);
            if ((N1 % N2) > 0.0) {
                rec->int_kind = int_tangent;
                set_both_containments(rec, 1, in_out(!in));
            } else {
                rec->int_kind = int_antitangent;
                set_both_containments(rec, 1, rec->left_containment[0]);
            }
            continue;
        }
        // Where more than a touch happens at the apex, both tori are replaced by their local
        // surfaces at m and those are intersected. t2 may be smooth there and give a plane, hence
        // the type test.
        std::unique_ptr<surface> k1(tor_tor_apex_cone(t1, m)), k2(tor_tor_apex_cone(t2, m));
        surf_surf_list_owner more{nullptr};
        if (k1->type() == 2 && k2->type() == 2)
            more.list = int_cone_cone(static_cast<cone const &>(*k1), static_cast<cone const &>(*k2), region);
        else
            more.list = int_surf_surf(*k1, nullptr, NULL_REF, *k2, nullptr, NULL_REF, region);
        // Moving the records one by one leaves more empty, so its owner has nothing to free.
        while (surf_surf_int *r = more.list) {
            more.list = r->next;
            r->next = out.list;
            out.list = r;
        }
    }
    return out.release();
}

surf_surf_int *circle_record(position const &c, unit_vector const &n, vector const &major, surf_surf_int *next,
                             surf_surf_term *start = nullptr, surf_surf_term *end = nullptr) {
    return new surf_surf_int(new ellipse(c, n, major, 1.0, 0.0), next, start, end);
}

// The two apex terms of A, exchanged so that they run the given way about the normal seen
// from the centre o.
void apex_terms(torus const &A, position const &o, unit_vector const &n, bool exchange_when_negative,
                surf_surf_term *&a1, surf_surf_term *&a2) {
    double const d = A.apex_dist();
    position p1 = A.centre + d * A.normal, p2 = A.centre - d * A.normal;
    // turn is positive when the shorter way from p1 to p2 is counterclockwise about n. Passing
    // true therefore makes a circle from a1 to a2 cover the shorter arc, as a lemon needs; false
    // makes it cover the longer one, for a self-crossing torus that is not a lemon.
    double const turn = ((p1 - o) * (p2 - o)) % n;
    if (exchange_when_negative ? turn < 0.0 : turn > 0.0) {
        position const t = p1;
        p1 = p2;
        p2 = t;
    }
    a1 = new surf_surf_term(p1);
    a2 = new surf_surf_term(p2);
}

surf_surf_int *perpendicular(torus const &t1, torus const &t2, int &solved) {
    // solved stays 0 on the early returns, so that a null list there is not taken for an empty
    // intersection.
    solved = 0;
    bool swap = false;
    // B is centred on A's spine, so the circle of radius rA about B.centre in B's plane is a
    // meridian of A. swap records that A is t2.
    torus const *pA = &t1, *pB = &t2;
    if (!tor_tor_centred_on_spine(t1, t2)) {
        if (!tor_tor_centred_on_spine(t2, t1))
            return nullptr;
        swap = true;
        pA = &t2;
        pB = &t1;
    }
    if (intsfsf_module().level >= 20)
        obri_fprintf(debug_file_ptr, "The %s torus is oriented around the spine of the %s.\n",
                     swap ? "second" : "first", swap ? "first" : "second");
    double RA = pA->major_radius, RB = pB->major_radius;
    double rA = fabs(pA->minor_radius), rB = fabs(pB->minor_radius);
    unit_vector u = normalise(pA->centre - pB->centre);
    surf_surf_list_owner out{nullptr};
    bool case_one = false;
    int s = 0;
    // B's inner equator equals A's meridian, so B is a ring fitted around A's tube, as with RB 5,
    // rB 3 and rA 2.
    if (fabs(RB - rB - rA) < resabs) {
        case_one = true;
        torus const &A = *pA, &B = *pB;
        if (RA - rA - resabs > rB) {
            out.list = circle_record(B.centre, B.normal, rA * u, out.list);
        } else if (rB <= RA - rA + resabs) {
            // B's tube just fills A's hole and touches along the inner equator as well. With RA 5,
            // rA 2 and rB 3, the circles of radius 2 and 3 share the point 2 from B.centre towards
            // A.centre, which becomes T.
            surf_surf_term *T = new surf_surf_term(B.centre + rA * u);
            term_hold held(T);
            out.list = circle_record(B.centre, B.normal, rA * u, out.list, T, T);
            out.list = circle_record(A.centre, A.normal, -rB * u, out.list, T, T);
        } else {
            if (!A.lemon())
                return nullptr;
            surf_surf_term *a1, *a2;
            apex_terms(A, B.centre, B.normal, true, a1, a2);
            term_hold h1(a1), h2(a2);
            out.list = circle_record(B.centre, B.normal, rA * u, out.list, a1, a2);
        }
    } else if (fabs(RB + rB - rA) < resabs) {
        // Now B's outer equator is A's meridian, as with RB 3, rB 1 and rA 4. The nesting then
        // depends on which torus is a lemon.
        if (!pA->lemon() && (!pB->lemon() || RA + rA - resabs > rB)) {
            torus const &A = *pA, &B = *pB;
            if (A.apex_dist() > 0.0) {
                surf_surf_term *a1, *a2;
                apex_terms(A, B.centre, B.normal, false, a1, a2);
                term_hold h1(a1), h2(a2);
                out.list = circle_record(B.centre, B.normal, rA * u, out.list, a1, a2);
            } else {
                out.list = circle_record(B.centre, B.normal, rA * u, out.list);
            }
        } else if ((pA->lemon() || pB->lemon()) && fabs(rB - (RA + rA)) <= resabs) {
            // The tubes touch along two circles, and the major radii are opposite: RA 1, rA 4 goes
            // with RB -1, rB 5. Both conditions still hold with the roles exchanged, so B can be
            // made the lemon; the radii, swap and u have to follow the exchange.
            if (pA->lemon()) {
                torus const *t = pA;
                pA = pB;
                pB = t;
                double x = RA;
                RA = RB;
                RB = x;
                x = rA;
                rA = rB;
                rB = x;
                swap = !swap;
                u = normalise(pA->centre - pB->centre);
            }
            torus const &A = *pA, &B = *pB;
            unit_vector const w = normalise(B.centre - A.centre);
            surf_surf_term *a1 = nullptr, *a2 = nullptr, *b1, *b2;
            if (A.apex_dist() > 0.0)
                apex_terms(A, B.centre, B.normal, false, a1, a2);
            term_hold h1(a1), h2(a2);
            apex_terms(B, A.centre, A.normal, true, b1, b2);
            term_hold h3(b1), h4(b2);
            // T is where the circles cross, rA beyond B.centre along w, because the centres are RA
            // apart.
            surf_surf_term *T = new surf_surf_term(A.centre + (RA + rA) * w);
            term_hold h5(T);
            if (!a1) {
                out.list = circle_record(B.centre, B.normal, rA * u, out.list, T, T);
            } else {
                out.list = circle_record(B.centre, B.normal, rA * u, out.list, a1, T);
                out.list = circle_record(B.centre, B.normal, rA * u, out.list, T, a2);
            }
            out.list = circle_record(A.centre, A.normal, (RA + rA) * w, out.list, b1, T);
            out.list = circle_record(A.centre, A.normal, (RA + rA) * w, out.list, T, b2);
        } else {
            if (!pA->lemon() || (!pB->lemon() && rB <= RA + rA + resabs))
                return nullptr;
            torus const &A = *pA, &B = *pB;
            surf_surf_term *a1, *a2;
            apex_terms(A, B.centre, B.normal, true, a1, a2);
            term_hold h1(a1), h2(a2);
            out.list = circle_record(B.centre, B.normal, (RB + rB) * u, out.list, a1, a2);
            // A lemon A lies inside B here, the reverse of the nesting above, and s turns the
            // containments round.
            s = 1;
        }
    } else {
        return nullptr;
    }
    torus const &A = *pA, &B = *pB;
    for (surf_surf_int *r = out.list; r; r = r->next) {
        ellipse const &C = *static_cast<ellipse const *>(r->int_curve);
        // The normals are compared in mid-arc because a term can be an apex, where the normal has
        // no length.
        position const P = r->start_term ? C.eval_position(0.5 * (r->start_param + r->end_param))
                                         : C.centre + C.major_axis;
        r->int_kind = (A.point_normal(P) % B.point_normal(P)) > 0.0 ? int_tangent : int_antitangent;
        // Slot 0 places A against B, slot 1 B against A. Around a solid ring pair each is outside
        // the other. For a nested solid pair with s 0, A is outside B and B inside A.
        if (case_one) {
            set_both_containments(r, 0, in_out(B.hollow()));
            set_both_containments(r, 1, in_out(A.hollow()));
        } else {
            set_both_containments(r, 0, in_out(B.hollow() != s));
            set_both_containments(r, 1, in_out(A.hollow() == s));
        }
        r->aux_surface = new plane(C.centre, C.normal);
        r->aux_left_sides[0] = r->aux_left_sides[1] = surf_outside;
    }
    if (swap) {
        for (surf_surf_int *r = out.list; r; r = r->next) {
            // The records were filled in the order A, B; when A is t2 each pair is exchanged to
            // put t1 first.
            int32_t *pairs[3] = {r->left_containment, r->right_containment, r->aux_left_sides};
            for (int32_t *p : pairs) {
                int32_t const t = p[0];
                p[0] = p[1];
                p[1] = t;
            }
        }
    }
    solved = 1;
    return out.release();
}

}  // namespace

bool tor_tor_centred_on_spine(torus const &A, torus const &B) {
    vector const d = B.centre - A.centre;
    if (fabs(A.normal % d) >= resabs || fabs(d.len() - fabs(A.major_radius)) >= resabs)
        return false;
    // The circles are the tube's meridians only when B's axis runs along the spine there.
    if (d.len() < resabs)
        return false;
    unit_vector const tangent = normalise(A.normal * d);
    return (B.normal * tangent).len() < resnor;
}

surface *tor_tor_apex_cone(torus const &T, position const &p) {
    unit_vector const N = T.point_normal(p);
    if (N.len() > 0.0)
        return new plane(p, N);
    // At an apex the squares of a and b add up to 1, so they serve as sine and cosine. With R 3
    // and r 5 the apex is 4 from the centre: a is 0.8, b 0.6, and a base circle of radius 0.8 lies
    // 0.6 beyond p along w. For r -5, s keeps the same circle while the sine and cosine change
    // sign, which reverses the cone.
    double const r = T.minor_radius;
    double const a = (p - T.centre).len() / r, b = T.major_radius / r;
    unit_vector w = T.normal;
    if (((p - T.centre) % T.normal) < 0.0)
        w = -w;
    unit_vector const e = normalise(torus_start_dir(w));
    double const s = a < 0.0 ? -1.0 : 1.0;
    return new cone(p + (s * b) * w, w, (s * a) * e, 1.0, -a, -b);
}

int tor_tor_special_cases(torus const &t1, torus const &t2, box const &region, surf_surf_int *&list) {
    // The result 1 means the pair is settled, even with an empty list; 0 leaves it to a general
    // method.
    list = nullptr;
    unit_vector const &a1 = t1.normal, &a2 = t2.normal;
    if ((a1 * a2).len() < resnor) {
        if (((t1.centre - t2.centre) * a1).len() < resabs) {
            // Major radii are compared with their signs, because R and -R with one minor radius
            // are different parts of a self-crossing tube.
            if ((t1.centre - t2.centre).len() < resabs && fabs(t1.major_radius - t2.major_radius) < resabs &&
                fabs(fabs(t1.minor_radius) - fabs(t2.minor_radius)) < resabs) {
                list = make_coincidence_record(t1.hollow() == t2.hollow() ? int_tangent : int_antitangent);
                return 1;
            }
            list = coaxial(t1, t2, region);
            return 1;
        }
    }
    if (fabs(a1 % a2) >= resnor)
        return 0;
    int solved = 0;
    list = perpendicular(t1, t2, solved);
    return solved;
}
