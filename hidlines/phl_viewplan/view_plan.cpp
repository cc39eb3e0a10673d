#include "hidlines/phl_viewplan/view_plan.h"

#include <math.h>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

constexpr double phl_tolerance = 0.001;
constexpr int straight_type = 1;

// The camera as the last segment test read it.
constinit position eye_copy(0.0, 0.0, 0.0);
constinit position target_copy(0.0, 0.0, 0.0);
constinit int perspective_copy = 0;

// The end tolerance of the pair being intersected: above 0 for adjacent pieces of which one is
// curved, so that their common end is not found again as a crossing.
constinit double end_tolerance = 0.0;

bool detailed() { return phl_viewplan_module_header.level >= DEBUG_DETAILS; }

curve const *curve_of(MEDGE const *m) {
    return m && m->sedge && m->sedge->hedge ? m->sedge->hedge->curve : nullptr;
}

bool curved(MEDGE const *m) {
    curve const *c = curve_of(m);
    return c != nullptr && c->type() != straight_type;
}

double cross(par_vec const &a, par_vec const &b) { return a.u * b.v - a.v * b.u; }
double dot(par_vec const &a, par_vec const &b) { return a.u * b.u + a.v * b.v; }
par_vec between(par_pos const &from, par_pos const &to) { return par_vec(to.u - from.u, to.v - from.v); }

void write_straight(char const *leader, MEDGE const *m) {
    ENODE const *a = m->node_start();
    ENODE const *b = m->node_end();
    if (a == nullptr || b == nullptr)
        return;
    obri_fprintf(debug_file_ptr, "%s: from ( %f, %f, %f ) to ( %f, %f, %f )\n", leader, a->position.x(),
                 a->position.y(), a->position.z(), b->position.x(), b->position.y(), b->position.z());
}

// The fraction on the screen turned into the fraction along the piece in space; false when the
// depths of its ends cancel.
bool along_in_space(MEDGE const *m, unit_vector const &w, char const *which, double &lambda) {
    ENODE const *a = m->node_start();
    ENODE const *b = m->node_end();
    double const da = (eye_copy - a->position) % w;
    double const db = (eye_copy - b->position) % w;
    if (detailed()) {
        if (fabs(da) < resabs)
            obri_fprintf(debug_file_ptr, "Watch out, %s->node_start is %f close to the eye plane!\n", which, da);
        if (fabs(db) < resabs)
            obri_fprintf(debug_file_ptr, "Watch out, %s->node_end is %f close to the eye plane!\n", which, db);
    }
    double const den = da * lambda + (1.0 - lambda) * db;
    if (fabs(den) <= resabs * resabs) {
        obri_fprintf(debug_file_ptr, "The unthinkable happened in straight_straight\n");
        return false;
    }
    lambda = da * lambda / den;
    return true;
}

// A crossing at an end of one segment within rounding (`a` at 0 or 1) and on the other.
bool at_an_end(double a, double b) {
    constexpr double tie = 1e-9;
    return (fabs(a) < tie || fabs(a - 1.0) < tie) && b > -tie && b < 1.0 + tie;
}

// A segment in the view plane: no curve, a straight, or three points without a circle.
bool as_segment(MEDGE *m) {
    par_pos c;
    double r = 0.0;
    return !curved(m) || !parameters_of_circle(m, c, r);
}

}  // namespace

int parameters_of_circle(MEDGE *m, par_pos &centre, double &radius) {
    if (m == nullptr || !curved(m))
        return 0;
    par_pos const &s = m->xy_start, &e = m->xy_end, &p = m->xy_mid;
    double const a1 = 2 * (e.u - s.u), b1 = 2 * (e.v - s.v);
    double const c1 = e.u * e.u + e.v * e.v - s.u * s.u - s.v * s.v;
    double const a2 = 2 * (p.u - e.u), b2 = 2 * (p.v - e.v);
    double const c2 = p.u * p.u + p.v * p.v - e.u * e.u - e.v * e.v;
    double const d = a1 * b2 - a2 * b1;
    if (fabs(d) < 1e-12)
        return 0;
    centre = par_pos((b2 * c1 - b1 * c2) / d, (a1 * c2 - a2 * c1) / d);
    double const du = s.u - centre.u, dv = s.v - centre.v;
    radius = sqrt(du * du + dv * dv);
    return 1;
}

int straight_straight(MEDGE *m1, MEDGE *m2, double *lambda1, double *lambda2) {
    get_view_parameters(eye_copy, target_copy, perspective_copy);
    if (detailed()) {
        write_straight("First  straight", m1);
        write_straight("Second straight", m2);
    }
    par_vec const d1 = between(m1->xy_start, m1->xy_end);
    par_vec const d2 = between(m2->xy_start, m2->xy_end);
    double const x = cross(d1, d2);
    if (fabs(x) < 1e-12)
        return 0;
    par_vec const r = between(m1->xy_start, m2->xy_start);
    double l1 = cross(r, d2) / x;
    double l2 = cross(r, d1) / x;
    // A node at an end of the first exactly behind the inside of the second: the node's own
    // count grazes the outline there, so the crossing at the end stands, and the line stage
    // keeps it only where the line runs from the node to the outline's hiding side.
    // Behind an end of the other's mini-edge that is no node of it (the other's sub-edge runs on
    // through it) the node is as much behind the inside: the pieces of the sub-edge on either
    // side each find the crossing, and the line stage keeps it once. Either may be the one that
    // ends at the node (an arc seen edge-on is taken as a segment, and comes first).
    constexpr double tie = 1e-9;
    auto node_at_end = [&](MEDGE const *m, double l) {
        return (fabs(l) < tie && m->node_start()) || (fabs(l - 1.0) < tie && m->node_end());
    };
    auto inside_of = [&](MEDGE const *m, double l) {
        return (l > tie && l < 1.0 - tie) || (fabs(l) < tie && !m->node_start()) ||
               (fabs(l - 1.0) < tie && !m->node_end());
    };
    bool const node_on_inside = (node_at_end(m1, l1) && inside_of(m2, l2)) || (node_at_end(m2, l2) && inside_of(m1, l1));
    if (node_on_inside) {
        l1 = fmin(1.0, fmax(0.0, l1));
        l2 = fmin(1.0, fmax(0.0, l2));
    } else if (at_an_end(l1, l2) || at_an_end(l2, l1)) {
        // An end of one lies on the other in the view, within rounding (a node exactly behind
        // an outline, say): decided in the turned frame, as the hidden counts of such nodes are.
        par_pos const a1 = tie_par_pos(m1, 0), b1 = tie_par_pos(m1, 1);
        par_pos const a2 = tie_par_pos(m2, 0), b2 = tie_par_pos(m2, 1);
        par_vec const e1 = between(a1, b1), e2 = between(a2, b2);
        double const y = cross(e1, e2);
        if (fabs(y) < 1e-12)
            return 0;
        par_vec const rt = between(a1, a2);
        double const t1 = cross(rt, e2) / y, t2 = cross(rt, e1) / y;
        // Still at an end there (both at one depth): the view frame's answer stands.
        if (!at_an_end(t1, t2) && !at_an_end(t2, t1)) {
            if (!(0.0 <= t1 && t1 <= 1.0 && 0.0 <= t2 && t2 <= 1.0))
                return 0;
            l1 = fmin(1.0, fmax(0.0, l1));
            l2 = fmin(1.0, fmax(0.0, l2));
        }
    }
    if (!(0.0 <= l1 && l1 <= 1.0))
        return 0;
    if (!(0.0 <= l2 && l2 <= 1.0))
        return 0;
    *lambda1 = l1;
    *lambda2 = l2;
    if (!perspective_copy)
        return 1;

    if (detailed())
        write_straight("First straight", m1);
    unit_vector const w = normalise(eye_copy - target_copy);
    if (m1->node_start() == nullptr || m1->node_end() == nullptr)
        return 1;
    if (!along_in_space(m1, w, "medge1", l1))
        return 0;
    *lambda1 = l1;
    if (m2->node_start() == nullptr || m2->node_end() == nullptr)
        return 1;
    if (!along_in_space(m2, w, "medge2", l2))
        return 0;
    *lambda2 = l2;
    return 1;
}

namespace {

// The circle met by the line through p of slope k, the slope taken as the change in the b
// coordinate a unit of the a coordinate: the quadratic is solved for a.
int circle_and_line_along(par_pos const &c, double r, par_pos const &p, double k, double par_pos::*a,
                          double par_pos::*b, par_pos &q1, par_pos &q2) {
    double const m = p.*b - c.*b;
    double const alpha = 1 + k * k;
    double const beta = k * m - k * k * p.*a - c.*a;
    double const gamma = c.*a * c.*a + m * m - 2 * k * m * p.*a + k * k * p.*a * p.*a - r * r;
    double const delta = beta * beta - alpha * gamma;
    if (delta < 0.0)
        return 0;
    double const root = sqrt(delta);
    q1.*a = (-beta + root) / alpha;
    q2.*a = (-beta - root) / alpha;
    q1.*b = p.*b + (q1.*a - p.*a) * k;
    q2.*b = p.*b + (q2.*a - p.*a) * k;
    return 1;
}

}  // namespace

int intersection_circle_and_straight(par_pos const &c, double r, par_pos const &p, par_vec const &d, par_pos &q1,
                                     par_pos &q2) {
    if (d.u == 0.0 && d.v == 0.0)
        return 0;
    // Solved along the axis the line runs more nearly along, so that the slope stays bounded.
    if (fabs(d.v) < fabs(d.u))
        return circle_and_line_along(c, r, p, d.v / d.u, &par_pos::u, &par_pos::v, q1, q2);
    return circle_and_line_along(c, r, p, d.u / d.v, &par_pos::v, &par_pos::u, q1, q2);
}

int parameter_on_medge(MEDGE *m, par_pos const &centre, par_pos const &q, double *lambda) {
    par_pos const &s = m->xy_start, &e = m->xy_end;
    double l = 0.0;
    if (as_segment(m)) {
        if (fabs(s.v - e.v) <= fabs(e.u - s.u)) {
            if (e.u == s.u)
                return 0;
            l = (q.u - s.u) / (e.u - s.u);
        } else {
            l = (q.v - s.v) / (e.v - s.v);
        }
    } else {
        par_vec a = between(centre, s), b = between(centre, e), c = between(centre, q);
        double const la = dot(a, a), lb = dot(b, b), lc = dot(c, c);
        double const small = resabs * resabs;
        if (la < small || lb < small || lc < small)
            return 0;
        a = par_vec(a.u / sqrt(la), a.v / sqrt(la));
        b = par_vec(b.u / sqrt(lb), b.v / sqrt(lb));
        c = par_vec(c.u / sqrt(lc), c.v / sqrt(lc));
        if (dot(c, a) < -phl_tolerance || dot(c, b) < -phl_tolerance)
            return 0;
        if (cross(c, a) * cross(c, b) > resabs)
            return 0;
        double const whole = atan2(cross(a, b), dot(a, b));
        if (whole == 0.0) {
            if (detailed())
                obri_fprintf(debug_file_ptr, "parameter_on_medge: atan2 error. \n");
            return 0;
        }
        l = atan2(cross(a, c), dot(a, c)) / whole;
    }
    *lambda = l;
    return end_tolerance <= l && l <= 1.0 - end_tolerance ? 1 : 0;
}

int intersection_arc_and_straight(MEDGE *a, MEDGE *s, double *lambda_a, double *lambda_s) {
    par_vec const d = between(s->xy_start, s->xy_end);
    if (dot(d, d) < resabs * resabs)
        return 0;
    par_pos centre;
    double radius = 0.0;
    if (!parameters_of_circle(a, centre, radius))
        return straight_straight(a, s, lambda_a, lambda_s);
    par_pos q[2];
    if (!intersection_circle_and_straight(centre, radius, s->xy_start, d, q[0], q[1]))
        return 0;
    int on_segment = 0, on_both = 0;
    double mu[2] = {0.0, 0.0}, nu[2] = {0.0, 0.0};
    int found = -1;
    for (int i = 0; i < 2; ++i) {
        if (!parameter_on_medge(s, centre, q[i], &mu[i]))
            continue;
        ++on_segment;
        if (parameter_on_medge(a, centre, q[i], &nu[i])) {
            ++on_both;
            found = i;
        }
    }
    // Two crossings of one short arc with one segment are left alone.
    if (on_segment == 0 || on_both != 1)
        return 0;
    *lambda_a = nu[found];
    *lambda_s = mu[found];
    return 1;
}

int intersection_arc_and_arc(MEDGE *m1, MEDGE *m2, double *lambda1, double *lambda2) {
    par_pos c1, c2;
    double r1 = 0.0, r2 = 0.0;
    if (!parameters_of_circle(m1, c1, r1))
        return intersection_arc_and_straight(m2, m1, lambda2, lambda1);
    if (!parameters_of_circle(m2, c2, r2))
        return intersection_arc_and_straight(m1, m2, lambda1, lambda2);
    par_vec const delta = between(c1, c2);
    double const dist = sqrt(dot(delta, delta));
    if (!(dist < r1 + r2 && dist >= resabs))
        return 0;
    if (dist <= fabs(r1 - r2))
        return 0;
    double const n = c2.u * c2.u + c2.v * c2.v - c1.u * c1.u - c1.v * c1.v + r1 * r1 - r2 * r2;
    par_pos const p = fabs(delta.u) >= fabs(delta.v) ? par_pos(n / (2 * delta.u), 0.0)
                                                     : par_pos(0.0, n / (2 * delta.v));
    par_pos q[2];
    if (!intersection_circle_and_straight(c1, r1, p, par_vec(delta.v, -delta.u), q[0], q[1]))
        return 0;
    int count = 0;
    double a = 0.0, b = 0.0;
    for (par_pos const &qi : q) {
        double ai = 0.0, bi = 0.0;
        if (parameter_on_medge(m1, c1, qi, &ai) && parameter_on_medge(m2, c2, qi, &bi)) {
            ++count;
            a = ai;
            b = bi;
        }
    }
    if (count != 1)
        return 0;
    *lambda1 = a;
    *lambda2 = b;
    return 1;
}

int intersection_of_projected_medges(MEDGE *m1, MEDGE *m2, parameter &t1, parameter &t2) {
    if (m1 == nullptr || m2 == nullptr)
        return 0;
    int result = 0;
    error_begin();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    OBRIExceptionCheck("API");
    bool const curved1 = curved(m1), curved2 = curved(m2);
    bool go_on = true;
    if (adjacent_medges(m1, m2)) {
        if (curved1 || curved2)
            end_tolerance = 1e-8;
        else
            go_on = false;  // adjacent segments meet only at their common end
    } else {
        end_tolerance = 0.0;
    }
    if (go_on) {
        double l1 = 0.0, l2 = 0.0;
        int found = 0;
        if (!curved1 && !curved2)
            found = straight_straight(m1, m2, &l1, &l2);
        else if (curved1 && !curved2)
            found = intersection_arc_and_straight(m1, m2, &l1, &l2);
        else if (!curved1)
            found = intersection_arc_and_straight(m2, m1, &l2, &l1);
        else
            found = intersection_arc_and_arc(m1, m2, &l1, &l2);
        if (found) {
            t1 = m1->u_start + l1 * (m1->u_end - m1->u_start);
            t2 = m2->u_start + l2 * (m2->u_end - m2->u_start);
            result = 1;
        }
    }
    EXCEPTION_CATCH(false)
    result = 0;
    // An interrupt ends only this test here; the driver's next poll ends the computation.
    if (error_no == SIGINT_FAULT)
        set_obri_interrupted(1);
    if (detailed())
        obri_fprintf(debug_file_ptr, "Warning: Ignoring the computation of this edge\n");
    EXCEPTION_END_NO_RESIGNAL
    }
    error_end();
    return result;
}
