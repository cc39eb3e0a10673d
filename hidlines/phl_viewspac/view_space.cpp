/*
 * Keeps one camera for the whole program and answers the near-or-far and inside-or-outside
 * questions that depend on it. The eye and target are stored first, set_new_projection then builds
 * the view frame and the tie frame from them, and the projections read those frames. The tests at
 * a node step away along the sub-edges that meet there and compare directions until a sine or
 * cosine is clear of view_tol. The curve-in-face tests instead count turns or crossings of sampled
 * boundaries. The state is plain globals, so the results depend on the order of calls, and
 * last_mutual even carries one comparison's outcome into the next.
 */
#include "hidlines/phl_viewspac/view_space.h"

#include <math.h>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

namespace {

constexpr double phl_pi = 3.1415926535898;
// Bound for sines and cosines of angles between unit vectors: 0.01 is about 0.57 degrees, and
// anything nearer zero counts as undecided. Squared lengths of cross products are compared with
// view_tol_sq, which must stay its square.
constexpr double view_tol = 0.01;
constexpr double view_tol_sq = 0.0001;

// The camera and frame: zero-initialised plain data.
position eye_point;
position target_point;
constinit int perspective_on = 0;
constinit int camera_usable = 0;
// Points from the target to the eye and is never tilted by the displacement, unlike the third row
// of the frame.
unit_vector view_direction;
matrix frame;
// Depth of the eye above the target along the frame's w row. It is written only under perspective
// and keeps its earlier value under parallel projection.
constinit double eye_dist = 0.0;
constinit double displacement = 0.0;
// The view frame turned by a small fixed angle, and its eye distance (see `tie_par_pos`).
matrix tie_frame;
constinit double tie_eye_dist = 0.0;
// The cosine that the last mutual_position_of_projected_sedges ended with; the next call starts
// from it.
constinit double last_mutual = 0.0;

bool detailed() { return phl_viewspac_module_header.level >= DEBUG_DETAILS; }
bool flowing() { return phl_viewspac_module_header.level >= DEBUG_FLOW; }

unit_vector normalised(vector const &v) { return unit_vector(v.x(), v.y(), v.z()); }
unit_vector reversed(unit_vector const &v) { return unit_vector(-v.x(), -v.y(), -v.z()); }

// Gives null for a null sub-edge, one without an edge, or an edge without a curve, so callers need
// a single test.
curve const *curve_of(SEDGE const *s) { return s && s->hedge ? s->hedge->curve : nullptr; }
int approx() { return get_phl_evaluation_flag(); }

// Where a sub-edge leaves a node: its base parameter and the sign of steps away from it.
struct leaving {
    double t;
    double sign;
};

// A node other than node_start is taken as the end without a check. A closed sub-edge with one
// node at both ends therefore leaves from its start.
leaving leaving_at(SEDGE const *s, ENODE const *node) {
    if (node == s->node_start)
        return {s->u_start, 1.0};
    return {s->u_end, -1.0};
}

// The direction into the sub-edge at t, away from the node its sign belongs to.
unit_vector into(SEDGE const *s, double t, double sign) {
    curve const *c = curve_of(s);
    if (c == nullptr)
        return unit_vector(0.0, 0.0, 0.0);
    // The curve's direction follows the growing parameter, so at a sub-edge's end it is reversed
    // to point back into the sub-edge.
    unit_vector const d = c->eval_direction(t, 0, approx());
    return sign < 0 ? reversed(d) : d;
}

// Positive when b lies counterclockwise from a.
double cross2(par_pos const &a, par_pos const &b) { return a.u * b.v - a.v * b.u; }

bool is_straight(curve const *c) { return c && c->type() == 1; }

// Its length is about 0.00027, so a displacement of 1 tilts the view direction by at most about
// that many radians. The three unequal components keep the tilt off the coordinate axes and
// planes.
vector const perturbation(0.0001268041397, -0.0001359132486, 0.0001947250278);

// Rows u, v, w, with the world z axis up in the picture unless w lies along it.
matrix frame_along(unit_vector const &w) {
    vector up(0.0, 0.0, 1.0);
    // The cross product vanishes when w lies along z, which would leave u without a direction. For
    // w = (0,0,1) the substitute up gives u = (1,0,0) and v = (0,1,0).
    if ((up * w).len_sq() < resabs * resabs)
        up = vector(0.0, 1.0, 0.0);
    unit_vector const u = normalised(up * w);
    unit_vector const v = normalised(w * u);
    return matrix(u, v, w);
}

// The central projection's scale at a depth; 1 under parallel projection.
double scale_at(double distance, double depth) {
    if (!perspective_on)
        return 1.0;
    double den = distance - depth;
    // At or behind the eye plane the denominator would be zero or negative; the floor gives a huge
    // positive scale instead of a division by zero or a mirrored picture.
    if (den < resabs)
        den = resabs;
    return distance / den;
}

}  // namespace

// The values are stored even when 0 is returned. The frames stay as they were until
// set_new_projection runs.
int put_view_parameters(position const &eye, position const &target, int perspective) {
    eye_point = eye;
    target_point = target;
    perspective_on = perspective;
    // An eye at the target gives no direction to build a frame on.
    camera_usable = (eye - target).len() >= resabs;
    return camera_usable;
}

int get_view_parameters(position &eye, position &target, int &perspective) {
    eye = eye_point;
    target = target_point;
    perspective = perspective_on;
    return 1;
}

int view_parameters_usable() { return camera_usable; }

// Needs put_view_parameters before it, and set_displacement too if the tilt is to enter the frame.
// With an unusable camera it returns 0 and leaves the previous frames standing.
int set_new_projection(int perturb) {
    if (!camera_usable)
        return 0;
    view_direction = normalised(eye_point - target_point);
    unit_vector w = view_direction;
    if (perturb)
        w = get_perturbated_vector(w);
    frame = frame_along(w);
    // The target is the origin of view space, so this is the eye's own depth. With a tilted w it
    // is slightly less than the distance from eye to target.
    if (perspective_on)
        eye_dist = (eye_point - target_point) % w;
    // Turned by about 3e-7: far below what shows in a result, far above rounding.
    unit_vector const turned = normalised(w + 1e-3 * perturbation);
    tie_frame = frame_along(turned);
    tie_eye_dist = (eye_point - target_point) % turned;
    return 1;
}

matrix const &view_frame() { return frame; }
double eye_distance() { return eye_dist; }

unit_vector get_perturbated_vector(unit_vector const &d) { return normalised(d + displacement * perturbation); }

// get_perturbated_vector uses the new factor at once, but the frame takes it up only at the next
// set_new_projection.
int set_displacement(double factor) {
    displacement = factor;
    obri_fprintf(debug_file_ptr, "dialog is setting the displacement factor to: %f \n", factor);
    return 1;
}

double get_displacement() { return displacement; }

// Only x and y are scaled; z stays the true depth, zero at the target and growing towards the eye.
// With eye_dist 10, a point at (1,2,5) in the frame has scale 10/5 = 2 and becomes (2,4,5).
position position_in_view_space(position const &p) {
    vector const q = frame * (p - target_point);
    if (!perspective_on)
        return position(q.x(), q.y(), q.z());
    double den = eye_dist - q.z();
    if (den < resabs)
        den = resabs;
    double const s = eye_dist / den;
    return position(s * q.x(), s * q.y(), q.z());
}

// Points on one line of sight of the main view but at different depths fall slightly apart here,
// which gives ties an order.
par_pos tie_par_pos(position const &p) {
    vector const q = tie_frame * (p - target_point);
    double const s = scale_at(tie_eye_dist, q.z());
    return par_pos(s * q.x(), s * q.y());
}

par_pos tie_par_pos(MEDGE const *m, int at_end) {
    // A mini-edge of a ring walked against its sub-edge has its points and parameters swapped
    // but not its depths.
    bool const swapped = m->u_start > m->u_end;
    par_pos const &xy = at_end ? m->xy_end : m->xy_start;
    double const depth = at_end != swapped ? m->z_end : m->z_start;
    // Undoes the central projection: x and y are divided by the scale they were given at this
    // depth. The vector times the frame then turns them back to world axes, since the frame's rows
    // are orthonormal, and the target is added as origin.
    double const s = scale_at(eye_dist, depth);
    return tie_par_pos(target_point + vector(xy.u / s, xy.v / s, depth) * frame);
}

par_pos par_pos_on_projection_plane(position const &p) {
    position const q = position_in_view_space(p);
    return par_pos(q.x(), q.y());
}

par_pos par_pos_on_projection_plane(position const &p, double &depth) {
    position const q = position_in_view_space(p);
    depth = q.z();
    return par_pos(q.x(), q.y());
}

// Under perspective this differs from point to point, so callers evaluate it at the node or point
// they judge.
unit_vector direction_to_the_eye(position const &p) {
    return perspective_on ? normalised(eye_point - p) : view_direction;
}

// Returns 1 when the sub-edge leaves the node behind the face as seen from the eye, else 0. The
// special positions (face edge-on, line on the face) are settled first; the general comparison of
// slopes follows.
int sedge_behind_the_loop(HFACE *h, SEDGE *s, ENODE *node) {
    unit_vector const e = direction_to_the_eye(node->position);
    leaving const at = leaving_at(s, node);
    // One percent of the parameter range, negative when leaving from the end, so that adding it to
    // at.t moves into the sub-edge.
    double delta = at.sign * 0.01 * (s->u_end - s->u_start);
    par_pos const uv = h->param(node->position, NULL_REF);
    unit_vector n = h->normal(uv);
    unit_vector d = into(s, at.t, at.sign);

    double const facing = e % n;
    // A face seen nearly edge-on at the node but not along it (the eye a little off a plane's
    // plane): a line leaving the node across the face's tangent plane passes behind the face
    // exactly where it leaves for the far side of that plane.
    if (fabs(facing) < view_tol && fabs(facing) > 1e-9 && h->surface && fabs(d % n) > view_tol && !s->on_hface(h))
        return (d % n) * facing < 0.0;
    // With the face still edge-on, the line's own direction decides: heading away from the eye is
    // behind, heading towards it is in front. A line nearly across the line of sight falls through
    // to the tests below.
    if (fabs(facing) < view_tol) {
        double const c = e % d;
        if (c < -view_tol)
            return 1;
        if (c > view_tol)
            return 0;
    }
    if (s->on_hface(h)) {
        // A line on a face that is not edge-on at the node is not hidden by that face there.
        // Edge-on, the direction one step further along shows to which side of the tangent plane
        // the curve bends.
        if (fabs(facing) > view_tol)
            return 0;
        d = into(s, at.t + delta, at.sign);
        return d % n < 0.0;
    }
    // A straight line keeps its direction and a plane its normal, so further passes would repeat
    // the first.
    int const passes = is_straight(curve_of(s)) && h->surface && h->surface->type() == 1 ? 1 : 5;
    for (int pass = 0; pass < passes; ++pass) {
        // The line runs along the line of sight, so e * d fixes no plane to compare in; only
        // towards or away from the eye is left to ask.
        if ((e * d).len_sq() < view_tol_sq)
            return e % d < 0.0;
        // The normal is turned to the eye, so both sides of a face are judged alike.
        if (n % e < 0.0)
            n = reversed(n);
        if ((n * d).len_sq() < view_tol_sq)
            return n % d < 0.0;
        // This vector lies in the face's tangent plane and also in the plane of e and d: it is the
        // face's direction that the line covers in the picture.
        vector m = (e * d) * n;
        if (m.len_sq() > view_tol_sq) {
            unit_vector mu = normalised(m);
            // Puts mu on the same side of the line of sight as d; the opposite direction would
            // compare the line with the wrong half of the face.
            if ((mu * e) % (d * e) < 0.0)
                mu = reversed(mu);
            // The smaller cosine with the eye direction recedes faster. With e = n = (0,0,1) and d
            // = (0.6,0,-0.8), mu is (1,0,0), a is -0.8 and b is 0, so the line is behind.
            double const a = e % d, b = e % mu;
            if (fabs(a - b) > view_tol)
                return a < b;
        }
        // Undecided at the node, so normal and direction are taken further out: 1, 2, 4 and 8
        // percent of the range for the later passes. The normal's step uses the size of delta
        // alone because d already points away from the node.
        if (h->surface) {
            par_dir const step = h->surface->param_dir(d, uv);
            n = h->normal(par_pos(uv.u + fabs(delta) * step.u, uv.v + fabs(delta) * step.v));
        }
        d = into(s, at.t + delta, at.sign);
        delta *= 2;
    }
    n = h->normal(node->position, uv);
    if (n % e < 0.0)
        n = reversed(n);
    return front_or_back_side_of_face(s, nullptr, n) < 0;
}

// Compares, around the silhouette's direction, the side to which the sub-edge leaves with the side
// of the eye. A clearly negative cosine returns 1, behind, and a clearly positive one 0.
int sedge_behind_the_loop_at_silhouette(SEDGE *s, ENODE *node, SEDGE *silhouette) {
    unit_vector const e = direction_to_the_eye(node->position);
    leaving const at1 = leaving_at(s, node);
    leaving const at2 = leaving_at(silhouette, node);
    double delta1 = at1.sign * 0.01 * (s->u_end - s->u_start);
    curve const *c2 = curve_of(silhouette);
    double delta2 = at2.sign * (c2 && c2->periodic() ? 0.01 * c2->param_period() : 0.01);
    bool computed = false;
    double c = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        // The first pass already stands one step away from the node, and the steps grow to 2.5,
        // 6.25, about 15.6 and about 39 times the first one percent.
        if (pass > 0) {
            delta1 *= 2.5;
            delta2 *= 2.5;
        }
        unit_vector const d1 = into(s, at1.t + delta1, at1.sign);
        unit_vector const d2 = into(silhouette, at2.t + delta2, at2.sign);
        vector const a = d2 * d1;
        if (a.len_sq() < view_tol_sq)
            continue;
        vector const b = d2 * e;
        if (b.len_sq() < view_tol_sq)
            continue;
        // Both products are perpendicular to d2, so c is the cosine of the angle between sub-edge
        // and eye about the silhouette. With d2 = (0,1,0), e = (0,0,1) and d1 = (0.6,0,-0.8) it is
        // -0.8.
        c = normalised(a) % normalised(b);
        computed = true;
        if (c < -view_tol)
            return 1;
        if (c > view_tol)
            return 0;
    }
    // No pass with usable directions: taken as not behind.
    return computed && c > 0.0;
}

double get_last_mutual_position() { return last_mutual; }

// Returns the old value so that a caller can put it back after comparisons of its own.
double set_last_mutual_position(double c) {
    double const previous = last_mutual;
    last_mutual = c;
    return previous;
}

// Returns 1 when s2 leaves the node counterclockwise from s1 as seen from the eye, -1 when
// clockwise, 0 when undecided. Exchanging the sub-edges turns the sign of each comparison. For e =
// (0,0,1), d1 = (1,0,0) and d2 = (0,1,0) it is 1.
int mutual_position_of_projected_sedges(SEDGE *s1, SEDGE *s2, ENODE *node) {
    curve const *c1 = curve_of(s1);
    curve const *c2 = curve_of(s2);
    leaving const at1 = leaving_at(s1, node);
    leaving const at2 = leaving_at(s2, node);
    double delta1 = at1.sign * 0.01 * (s1->u_end - s1->u_start);
    double t1 = at1.t, t2 = at2.t;
    // If no pass yields a usable cross product, the outcome of the previous call is repeated, so
    // the order of calls can matter.
    double c = last_mutual;
    bool const show = detailed();
    if (show) {
        obri_fprintf(debug_file_ptr, "sedge1->hedge->number,  is: %d \n", s1->hedge ? (int)s1->hedge->number : -1);
        obri_fprintf(debug_file_ptr, "sedge2->hedge->number,  is: %d \n", s2->hedge ? (int)s2->hedge->number : -1);
        if (ENODE const *n = s1->node_start)
            obri_fprintf(debug_file_ptr, "sedge1->node_start,     is: %f, %f, %f \n", n->position.x(), n->position.y(),
                         n->position.z());
        if (ENODE const *n = s2->node_start)
            obri_fprintf(debug_file_ptr, "sedge2->node_start,     is: %f, %f, %f \n", n->position.x(), n->position.y(),
                         n->position.z());
    }
    if (c1 && c2) {
        unit_vector const e = direction_to_the_eye(c1->eval_position(t1, 0, approx()));
        int const passes = is_straight(c1) && is_straight(c2) ? 1 : 10;
        unit_vector first1, first2;
        bool compared = false;
        for (int i = 0; i < passes; ++i) {
            unit_vector d1 = c1->eval_direction(t1, 0, approx());
            if (node != s1->node_start)
                d1 = reversed(d1);
            unit_vector d2 = c2->eval_direction(t2, 0, approx());
            if (node != s2->node_start)
                d2 = reversed(d2);
            // Once either has turned through a right angle from its direction at the node, the
            // two compared say nothing of it (the two halves of a circle seen almost edge-on
            // cross over a quarter round): the last comparison before decides, unless the eye
            // lay within resabs of their plane there, where its sign is rounding's.
            if (i == 0) {
                first1 = d1;
                first2 = d2;
            } else if ((d1 % first1 <= 0.0 || d2 % first2 <= 0.0) && compared && fabs(c) > resabs) {
                break;
            }
            vector const x = d1 * d2;
            if (show)
                obri_fprintf(debug_file_ptr, "i is: %d   tang1 * tang2 is: %f, %f, %f \n\n", i, x.x(), x.y(), x.z());
            // Nearly parallel directions span no reliable plane, so c keeps its earlier value and
            // the walk goes on.
            if (x.len_sq() > view_tol_sq) {
                c = e % normalised(x);
                compared = true;
                if (show)
                    obri_fprintf(debug_file_ptr, "dot                     is: %f\n", c);
                if (fabs(c) > view_tol)
                    break;
            }
            // Both advance by the same arc length, within their own sub-edges: beyond them the
            // directions compared say nothing of the node (round a circle they turn back).
            double length = c1->length(t1, t1 + delta1);
            // The length gets the sign of the way s2 leaves the node, since the two sub-edges may
            // run in opposite parameter directions from it.
            if (at2.sign * length < 0.0)
                length = -length;
            double const t2_next = c2->length_param(t2, length);
            if (t1 + delta1 < s1->u_start - resabs || t1 + delta1 > s1->u_end + resabs ||
                t2_next < s2->u_start - resabs || t2_next > s2->u_end + resabs)
                break;
            t2 = t2_next;
            t1 += delta1;
            // The steps add up: s1 is compared at the node and at 1, 3, 7, 15, 31 and 63 percent
            // of its range. The next, 127 percent, fails the range test.
            delta1 *= 2;
        }
    }
    last_mutual = c;
    int const result = c > 0.0 ? 1 : c < 0.0 ? -1 : 0;
    if (show && result == 1)
        obri_fprintf(debug_file_ptr, "return                  is: 1\n\n  %%%%%%%%%%  \n\n");
    else if (show && result == -1)
        obri_fprintf(debug_file_ptr, "return                 is: -1\n\n  %%%%%%%%%%  \n\n");
    return result;
}

// Tests whether s leaves the node inside the corner between k and the coedge before it; both must
// meet at the node. Returns 1 inside, 0 outside or without a face, -1 when a comparison is
// undecided.
int sedge_projected_inside_the_face(SEDGE *s, ENODE *node, COSEDGE *k) {
    SFACE const *f = k->sloop ? k->sloop->sface : nullptr;
    int const sigma = f && f->hface ? f->hface->sense * f->sense : 0;
    if (detailed())
        obri_fprintf(debug_file_ptr, "sense_of_sface  is:  %d  \n\n", sigma);
    if (sigma == 0)
        return 0;
    COSEDGE const *p = k->prev_in_loop;
    if (p == nullptr)
        return -1;
    // The sign tells whether the corner from k round to p is less than a half turn; sigma reverses
    // it for a face seen with the opposite sense.
    int const m1 = sigma * mutual_position_of_projected_sedges(k->sedge, p->sedge, node);
    if (m1 == 0)
        return -1;
    int const m2 = sigma * mutual_position_of_projected_sedges(s, k->sedge, node);
    if (m2 == 0)
        return -1;
    int const m3 = sigma * mutual_position_of_projected_sedges(s, p->sedge, node);
    if (m3 == 0)
        return -1;
    // In a corner below a half turn, s must lie counterclockwise from k and clockwise from p. With
    // k along (1,0), p along (0,1) and s along (1,1), m2 is -1 and m3 is 1, so s is inside.
    if (m1 > 0)
        return m2 < 0 && m3 > 0;
    // In a wider corner only the wedge left over between p and k is outside.
    return !(m2 > 0 && m3 < 0);
}

// Averages the winding number of the projected loop about points of s lying 20 to 90 percent of
// the range from the node. A node that is neither end of s gives 0.
int sedge_projected_inside_the_face(SEDGE *s, ENODE *node, SLOOP *loop) {
    double delta = 0.1 * (s->u_end - s->u_start);
    double t0;
    if (node == s->node_start) {
        t0 = s->u_start;
    } else if (node == s->node_end) {
        t0 = s->u_end;
        delta = -delta;
    } else {
        return 0;
    }
    if (flowing())
        obri_fprintf(debug_file_ptr, "sedge_projected_inside_the_face (winding number) at %f, %f, %f \n",
                     node->position.x(), node->position.y(), node->position.z());
    curve const *c = curve_of(s);
    COSEDGE *const first = loop ? loop->cosedge : nullptr;
    if (c == nullptr || first == nullptr || curve_of(first->sedge) == nullptr)
        return 0;

    constexpr int tests = 10;
    double const steps[tests] = {2, 3, 4, 4.5, 5, 5.5, 6, 7, 9, 9};
    position points[tests];
    double sums[tests] = {};
    for (int i = 0; i < tests; ++i) {
        points[i] = position_in_view_space(c->eval_position(t0 + steps[i] * delta, 0, 0));
        if (detailed())
            obri_fprintf(debug_file_ptr, "test point %d is: %f, %f \n", i, points[i].x(), points[i].y());
    }
    COSEDGE *k = first;
    do {
        curve const *kc = curve_of(k->sedge);
        // Pieces seen end-on, and pieces without geometry, bound nothing in projection.
        if (k->sedge->state != 2 && kc) {
            // Start and end are exchanged for a reversed coedge, so that the chords follow one
            // another round the loop and their angles add up instead of cancelling.
            double const a = k->sense > 0 ? k->sedge->u_start : k->sedge->u_end;
            double const b = k->sense > 0 ? k->sedge->u_end : k->sedge->u_start;
            double const h = (b - a) / 100;
            position p0 = position_in_view_space(kc->eval_position(a, 0, approx()));
            for (int j = 0; j < 100; ++j) {
                position const p1 = position_in_view_space(kc->eval_position(a + j * h + h, 0, approx()));
                double const ex = p1.x() - p0.x(), ey = p1.y() - p0.y();
                double const ee = ex * ex + ey * ey;
                for (int i = 0; i < tests; ++i) {
                    // Skips points already marked as too near the boundary; written as a negation,
                    // it drops a sum that is not a number as well.
                    if (!(sums[i] <= 1e15))
                        continue;
                    double const rx = points[i].x() - p0.x(), ry = points[i].y() - p0.y();
                    // Two samples on one projected point: the piece is its first point.
                    double lambda = ee < resabs * resabs ? 0.0 : (rx * ex + ry * ey) / ee;
                    // Clamping puts the foot of the perpendicular on the chord itself, so the
                    // distance below is to the piece and not to its extension.
                    lambda = lambda < 0.0 ? 0.0 : lambda > 1.0 ? 1.0 : lambda;
                    double const dx = rx - lambda * ex, dy = ry - lambda * ey;
                    // The left side is a squared distance, so the limit is ten times the root of
                    // resabs. So near the boundary the term below would grow without bound; the
                    // mark 1e33 leaves the point out of the average.
                    if (dx * dx + dy * dy < 100 * resabs) {
                        sums[i] = 1e33;
                        continue;
                    }
                    // The angle the chord spans seen from the point, in whole turns and
                    // approximated for short chords: a chord of 0.1 square to the view at distance
                    // 1 adds about 0.016. Round the loop this comes to about 1 or -1 inside and 0
                    // outside.
                    sums[i] += (-rx * ey + ry * ex) / (2 * phl_pi * (rx * rx + ry * ry));
                }
                p0 = p1;
            }
        }
        k = k->next_in_loop;
    } while (k && k != first);

    double total = 0.0;
    int valid = 0;
    for (int i = 0; i < tests; ++i) {
        if (detailed())
            obri_fprintf(debug_file_ptr, "We get the %d-th winding number %f \n", i, sums[i]);
        if (fabs(sums[i]) < 1e10) {
            total += sums[i];
            ++valid;
        }
    }
    double const average = valid ? total / valid : 0.0;
    if (detailed())
        obri_fprintf(debug_file_ptr, "Average winding number %f with %d valid_sums\n", average, valid);
    // The sign only tells which way the loop runs in the picture, so it is dropped. Two enclosed
    // points out of ten valid ones average 0.2 and count as inside; with no valid point the answer
    // is 0.
    return fabs(average) >= 0.1;
}

// Moves uv itself by one period when that brings it into the box, so the caller goes on with the
// shifted value. With a box from 5 to 7 in u and a period of 6.28, u = 0.5 becomes 6.78.
int uv_inside_the_box(SFACE *f, par_pos &uv) {
    if (f->uv_box >> uv)
        return 1;
    surface const *sf = f->hface ? f->hface->surface : nullptr;
    if (sf) {
        if (sf->periodic_u()) {
            double const period = sf->param_period_u();
            if (f->uv_box.u_range() >> (uv.u + period))
                uv.u += period;
            else if (f->uv_box.u_range() >> (uv.u - period))
                uv.u -= period;
        }
        if (sf->periodic_v()) {
            double const period = sf->param_period_v();
            if (f->uv_box.v_range() >> (uv.v + period))
                uv.v += period;
            else if (f->uv_box.v_range() >> (uv.v - period))
                uv.v -= period;
        }
    }
    return f->uv_box >> uv;
}

// Counts the boundary pieces crossed by a ray from uv towards greater u, each mini-edge taken as a
// straight chord in the parameter plane. The parameter is a copy, so the shift by a period stays
// local.
int uv_inside_the_face(SFACE *f, LOOP_OF_MEDGES *loops, par_pos uv) {
    if (!uv_inside_the_box(f, uv))
        return 0;
    HFACE const *h = f->hface;
    // Counted over all loops together: from within a hole the ray crosses the hole's boundary and
    // the outer one, which makes an even number.
    int crossings = 0;
    for (LOOP_OF_MEDGES const *l = loops; l; l = l->next) {
        MEDGE const *const first = l->medges;
        curve const *fc = first ? curve_of(first->sedge) : nullptr;
        if (fc == nullptr)
            continue;
        par_pos a = h->get_par_pos(uv, h->param(fc->eval_position(first->u_start, 0, approx()), NULL_REF));
        MEDGE const *m = first;
        do {
            double const du = uv.u - a.u, dv0 = uv.v - a.v;
            // A point on the start of a mini-edge lies on the boundary and counts as not inside.
            if (du * du + dv0 * dv0 < resabs * resabs)
                return 0;
            if (curve const *mc = curve_of(m->sedge)) {
                par_pos const b = h->get_par_pos(a, h->param(mc->eval_position(m->u_end, 0, approx()), NULL_REF));
                double const dv = b.v - a.v;
                // A chord along the ray has no single crossing, and dividing by its dv would fail.
                if (fabs(dv) >= resabs) {
                    double const lambda = (uv.v - a.v) / dv;
                    // With a = (2,0), b = (2,4) and uv = (1,1), lambda is 0.25 and the chord is
                    // met at u = 2, beyond the point, so it counts.
                    if (lambda >= 0.0 && lambda <= 1.0 && uv.u < a.u + lambda * (b.u - a.u))
                        ++crossings;
                }
                a = h->get_par_pos(uv, b);
            }
            m = m->next;
        } while (m && m != first);
    }
    return crossings % 2;
}

// Returns 1 when s2 turns counterclockwise from s1 in the face's parameter plane, -1 when
// clockwise, and 0 without geometry or when ten steps decide nothing.
int sense_of_angle(HFACE *h, ENODE *node, SEDGE *s1, SEDGE *s2) {
    curve const *c1 = curve_of(s1);
    curve const *c2 = curve_of(s2);
    if (c1 == nullptr || c2 == nullptr || h->surface == nullptr)
        return 0;
    leaving const at1 = leaving_at(s1, node);
    leaving const at2 = leaving_at(s2, node);
    double const delta1 = at1.sign * (s1->u_end - s1->u_start) / 20;
    double t1 = at1.t, t2 = at2.t;
    for (int pass = 0; pass < 10; ++pass) {
        // The step comes before the comparison, so directions are first taken 5 percent along s1,
        // not at the node, and at most 50 percent along it.
        t1 += delta1;
        par_dir const d1 = h->surface->param_dir(into(s1, t1, at1.sign),
                                                 h->param(c1->eval_position(t1, 0, approx()), NULL_REF));
        double length = c1->length(t1 - delta1, t1);
        if (at2.sign * length < 0.0)
            length = -length;
        // s2 advances by the same arc length as s1, so both are compared equally far from the node
        // whatever their parameters.
        t2 = c2->length_param(t2, length);
        par_dir const d2 = h->surface->param_dir(into(s2, t2, at2.sign),
                                                 h->param(c2->eval_position(t2, 0, approx()), NULL_REF));
        par_pos const p1(d1.u, d1.v), p2(d2.u, d2.v);
        double const turn = cross2(p1, p2);
        if (fabs(turn) > view_tol)
            return atan2(turn, p1.u * p2.u + p1.v * p2.v) > 0.0 ? 1 : -1;
    }
    return 0;
}

// Returns 1 when p is nearer the eye than the point of s on its line of sight, -1 when s is
// nearer, 0 when none is found. t is written only with a nonzero answer.
int intersection_view_sedge(position p, SEDGE *s, double &t) {
    curve const *c = curve_of(s);
    if (c == nullptr)
        return 0;
    unit_vector const e = direction_to_the_eye(p);
    if (c->type() == 1) {
        if (s->node_start == nullptr || s->node_end == nullptr)
            return 0;
        position const &ps = s->node_start->position, &pe = s->node_end->position;
        par_pos const a = par_pos_on_projection_plane(ps);
        par_pos const b = par_pos_on_projection_plane(pe);
        par_pos const q = par_pos_on_projection_plane(p);
        double const bu = b.u - a.u, bv = b.v - a.v;
        double const bb = bu * bu + bv * bv;
        // Seen end-on the projected ends meet (up to rounding): the crossing is at the start.
        double const lambda = bb < resabs * resabs ? 0.0 : ((q.u - a.u) * bu + (q.v - a.v) * bv) / bb;
        // For a straight line only the position along it is tested, not the distance from it in
        // the picture, so p must be known to project onto the line.
        if (lambda < -resabs || lambda > 1 + resabs)
            return 0;
        t = s->u_start + lambda * (s->u_end - s->u_start);
        position const foot = ps + lambda * (pe - ps);
        return (p - foot) % e > 0.0 ? 1 : -1;
    }
    if (c->type() != 2)
        return 0;
    auto const *el = static_cast<ellipse const *>(c);
    unit_vector const &n = el->normal;
    // An ellipse is handled only when seen exactly edge-on with p in its plane; otherwise the line
    // of sight does not stay in that plane.
    if (fabs(e % n) > 1e-12 || fabs(normalised(p - el->centre) % n) > 1e-12)
        return 0;
    // Coordinates in the ellipse's own frame: major axis, then normal × major axis.
    unit_vector const x = normalised(el->major_axis);
    unit_vector const y = normalised(n * el->major_axis);
    vector const r = p - el->centre;
    double const px = r % x, py = r % y, ex = e % x, ey = e % y;
    double const a2 = el->major_axis % el->major_axis;
    double const b2 = a2 * el->radius_ratio * el->radius_ratio;
    if (!(a2 > 0.0) || !(b2 > 0.0))
        return 0;
    // Putting p + lambda * e into the ellipse's equation gives alpha * lambda² + 2 * beta * lambda
    // + gamma = 0. For a unit circle, p = (0,-3) and e = (0,1) they are 1, -3 and 8, so disc is 1
    // and lambda is 4 or 2.
    double const alpha = ex * ex / a2 + ey * ey / b2;
    double const beta = px * ex / a2 + py * ey / b2;
    double const gamma = px * px / a2 + py * py / b2 - 1;
    double const disc = beta * beta - alpha * gamma;
    if (disc < 0.0 || !(alpha > 0.0))
        return 0;
    // The larger root is the crossing nearer the eye; the other is tried only when this one lies
    // outside the sub-edge.
    double lambda = (-beta + sqrt(disc)) / alpha;
    parameter u = c->param(p + lambda * e);
    if (!s->param_inside(u)) {
        lambda = (-beta - sqrt(disc)) / alpha;
        u = c->param(p + lambda * e);
        if (!s->param_inside(u))
            return 0;
    }
    t = u;
    // Lambda is measured from p towards the eye, so a positive value puts the sub-edge in front of
    // p.
    return lambda > 0.0 ? -1 : 1;
}
