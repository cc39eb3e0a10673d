/*
 * Computes the silhouette curves of a torus, going from special views to the general one.
 * make_torus_sil handles a view along the axis with circles about it, and a view edge-on to both
 * tangent planes with circular arcs. Other views are marched or, with the option off, subdivided.
 * Subdivision first seeds the root region with the places a search could miss or cross badly, the
 * apexes and a tangent plane containing the eye, and then solves through dc_torsil. Both the seeds
 * at an apex and the crossings on a parameter line come from the silhouette of a cone touching the
 * torus there.
 */
#include "intersct/kernint/makesil/torus_sil.h"

#include <math.h>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/spline_sil.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

surf_surf_int *torus_adapter(surface const &s, view_spec const &v, box const &b, surface *&p) {
    return make_torus_sil(static_cast<torus const &>(s), v, b, p);
}

silhouette_calculator const torus_maker(4, torus_adapter);

bool tracing(unsigned level) { return makesil_module().level >= level && debug_file_ptr; }

void free_records(surf_surf_int *l) {
    while (l) {
        surf_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

// A list held while more is made: deleted unless released.
struct records {
    surf_surf_int *list = nullptr;
    ~records() { free_records(list); }
    surf_surf_int *release() {
        surf_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// Terms held while the records take their uses.
struct held_terms {
    // Six places are enough: edge_on_arcs makes two terms for a lemon, and otherwise four on the
    // circles plus two at the apexes. There is no bounds check, so a new kind of term needs a
    // larger array.
    surf_surf_term *t[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    int n = 0;
    // The add is this holder's own use, returned in the destructor, so a term that no record took
    // up goes away with it.
    surf_surf_term *make(position const &P) {
        surf_surf_term *x = new surf_surf_term(P);
        x->add();
        t[n++] = x;
        return x;
    }
    ~held_terms() {
        for (int i = 0; i < n; ++i)
            t[i]->remove();
    }
};

unit_vector across_axis(unit_vector const &A) {
    // y_axis * A has a length equal to the sine of the angle between them. Under 0.5 the axis is
    // within 30 degrees of y, hence at least 60 degrees from x, and the x product is the
    // well-conditioned one: A along y gives a vector along z.
    vector const g = y_axis * A;
    return g.len() < 0.5 ? normalise(x_axis * A) : normalise(g);
}

// The circles about the axis for a view along it.
surf_surf_int *coaxial_circles(torus const &tor, view_spec const &view, vector const &V, bool want,
                               surface *&sil_plane) {
    // Works in a half plane through the axis, with tube points at radius R - r c and height r s.
    // The sight condition there is d c + l s = e, a line cutting the unit circle in two points
    // (c1, s1) and (c2, s2). A parallel view with R = 5 and r = 2 has c = -1 and 1, s = 0, giving
    // radii 7 and 3. An eye at the centre with R = 5 and r = 3 has c = 0.6 and s = 0.8 or -0.8,
    // giving two circles of radius 3.2 at heights 2.4 and -2.4.
    position const &K = tor.centre;
    unit_vector const &A = tor.normal;
    double const R = tor.major_radius, r = fabs(tor.minor_radius), w = view.weight;
    double const l = V % A, d = R * w, e = r * w;
    double const DD = d * d + l * l;
    // With neither an axial part of the view nor a perspective part from R, the equation has no
    // direction to solve for, and DD would be a zero divisor.
    if (DD < resnor * resnor)
        return nullptr;
    double const f = DD - e * e;
    double const m = f > 0.0 ? sqrt(f) : 0.0;
    double const c1 = (d * e - l * m) / DD, s1 = (e * l + d * m) / DD;
    double const c2 = (d * e + l * m) / DD, s2 = (e * l - d * m) / DD;
    unit_vector const X = across_axis(A);
    // The two circles run opposite ways about the axis, and a hollow torus reverses both.
    unit_vector const n = tor.hollow() ? -A : A;
    records out;
    // A radius at or below zero lies on or beyond the axis and is no circle of the surface. With R
    // = 2 and r = 3 in a parallel view the radii are 5 and -1, so only the first circle is made.
    if (R - r * c1 > 0.0)
        out.list = new surf_surf_int(new ellipse(K + r * s1 * A, n, (R - r * c1) * X, 1.0), out.list, nullptr, nullptr);
    if (R - r * c2 > 0.0)
        out.list =
            new surf_surf_int(new ellipse(K + r * s2 * A, -n, (R - r * c2) * X, 1.0), out.list, nullptr, nullptr);
    // One plane can hold the silhouette only if both circles are at the same height, as in a
    // parallel view. The want flag keeps a null reference from being written.
    if (want && out.list && fabs(s1 - s2) < resabs)
        sil_plane = new plane(K + r * s1 * A, -normalise(V));
    return out.release();
}

// The halves of the top, bottom and tube circles for a parallel view across the axis.
surf_surf_int *edge_on_arcs(torus const &tor, vector const &V) {
    position const &K = tor.centre;
    unit_vector const &A = tor.normal;
    double const R = tor.major_radius, r0 = tor.minor_radius, r = fabs(r0);
    // U is the part of the view square to the axis, and h leads from the centre to the tube centre
    // seen at the side. The tube circles at K + h and K - h lie in the plane square to U, so their
    // normals are square to the view.
    unit_vector const U = normalise(V - (V % A) * A);
    vector const h = R * (A * U);
    records out;
    held_terms T;
    auto arc = [&](position const &c, unit_vector const &n, vector const &major, surf_surf_term *s,
                   surf_surf_term *e) {
        out.list = new surf_surf_int(new ellipse(c, n, major, 1.0), out.list, s, e);
    };
    if (tor.lemon()) {
        // The apexes exist only while the tube reaches across the axis.
        if (!(fabs(R) < r))
            return nullptr;
        // Height of the points where the tube circle meets the axis: a tube radius of 5 with R = 3
        // gives 4. The two arcs join these points, one on each side.
        double const E = sqrt(r0 * r0 - R * R);
        surf_surf_term *lo = T.make(K - E * A), *hi = T.make(K + E * A);
        arc(K - h, U, r * A, hi, lo);
        arc(K + h, U, r * A, lo, hi);
        return out.release();
    }
    // On a degenerate torus the inner half of each tube circle passes through the axis at heights
    // a and -a. The part between the apexes isn't on the surface, so that half is made as two
    // arcs, ten arcs in all instead of eight.
    bool const degen = tor.degenerate() != 0;
    double const a = degen ? tor.apex_dist() : 0.0;
    surf_surf_term *Ta = T.make(K + r * A + h), *Tb = T.make(K + r * A - h);
    surf_surf_term *Tc = T.make(K - r * A + h), *Td = T.make(K - r * A - h);
    surf_surf_term *T5 = degen ? T.make(K - a * A) : nullptr, *T6 = degen ? T.make(K + a * A) : nullptr;
    // Each full circle is made as two halves with the same ends and opposite normals, so that
    // every record is an open arc with a term at both ends.
    arc(K + r * A, A, h, Ta, Tb);
    arc(K + r * A, -A, h, Ta, Tb);
    arc(K - r * A, A, h, Td, Tc);
    arc(K - r * A, -A, h, Td, Tc);
    arc(K - h, U, r * A, Tb, Td);
    arc(K - h, -U, r * A, Tb, degen ? T6 : Td);
    if (degen)
        arc(K - h, -U, r * A, T5, Td);
    arc(K + h, U, r * A, Tc, Ta);
    arc(K + h, -U, r * A, Tc, degen ? T5 : Ta);
    if (degen)
        arc(K + h, -U, r * A, T6, Ta);
    return out.release();
}

// A seed of the subdivision: a term point with branches along d1 and -d1 leaving, d2 and -d2
// entering, all at the head of the root's list.
dc_point *seed_point(dc_region *root, torus const &tor, position const &P, unit_vector const &d1,
                     unit_vector const &d2) {
    par_pos const uv = tor.param(P);
    dc_point *p = new dc_point(P, uv, NULL_REF, dc_term);
    // The normal and the parameter directions are taken at the same uv, so the branches below
    // agree with the point they start from.
    p->normal[0] = tor.point_normal(P, uv);
    struct branch {
        unit_vector d;
        int sense;
    } const b[4] = {{d1, dc_leaving}, {-d1, dc_leaving}, {d2, dc_entering}, {-d2, dc_entering}};
    // A branch is added both to the point's own ring and to the root region, and its sense is set
    // before either.
    for (branch const &x : b) {
        dc_neighbour *n = new dc_neighbour(x.d, tor.param_dir(x.d, uv), NULL_REF);
        n->sense = x.sense;
        p->add(n);
        root->add_branch(n);
    }
    return p;
}

// Every branch of p of the given sense (0: any) whose direction has a positive component along
// t (null: every one) becomes coincident.
void mark_coincident(dc_point *p, int sense, unit_vector const *t) {
    dc_neighbour *b = p->branches;
    if (!b)
        return;
    dc_neighbour *n = b;
    // The branches form a ring, so the walk stops on coming back to the first one; a chain ending
    // in null stops it too.
    do {
        if ((sense == 0 || n->sense == sense) && (!t || n->dir % *t > 0.0))
            n->kind = dc_coincident;
        n = n->ring_next;
    } while (n && n != b);
}

// The branches at an apex, from the silhouette of the cone that touches the torus there.
void apex_branches(dc_region *root, torus const &tor, view_spec const &view, position const &P, unit_vector const &v,
                   unit_vector const &g, double s, double c, double t) {
    // The base circle is set t along v from P, with t signed and sized so that the tip comes out
    // at P. For an apex distance of 4 and R = 3 the sine and cosine have sizes 0.8 and 0.6, so a
    // base of radius 0.8 stands 0.6 from the tip, with the slope of the torus at its apex.
    cone const co(P + t * v, v, s * g, 1.0, s, c);
    records lines;
    lines.list = make_cone_sil(co, view, NULL_REF, NULL_REF);
    if (!lines.list)
        return;
    // Two lines mean that two branches of the silhouette pass through the apex. Each gets a point
    // of its own, because their v values differ, but they share the term T so that they end at the
    // same place.
    if (lines.list->next) {
        surf_surf_term *T = new surf_surf_term(P);
        T->add();
        struct hold {
            surf_surf_term *t;
            ~hold() { t->remove(); }
        } held{T};
        double const uP = tor.param(P).u;
        for (surf_surf_int *r = lines.list; r; r = r->next) {
            auto const *line = static_cast<straight const *>(r->int_curve);
            unit_vector const d = line->direction;
            bool const leaves = r->start_term != nullptr;
            // All v values meet at the apex, so v can't be read from P itself. It is taken from a
            // point one unit along the line, on the side where the line lies: with d when the line
            // starts at P, against it when it ends there.
            par_pos const uv(uP, tor.param(leaves ? P + d : P - d).v);
            dc_point *p = new dc_point(P, uv, NULL_REF, dc_term);
            // The surface has no single normal at an apex, so a zero vector is stored instead of
            // asking the torus for one.
            p->normal[0] = normalise(vector(0, 0, 0));
            p->term = T;
            T->add();
            dc_neighbour *n = new dc_neighbour(d, tor.param_dir(d, uv), NULL_REF);
            n->sense = leaves ? dc_leaving : dc_entering;
            p->add(n);
            root->add_branch(n);
        }
        return;
    }
    auto const *line = static_cast<straight const *>(lines.list->int_curve);
    // d is turned to point towards P whichever end the term is on, so the branch along d enters,
    // the one along -d leaves, and P - d is a point on the line.
    unit_vector const d = lines.list->start_term ? -line->direction : line->direction;
    par_pos const uv(tor.param(P).u, tor.param(P - d).v);
    dc_point *p = new dc_point(P, uv, NULL_REF, dc_term);
    p->normal[0] = normalise(vector(0, 0, 0));
    par_dir const pd = tor.param_dir(d, uv);
    dc_neighbour *in = new dc_neighbour(d, pd, NULL_REF);
    in->sense = dc_entering;
    // The leaving direction is the entering one negated, so the two stay exactly opposite in
    // parameter space as well.
    dc_neighbour *out = new dc_neighbour(-d, par_dir(-pd.u, -pd.v), NULL_REF);
    out->sense = dc_leaving;
    p->add(in);
    p->add(out);
    root->add_branch(out);
    root->add_branch(in);
}

surf_surf_int *subdivide(torus const &tor, view_spec const &view, vector const &V, box const &region) {
    position const &K = tor.centre;
    unit_vector const &A = tor.normal;
    double const R = tor.major_radius, r = fabs(tor.minor_radius), w = view.weight;
    unit_vector const g = across_axis(A);
    dc_torsil setup(tor, view);
    dc_region *root = new dc_region(&setup);
    setup.no_errors = 1;
    double const VA = V % A;
    // The eye between the tangent planes.
    if (r * w > fabs(VA)) {
        position foot;
        par_pos uv;
        // The test above can pass only when w is positive, which makes the division by w valid.
        // The foot of the perpendicular from K + V / w becomes a split point.
        tor.point_perp(K + V / w, foot, NULL_REF, uv);
        dc_point *p = root->make_point(foot, uv, NULL_REF, dc_split1);
        if (p && p->branches)
            root->add_branch(p->branches);
    }
    if (tor.degenerate()) {
        double const a = tor.apex_dist();
        double const u = sqrt(a * a + R * R);
        // Without this test a torus shrunk to almost a point would divide by zero in the sine and
        // cosine.
        if (u > resabs) {
            double s = a / u, c = R / u;
            if (!tor.hollow())
                s = -s, c = -c;
            double t = fabs(c);
            if (tor.lemon())
                t = -t;
            apex_branches(root, tor, view, K - a * A, -A, g, s, c, t);
            apex_branches(root, tor, view, K + a * A, A, g, s, c, t);
        }
    }
    if (!tor.lemon()) {
        auto on_plane = [&](double tau) {
            // The sight vector at the centre of the circle where the plane touches the torus. Its
            // slope against the axis, carried over the width of that circle, must stay within
            // resabs for the view to count as lying in the plane; a zero vector never does.
            vector const W = view.direction + w * (view.pos - (K + tau * r * A));
            double const L = W.len();
            return L > 0.0 && fabs((W / L) % A) * 2.0 * (tor.doughnut() ? R : r) < resabs;
        };
        double tau = on_plane(1.0) ? 1.0 : on_plane(-1.0) ? -1.0 : 0.0;
        if (tau != 0.0) {
            position const Pc = K + tau * r * A;
            vector const W = view.direction + w * (view.pos - Pc);
            double const S = W.len();
            // With perspective, S / w is the distance from the eye to the circle's centre, so q
            // tells whether the eye is outside the circle, on it or inside. Inside, no line of
            // sight touches the circle and nothing is seeded.
            double const q = S - w * R;
            bool const hollow = tor.hollow() != 0;
            if (!(q < -w * resabs) && S > 0.0) {
                if (q < w * resabs) {
                    // With the eye on the circle the two touching points have merged into one, so
                    // one seed carries all four branches along the tangent.
                    position const B = Pc + R * normalise(W);
                    unit_vector t = normalise((tau * A) * W);
                    if (hollow)
                        t = -t;
                    dc_point *p = seed_point(root, tor, B, t, t);
                    if (tau < 0.0)
                        t = -t;
                    // Only the branches along t are marked, whatever their sense; a bottom plane
                    // reverses t first.
                    mark_coincident(p, 0, &t);
                } else {
                    vector const Wh = W / S;
                    vector const Bp = (tau * A) * Wh;
                    // Distance from the centre to the chord between the two points where lines of
                    // sight touch the circle. With R = 3, w = 1 and S = 5 it is 1.8 and the half
                    // chord Q is 2.4. In a parallel view w is 0, so the points lie on a diameter.
                    double const Hc = R * (R * w) / S;
                    double const Q = sqrt(fmax(R * R - Hc * Hc, 0.0));
                    position const F = Pc + Hc * Wh + Q * Bp;
                    unit_vector d1 = normalise(Hc * Bp - Q * Wh);
                    if (hollow)
                        d1 = -d1;
                    // The touching circle is itself part of the silhouette, since its normals are
                    // along the axis and the view lies in the plane. Its arcs leave F and enter I,
                    // and those are the branches marked coincident; the other silhouette branches
                    // cross radially, entering F and leaving I.
                    mark_coincident(seed_point(root, tor, F, d1, normalise(F - Pc)), dc_leaving, nullptr);
                    position const I = Pc + Hc * Wh - Q * Bp;
                    unit_vector d2 = normalise(Hc * Bp + Q * Wh);
                    if (hollow)
                        d2 = -d2;
                    mark_coincident(seed_point(root, tor, I, normalise(I - Pc), d2), dc_entering, nullptr);
                }
            }
        }
    }
    return setup.solve(region);
}

}  // namespace

void make_torus_sil_anchor() {}

dc_torsil::dc_torsil(surface const &tor, view_spec const &v) : dc_sursil(tor, v) {}

// Replaces the torus along one parameter circle by the cone or cylinder that touches it there.
// Both have the same normals on the circle, so the rulings of that cone's silhouette pass through
// the points wanted.
curve_surf_int *dc_torsil::int_param(dc_param_line const &line, dc_region const &) {
    auto const *E = dynamic_cast<ellipse const *>(line.line);
    if (!E)
        return nullptr;
    torus const &tor = static_cast<torus const &>(surf());
    double const rho = E->major_axis.len();
    if (rho < resabs)
        return nullptr;
    double sine = 0.0, cosine = 1.0;
    // A circle about the axis needs a cone whose normal points away from the tube centre. With R =
    // 10, a circle of radius 13 at height 4 gives dl = 3, z = -4 and L = 5, so sine -0.8 and
    // cosine 0.6. Circles round the tube keep sine 0 and cosine 1, a cylinder.
    if (line.select == dc_surf1_u) {
        double const z = (tor.centre - E->centre) % E->normal, dl = rho - tor.major_radius;
        double const L = sqrt(z * z + dl * dl);
        if (L < resabs)
            return nullptr;
        sine = z / L;
        cosine = dl / L;
    }
    cone const co(E->centre, E->normal, E->major_axis, 1.0, sine, cosine);
    records lines;
    lines.list = make_cone_sil(co, view, NULL_REF, NULL_REF);
    // Turns the length tolerance into an angle on this circle, as t is an angle.
    double const eps = resabs / rho;
    interval const &range = line.range;
    curve_surf_int *out = nullptr;
    struct owner {
        curve_surf_int *&l;
        bool keep = false;
        ~owner() {
            if (keep)
                return;
            while (l) {
                curve_surf_int *n = l->next;
                delete l;
                l = n;
            }
        }
    } held{out};
    for (surf_surf_int *r = lines.list; r; r = r->next) {
        auto const *s = static_cast<straight const *>(r->int_curve);
        // The angle may lie outside the line's range: on a range from pi to 3 pi, an angle of pi /
        // 2 is moved up one turn to 5 pi / 2. Values within eps of either limit are set exactly to
        // it, so that hits on a region's edge don't fall just outside.
        double t = E->param(s->root_point);
        if (range.bounded_below() && t <= range.start_pt() - eps) {
            if (!E->periodic())
                continue;
            t += TWO_PI;
        }
        if (range.bounded_below() && t < range.start_pt() + eps)
            t = range.start_pt();
        if (!range.bounded_above() || t < range.end_pt() + eps) {
            if (range.bounded_above() && t > range.end_pt() - eps)
                t = range.end_pt();
            out = new curve_surf_int(out, E->eval_position(t), t, cur_surf_unknown, cur_surf_unknown);
        }
    }
    held.keep = true;
    return out;
}

surf_surf_int *make_torus_sil(torus const &tor, view_spec const &view, box const &region, surface *&plane) {
    bool const want = !is_null_ref(plane);
    if (want)
        plane = nullptr;
    position const &K = tor.centre;
    unit_vector const &A = tor.normal;
    double const r = fabs(tor.minor_radius);
    // The sight vector at the centre: the plain direction for a parallel view, with the eye's
    // offset added by weight in perspective.
    vector const V = view.direction + view.weight * (view.pos - K);
    if (r < resabs)
        return nullptr;
    // From an eye at the centre every line of sight lies in a meridian plane and touches the
    // tube along two circles.
    if (V.len() < resnor)
        return view.weight > 0.0 && tor.doughnut() ? coaxial_circles(tor, view, V, false, plane) : nullptr;
    unit_vector const Vh = normalise(V);
    double const sigma = (Vh * A).len();
    // The coaxial circles are the silhouette only while the contacts on the tube's circles,
    // which a tilt by sigma moves by about r sigma, stay within resabs of them: a bound on the
    // picture alone (r sigma^2 / 8) takes circles up to 4e-3 off the axis on a tube of radius
    // 0.5, along which the surface's normal is turned by up to sigma from square to the view.
    if (sigma < resabs / r) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "On axis - circles\n");
        return coaxial_circles(tor, view, V, want, plane);
    }
    // The radius used to judge the tangent planes: the major radius on a doughnut, otherwise the
    // tube's.
    double const rho = tor.doughnut() ? tor.major_radius : r;
    auto on_plane = [&](double tau) {
        unit_vector const W = normalise(view.direction + view.weight * (view.pos - (K + tau * r * A)));
        return fabs(W % A) * 2.0 * rho < resabs;
    };
    // Passing both tests needs a sight vector that hardly changes between the two planes, so a
    // parallel view or a very distant eye. With the eye on just one plane the general methods take
    // over.
    if (on_plane(-1.0) && on_plane(1.0)) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "On both tangent planes\n");
        return edge_on_arcs(tor, V);
    }
    // The same option as for splines chooses the method, and it is looked up anew at each call.
    if (new_sil_on())
        return d3_sf_silh(tor, view, region, resfit, nullptr, 5, 0, NULL_REF);
    return subdivide(tor, view, V, region);
}
