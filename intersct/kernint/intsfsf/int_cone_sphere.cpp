/*
 * Intersects a cone with a sphere by how the sphere looks from the cone's apex: no silhouette
 * means the apex is inside, a point that it is on the sphere, a curve that it is outside. Each
 * answer has its builder, which mostly places a few known points, lets construct_int_lists
 * complete the lists and has interpolate_curve make the records. A sphere centred on a circular
 * cone's axis can give circles without that. With reversed set the cone takes slot 1 of the record
 * pairs and crossing curves run the other way. Results pass through construct_split_points last,
 * unless the cone is flat.
 */
#include "intersct/kernint/intsfsf/int_cone_sphere.h"

#include <math.h>

#include <vector>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_plane_sphere.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

surf_surf_pair_intersectors<cone, sphere, int_cone_sphere> const cone_sphere_pair(2, 3);

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void say(char const *text) {
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void trace_vec(char const *title, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", title);
    v.debug(debug_file_ptr);
}

// The codes of a point where the two touch; e: the sphere touches from outside the cone.
void cone_sphere_tangent_codes(surf_surf_int *r, cone const &co, sphere const &sp, int i, int e) {
    // Slot i tells where the cone lies relative to the sphere, slot j the converse. The surfaces
    // touch without crossing, so left and right agree. A solid sphere touching a solid cone from
    // within (e = 0) gives outside and inside, hence int_tangent; from without (e = 1) both are
    // outside, hence int_antitangent.
    int const j = 1 - i;
    int32_t const ci = sp.hollow() ? surf_inside : surf_outside;
    int32_t const cj = (e != 0) == (co.hollow() != 0) ? surf_inside : surf_outside;
    r->left_containment[i] = r->right_containment[i] = ci;
    r->left_containment[j] = r->right_containment[j] = cj;
    r->int_kind = ci != cj ? int_tangent : int_antitangent;
}

// The circle of the cone's sections across the axis through P.
ellipse *axis_circle(cone const &co, position const &P, unit_vector const &normal) {
    position const &B = co.base.centre;
    unit_vector const &A = co.base.normal;
    // K is the foot of P on the axis, so P - K is the radius vector; P must lie off the axis. The
    // caller owns the ellipse.
    position const K = B + ((P - B) % A) * A;
    return new ellipse(K, normal, P - K, 1.0, 0.0);
}

bool axis_through(cone const &co, sphere const &sp) {
    return co.circular() && ((sp.centre - co.base.centre) * co.base.normal).len() < resabs;
}

}  // namespace

void int_cone_sphere_anchor() {}

// The directions of the intersection at a point where the cone touches the sphere: 0, 1 or 2.
int Con_sph_tangency(position const &P, cone const &K, sphere const &sp, unit_vector &D1, unit_vector &D2) {
    // Compares normal curvatures in the common tangent plane. The sphere has r in every direction;
    // the cone has none along its generator G and q across it, hence q times the squared sine of
    // the angle to G. Branches of the curve leave where the two are equal.
    unit_vector const Nk = K.point_normal(P), Ns = sp.point_normal(P);
    unit_vector const X = normalise(Nk * K.base.normal);
    unit_vector const G = normalise(X * Nk);
    double q = K.point_cross(P, G);
    double r = 1.0 / sp.radius;
    FILE *fp = debug_file_ptr;
    bool const trace = at_level(30);
    if (trace) {
        trace_vec("Con_sph_tangency:\n\tcone generator ", G);
        trace_vec(" normal ", Nk);
        trace_vec("\n\tcross dir ", X);
        obri_fprintf(fp, " curvature ");
        debug_real(q, fp);
        trace_vec("\n\tsphere normal ", Ns);
        obri_fprintf(fp, " curvature ");
        debug_real(r, fp);
        obri_fprintf(fp, "\n");
    }
    if ((Nk % Ns) < 0.0)
        r = -r;
    if ((q >= 0.0 && r < 0.0) || (q < 0.0 && r > 0.0))
        return 0;
    if (q < 0.0) {
        q = -q;
        r = -r;
    }
    // The sphere bends more sharply than the cone does across its generator, so near P it stays on
    // one side.
    if (q + resnor < r)
        return 0;
    // The curvatures agree within resnor, which leaves the one direction across the generator; D2
    // is not set.
    if (q - resnor < r) {
        D1 = X;
        return 1;
    }
    double const t = sqrt(r) / sqrt(q), u = sqrt(1.0 - t * t);
    D1 = normalise(u * G + t * X);
    D2 = normalise(-u * G + t * X);
    if (trace) {
        obri_fprintf(fp, "\tresult:\n");
        for (unit_vector const *d : {&D1, &D2}) {
            trace_vec("\t\tdirection ", *d);
            obri_fprintf(fp, " curvatures ");
            debug_real(K.point_cross(P, X), fp);
            obri_fprintf(fp, " and ");
            debug_real(sp.point_cross(P, X), fp);
            obri_fprintf(fp, "\n");
        }
    }
    return 2;
}

namespace {

surf_surf_int *cone_sphere_apex_inside(cone const &co, sphere const &sp, int reversed, box const &region) {
    say("Cone apex inside sphere\n");
    // For reversed operands a copy of the sphere is turned over, which reverses the cross product
    // of the normals and with it the curve.
    sphere wsp(sp);
    if (reversed)
        wsp.negate();
    bool const f = (co.positive() != 0) != (wsp.hollow() != 0);
    gen_lists_owner g;
    // From an apex inside, a generator leaves the sphere once, so other counts are errors. The
    // node is later linked to itself as the single known point of a closed ring.
    g.l1 = intersect_generator(co, co.base.centre + co.base.major_axis, wsp);
    int const n = gen_count(g.l1);
    if (n == 0)
        sys_error(NO_GEN_INT);
    if (n > 1)
        sys_error(TOO_MANY_INTS);
    if (axis_through(co, sp)) {
        ellipse *c = axis_circle(co, g.l1->point, co.base.normal);
        if (!f)
            c->negate();
        return new surf_surf_int(c, nullptr, nullptr, nullptr);
    }
    g.l1->next = g.l1;
    construct_int_lists(co, wsp, region, g.l1, g.l2, f, !f);
    return interpolate_curve(g.release1(), co, wsp, region, nullptr, nullptr);
}

// The silhouette point r is the apex, on the sphere; r is taken over.
surf_surf_int *cone_sphere_apex_on(cone const &co, sphere const &sp, int reversed, box const &region,
                                   surf_surf_int *r) {
    surf_surf_list_owner held{r};
    say("Cone apex on sphere\n");
    int const i = reversed ? 1 : 0, j = 1 - i;
    position const X = r->start_term->point;
    unit_vector const Nx = normalise(X - sp.centre);
    // Ao points from the apex towards the opening side of the cone, whichever way the base normal
    // runs.
    unit_vector const Ao = co.contracting() ? -co.base.normal : co.base.normal;
    double const ct = Ao % Nx, st = (Ao * Nx).len();
    // A chord that leaves the apex at slope tau to the tangent plane dips about resabs into the
    // sphere, so shallower generators count as lying in the plane. A radius of 1 and a resabs of
    // 1e-6 would give 0.0014.
    double const tau = sqrt(2.0 * resabs / fabs(sp.radius));
    double const c = fabs(co.cosine_angle), s = fabs(co.sine_angle);
    int32_t const cj = co.hollow() ? surf_inside : surf_outside;
    // With theta the angle between Ao and Nx and alpha the half angle, this is the cosine of theta
    // + alpha, for the generator leaning furthest inward. Angles of 30 and 20 give cos 50 = 0.64,
    // so none enters the sphere. The next test takes theta - alpha and wants them all to enter:
    // 160 and 20 give cos 140 = -0.77. At 100 and 20 some enter and some do not, which makes the
    // loop.
    if (ct > 0.0 && ct * c - s * st > -tau) {
        say("\tisolated point\n");
        r->left_containment[i] = r->right_containment[i] = sp.hollow() ? surf_inside : surf_outside;
        r->left_containment[j] = r->right_containment[j] = cj;
        r->int_kind = int_normal;
        return held.release();
    }
    if (ct <= 0.0 && ct * c + s * st < -tau) {
        say("\tring plus isolated point\n");
        r->left_containment[i] = r->right_containment[i] = sp.hollow() ? surf_outside : surf_inside;
        r->left_containment[j] = r->right_containment[j] = cj;
        r->int_kind = int_normal;
        r->next = cone_sphere_apex_inside(co, sp, reversed, region);
        return held.release();
    }
    say("\ttear-drop\n");
    sphere wsp(sp);
    if (reversed)
        wsp.negate();
    // The loop's end directions at the apex are the generators that lie in the sphere's tangent
    // plane there.
    plane const tp(X, wsp.point_normal(X));
    unit_vector out, in;
    {
        surf_surf_list_owner lines{int_plane_cone(tp, co, 1, NULL_REF)};
        surf_surf_int const *first = lines.list;
        // The tangent plane through the apex must cut the cone in generators.
        if (!first || !first->int_curve || first->int_curve->type() != 1)
            sys_error(NO_GEN_INT);
        surf_surf_int const *second = first->next;
        if (second && (!second->int_curve || second->int_curve->type() != 1))
            second = nullptr;
        unit_vector const d1 = static_cast<straight const *>(first->int_curve)->direction;
        unit_vector const d2 = second ? static_cast<straight const *>(second->int_curve)->direction : -d1;
        // A start term means that the line runs away from the apex, so its direction is the
        // outgoing one.
        if (first->start_term) {
            out = d1;
            in = d2;
        } else {
            in = d1;
            out = d2;
        }
    }
    gen_lists_owner g;
    // An open list from the apex back to itself. held frees r after the return value is built, so
    // r's terms can serve as the ends.
    g.l1 = new cone_surf_int(nullptr, X, &out);
    g.l1->next = new cone_surf_int(nullptr, X, &in);
    bool const p = co.positive() != 0, h = wsp.hollow() != 0;
    construct_int_lists(co, wsp, region, g.l1, g.l2, p != h, p == h);
    return interpolate_curve(g.release1(), co, wsp, region, r->start_term, r->end_term);
}

// A closed one-point list at P with the curve's direction there.
cone_surf_int *ring_of(position const &P, cone const &co, sphere const &sp) {
    unit_vector const T = point_int_tan(P, co, sp);
    cone_surf_int *p = new cone_surf_int(nullptr, P, &T);
    p->next = p;
    return p;
}

struct crossing {
    position P;
    int low, high;
};

// The sphere's centre on the cone's axis, the apex outside the sphere: circles across the axis.
surf_surf_int *cone_sphere_on_axis(cone const &co, sphere const &sp, int reversed) {
    int const i = reversed ? 1 : 0, j = 1 - i;
    unit_vector const &A = co.base.normal;
    // Only the points make the circles.
    position P[2];
    int const n = generator_points(co, co.base.centre + co.base.major_axis, sp, P);
    if (n >= 2) {
        say("Cone passes through sphere (circles)\n");
        bool const flip = (reversed != 0) == ((co.hollow() != 0) == (sp.hollow() != 0));
        unit_vector const N = flip ? -A : A;
        // The curve runs opposite ways round the two circles, so the second takes the negated
        // normal. It is put in front, and P[1]'s circle heads the list.
        surf_surf_list_owner res{new surf_surf_int(axis_circle(co, P[0], N), nullptr, nullptr, nullptr)};
        res.list = new surf_surf_int(axis_circle(co, P[1], -N), res.list, nullptr, nullptr);
        return res.release();
    }
    if (n == 1) {
        say("Circle tangency\n");
        ellipse *c = axis_circle(co, P[0], A);
        surf_surf_int *rec = new surf_surf_int(c, nullptr, nullptr, nullptr);
        cone_sphere_tangent_codes(rec, co, sp, i, 0);
        // Takes the surface that the cone meets more steeply. At a half angle of 30 degrees the
        // plane across the axis meets it at 60 and the cylinder through the circle at 30, so the
        // plane is used; beyond 45 it is the cylinder.
        if (fabs(co.cosine_angle) >= fabs(co.sine_angle)) {
            rec->aux_surface = new plane(c->centre, A);
            rec->aux_left_sides[i] = co.hollow() ? surf_inside : surf_outside;
            rec->aux_left_sides[j] = sp.hollow() ? surf_inside : surf_outside;
        } else {
            rec->aux_surface = new cone(*c, 0.0, 1.0);
            rec->aux_left_sides[i] = co.positive() ? surf_inside : surf_outside;
            rec->aux_left_sides[j] = (co.expanding() != 0) == (sp.hollow() != 0) ? surf_inside : surf_outside;
        }
        return rec;
    }
    say("Sphere entirely within cone\n");
    return nullptr;
}

// Z is the sphere's silhouette from the apex, not read when the sphere lies on the axis (on_axis,
// axis_through's answer).
surf_surf_int *cone_sphere_apex_outside(cone const &co, sphere const &sp, int reversed, box const &region,
                                        ellipse const &Z, bool on_axis) {
    say("Cone apex outside sphere\n");
    if (on_axis)
        return cone_sphere_on_axis(co, sp, reversed);
    int const i = reversed ? 1 : 0;
    cone wco(co);
    if (reversed)
        wco.negate();
    bool const g = (wco.hollow() != 0) == (sp.hollow() != 0);
    // The copy is not hollow whatever co is, so inside and outside along Z keep one meaning below.
    cone solid(co);
    if (co.hollow())
        solid.negate();
    curve_bounds whole(Z, nullptr, nullptr);
    crossings_owner xs(int_cur_sur(Z, solid, whole, NULL_REF));
    // Z lies wholly on one side of the cone, and one generator decides: two crossings mean that
    // the cone pierces the sphere in two rings, none that they do not meet.
    if (!xs.list) {
        gen_lists_owner gl;
        gl.l1 = intersect_generator(wco, wco.base.eval_position(0.0), sp);
        int const n = gen_count(gl.l1);
        if (n >= 2) {
            say("Cone passing through sphere\n");
            position const P1 = gl.l1->point, P2 = gl.l1->next->point;
            gl.clear();
            gl.l1 = ring_of(P1, wco, sp);
            gl.l2 = ring_of(P2, wco, sp);
            construct_int_lists(wco, sp, region, gl.l1, gl.l2, g, !g);
            surf_surf_list_owner first{interpolate_curve(gl.release1(), wco, sp, region, nullptr, nullptr)};
            cone_surf_int *l2 = gl.l2;
            gl.l2 = nullptr;
            surf_surf_int *second = interpolate_curve(l2, wco, sp, region, nullptr, nullptr);
            return append_records(first.release(), second);
        }
        if (n == 1)
            sys_error(TOO_MANY_INTS);
        say("Sphere entirely within cone\n");
        return nullptr;
    }
    surf_surf_list_owner tangencies{nullptr};
    std::vector<crossing> pts;
    for (curve_surf_int const *x = xs.list; x; x = x->next) {
        // Z touches the cone from inside: an isolated contact, recorded at once and kept out of
        // the points that shape curves.
        if (x->low_rel == cur_surf_in_tangent) {
            if (at_level(20)) {
                obri_fprintf(debug_file_ptr, "Internal tangency at ");
                x->point.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            tangencies.list = new surf_surf_int(x->point, tangencies.list);
            cone_sphere_tangent_codes(tangencies.list, co, sp, i, 0);
        } else {
            pts.push_back({x->point, x->low_rel, x->high_rel});
        }
    }
    if (pts.empty())
        return tangencies.release();
    // Z is closed, so its first point is arbitrary. The order is turned to begin at the last point
    // after which Z runs outside the cone, and the next point ends that stretch. High relations of
    // outside, inside, outside, inside give the order 2, 3, 0, 1.
    size_t start = 0;
    for (size_t k = 0; k < pts.size(); ++k)
        if (pts[k].high == cur_surf_outside)
            start = k;
    std::vector<crossing> rot;
    for (size_t k = 0; k < pts.size(); ++k)
        rot.push_back(pts[(start + k) % pts.size()]);
    surf_surf_list_owner result{nullptr};
    if (rot[0].low == cur_surf_out_tangent && rot.size() > 1) {
        say("Double-conic\n");
        position const P1 = rot[0].P, P2 = rot[1].P;
        // Two circles pass through P1 and P2. The great circle square to the line joining these
        // points cuts both, and the chords of the circles in its plane cross, so the four points
        // alternate: Y[k] and Y[k + 2] end a diameter of one circle.
        unit_vector const o = normalise(P1 - P2);
        ellipse const gc(sp.centre, o, fabs(sp.radius) * wco.base.normal, 1.0, 0.0);
        curve_bounds gb(gc, nullptr, nullptr);
        crossings_owner ys(int_cur_sur(gc, wco, gb, NULL_REF));
        // Two circles need four points; with fewer the tangent points were not what they seemed.
        if (ys.count() < 4)
            sys_error(INCONS_INT_PTS);
        position Y[4];
        curve_surf_int const *y = ys.list;
        for (int k = 0; k < 4; ++k, y = y->next)
            Y[k] = y->point;
        surf_surf_term *T1 = new surf_surf_term(P1);
        term_hold h1(T1);
        surf_surf_term *T2 = new surf_surf_term(P2);
        term_hold h2(T2);
        if ((wco.hollow() != 0) != (sp.hollow() != 0))
            std::swap(T1, T2);
        for (int k = 0; k < 2; ++k) {
            position const C = Y[k] + 0.5 * (Y[k + 2] - Y[k]);
            vector const H = 0.5 * (Y[k + 2] - Y[k]);
            unit_vector const N = normalise(o * H);
            // Opposite normals give the two arcs of one circle between the touching points; the
            // second circle runs the other way.
            surf_surf_term *s = k == 0 ? T1 : T2, *e = k == 0 ? T2 : T1;
            result.list = new surf_surf_int(new ellipse(C, N, H, 1.0, 0.0), result.list, s, e);
            result.list = new surf_surf_int(new ellipse(C, -N, H, 1.0, 0.0), result.list, s, e);
        }
        // The four arcs go ahead of the tangent points.
        return append_records(result.release(), tangencies.release());
    }
    if (rot[0].low == cur_surf_out_tangent) {
        position const P = rot[0].P;
        unit_vector D1, D2;
        int const nd = Con_sph_tangency(P, wco, sp, D1, D2);
        if (nd == 0) {
            if (at_level(20)) {
                obri_fprintf(debug_file_ptr, "External tangency at ");
                P.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            result.list = new surf_surf_int(P, nullptr);
            cone_sphere_tangent_codes(result.list, co, sp, i, 1);
            return append_records(result.release(), tangencies.release());
        }
        if (nd == 1)
            sys_error(BAD_TAN_DIR);
        say("Single tangency - figure of eight\n");
        unit_vector const u = sp.hollow() ? D2 : -D1, v = sp.hollow() ? D1 : -D2;
        unit_vector const mu = -u, mv = -v;
        gen_lists_owner gl;
        // Each list leaves P and returns to it, the second along the opposite directions. Both
        // share the term T at their ends.
        gl.l1 = new cone_surf_int(new cone_surf_int(nullptr, P, &v), P, &u);
        gl.l2 = new cone_surf_int(new cone_surf_int(nullptr, P, &mv), P, &mu);
        construct_int_lists(wco, sp, region, gl.l1, gl.l2, g, !g);
        surf_surf_term *T = new surf_surf_term(P);
        term_hold ht(T);
        result.list = interpolate_curve(gl.release1(), wco, sp, region, T, T);
        cone_surf_int *l2 = gl.l2;
        gl.l2 = nullptr;
        result.list = append_records(result.list, interpolate_curve(l2, wco, sp, region, T, T));
        return append_records(result.release(), tangencies.release());
    }
    if (rot.size() > 1 && rot[1].low == cur_surf_out_tangent) {
        say("Transverse figure of eight\n");
        // The tangent point between two crossings; without the third point the count is wrong.
        if (rot.size() < 3)
            sys_error(CROSS_NOT_TAN);
        position const P2 = rot[0].P, P3 = rot[1].P, P4 = rot[2].P;
        unit_vector D1, D2;
        if (Con_sph_tangency(P3, wco, sp, D1, D2) != 2)
            sys_error(BAD_TAN_DIR);
        unit_vector v = sp.hollow() ? D2 : D1, w = sp.hollow() ? -D1 : -D2;
        if (wco.hollow()) {
            v = -v;
            w = -w;
        }
        surf_surf_term *T = new surf_surf_term(P3);
        term_hold ht(T);
        for (int lobe = 0; lobe < 2; ++lobe) {
            unit_vector const lv = lobe ? -v : v, lw = lobe ? -w : w;
            position const &Q = lobe ? P4 : P2;
            unit_vector const tq = point_int_tan(Q, wco, sp);
            gen_lists_owner gl;
            // One loop leaves P3 along lv, passes Q and comes back along lw. l2 marks the middle
            // node of that same list, so it is cleared before the list is given up.
            gl.l2 = new cone_surf_int(new cone_surf_int(nullptr, P3, &lw), Q, &tq);
            gl.l1 = new cone_surf_int(gl.l2, P3, &lv);
            construct_int_lists(wco, sp, region, gl.l1, gl.l2, lobe ? 1 : 0, lobe ? 0 : 1);
            gl.l2 = nullptr;
            result.list = append_records(result.list, interpolate_curve(gl.release1(), wco, sp, region, T, T));
        }
        return append_records(result.release(), tangencies.release());
    }
    // A closed Z leaves the cone as often as it enters, so the points pair off; four make two
    // rings.
    if (rot.size() < 2 || rot.size() % 2)
        sys_error(CROSS_NOT_TAN);
    position const &B = wco.base.centre;
    double const M = wco.base.major_axis.len();
    // The vector is the way from the apex to Z's centre times the sine, and its sign shows which
    // way Z's normal faces. Without a division by the sine it also holds for a cylinder, where the
    // axis term alone is left.
    double side = ((Z.centre - B) * wco.sine_angle + M * wco.cosine_angle * wco.base.normal) % Z.normal;
    if (wco.hollow())
        side = -side;
    for (size_t k = 0; k + 1 < rot.size(); k += 2) {
        say("Transverse ring\n");
        gen_lists_owner gl;
        unit_vector const tm = point_int_tan(rot[k].P, wco, sp), tn = point_int_tan(rot[k + 1].P, wco, sp);
        cone_surf_int *m = new cone_surf_int(nullptr, rot[k].P, &tm);
        gl.l1 = m;
        cone_surf_int *n = new cone_surf_int(m, rot[k + 1].P, &tn);
        m->next = n;
        gl.l2 = n;
        // Both heads lie in one ring, so the swap changes which node starts it, not the links.
        if ((side > 0.0) != g)
            std::swap(gl.l1, gl.l2);
        construct_int_lists(wco, sp, region, gl.l1, gl.l2, g, !g);
        gl.l2 = nullptr;
        result.list = append_records(interpolate_curve(gl.release1(), wco, sp, region, nullptr, nullptr),
                                     result.release());
    }
    return append_records(result.release(), tangencies.release());
}

}  // namespace

surf_surf_int *int_cone_sphere(cone const &co, sphere const &sp, int reversed, box const &region) {
    ellipse const &b = co.base;
    if (co.flat()) {
        plane const pl(b.centre, co.positive() ? b.normal : -b.normal);
        return int_plane_sphere(pl, sp, reversed, region);
    }
    double const R = b.major_axis.len();
    // Describes the apex as a view point: 1 / w is its distance from the base centre along the
    // normal. R = 2 with equal sine and cosine gives w = -0.5, an apex 2 behind the base. A
    // cylinder gives 0, a view along the axis.
    double const w = -co.sine_angle / (R * co.cosine_angle);
    // A sphere on the axis, the apex outside it, is cut without its silhouette.
    bool const on_axis = axis_through(co, sp);
    if (on_axis && sphere_sil_is_circle(sp, b.normal, w, b.centre))
        return construct_split_points(cone_sphere_apex_outside(co, sp, reversed, region, b, true), region);
    surf_surf_list_owner sil{make_surf_sil(sp, b.normal, w, b.centre)};
    surf_surf_int *list;
    // sil goes on owning the ellipse while the outside case reads it; the apex-on case takes the
    // record over.
    if (!sil.list) {
        list = cone_sphere_apex_inside(co, sp, reversed, region);
    } else if (sil.list->int_curve) {
        list = cone_sphere_apex_outside(co, sp, reversed, region, *static_cast<ellipse const *>(sil.list->int_curve),
                                        on_axis);
    } else {
        list = cone_sphere_apex_on(co, sp, reversed, region, sil.release());
    }
    return construct_split_points(list, region);
}
