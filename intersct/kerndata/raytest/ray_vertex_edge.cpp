/*
 * Settles the containment of a ray's root from the local geometry where the ray meets an edge or a
 * vertex. At an edge, the faces around it are ordered by angle about the edge, starting from the
 * direction back to the root, and the first one decides. At a vertex, each face corner or loose
 * edge is scored by its angle to the ray; vertex_best keeps the nearest, and its side of the face,
 * or ray_vs_edge if an edge is nearest, gives the answer. Composite curves and mesh surfaces must
 * be steered again before each evaluation, because a setting serves one evaluation.
 */
#include "intersct/kerndata/raytest/ray_vertex_edge.h"

#include <math.h>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/meshsupport/mesh_vertex_ray.h"
#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"

namespace {

// Slightly above the double nearest to pi that atan2 can return, so comparisons with it carry a
// tolerance.
double const pi_value = 3.1415926535898;
double const half_pi = 1.5707963267949;

// Levels nest: at 40 the level 30 lines are printed too.
bool tracing(unsigned level) { return ptinbody_module_header.level >= level && debug_file_ptr; }

void trace_vector(char const *leader, vector const &v) {
    if (!tracing(40))
        return;
    obri_fprintf(debug_file_ptr, "%s", leader);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

char const *tf(bool b) { return b ? "T" : "F"; }

// The evaluation settings of composite curves and mesh surfaces are one-shot steering of the
// next evaluation, not model data: they are written into the held geometry without backing
// the entity up.
void steer_curve(EDGE *edge) {
    CURVE *g = edge->geometry();
    if (!is_COMPCURV(g))
        return;
    auto &c = const_cast<compcurv &>(static_cast<compcurv const &>(g->equation()));
    // A reversed edge runs against its curve, so the side from which the curve is evaluated swaps
    // with the sense.
    c.set_neighborhood(edge->sense() ? evaluate_curve_above : evaluate_curve_below);
}

// The mesh face of coedge c answers its next evaluation from the element beside the edge at
// edge parameter s.
void steer_surface(COEDGE *c, double s) {
    // Does nothing unless the edge lies on a composite curve and the face on a mesh surface; the
    // caller can therefore use it for any coedge.
    EDGE *edge = c->edge();
    CURVE *g = edge->geometry();
    LOOP *loop = c->loop();
    FACE *face = loop ? loop->face() : nullptr;
    SURFACE *surf = face ? face->geometry() : nullptr;
    if (!is_COMPCURV(g) || !is_MESHSURF(surf))
        return;
    MESHSURF *m = static_cast<MESHSURF *>(surf);
    // The neighbourhood is looked up by curve parameter, which is the negated edge parameter on a
    // reversed edge.
    double const t = edge->sense() ? -s : s;
    neighborhood const nb = static_cast<COMPCURV *>(g)->get_neighborhood(t, m, c->sense() != edge->sense(),
                                                                          face->sense(), evaluate_curve_below);
    const_cast<meshsurf &>(static_cast<meshsurf const &>(m->equation())).set_neighborhood(nb);
}

// Null when the coedge is null or has no loop, as on a wire.
FACE *face_of(COEDGE *c) {
    LOOP *l = c ? c->loop() : nullptr;
    return l ? l->face() : nullptr;
}

// The curve parameter of an edge parameter.
double curve_param(EDGE *e, double t) { return e->sense() ? -t : t; }

// The curvature vector of c's edge curve at P, guessed at the end of the coedge that meets
// the vertex (at_end: c arrives there, else c leaves it).
vector curvature_at(COEDGE *c, position const &P, bool at_end) {
    EDGE *e = c->edge();
    steer_curve(e);
    // A forward coedge arrives at the edge's end and a reversed one at its start; for leaving it
    // is the other way round. On a reversed edge with range 2 to 5, a forward coedge that arrives
    // takes edge parameter 5, which is curve parameter -5.
    bool const high = at_end ? c->sense() == 0 : c->sense() != 0;
    double const guess = curve_param(e, high ? (double)e->end_param() : (double)e->start_param());
    return e->geometry()->equation().point_curvature(P, parameter(guess));
}

// The coedge's own parameter at its start.
double coedge_start_param(COEDGE *c) {
    EDGE *e = c->edge();
    // A reversed coedge starts at the edge's end and its parameters are negated, so that they
    // still increase along it: an edge range of 2 to 5 gives a start of -5.
    return c->sense() ? -(double)e->end_param() : (double)e->start_param();
}

}  // namespace

// The surface normal turned to the face's side. A non-zero flag flips it once more, so a reversed
// face with the flag set gives the plain surface normal.
unit_vector face_norm(FACE *face, position const &p, int flag) {
    unit_vector n = face->geometry()->equation().point_normal(p);
    if ((face->sense() != 0) != (flag != 0))
        n = -n;
    return n;
}

// The unit tangent of the edge's curve at p, pointing along the coedge when flag is 0 and against
// it otherwise. Coedge and edge senses that are both reversed cancel out, so only a difference
// between them turns the curve direction.
unit_vector coedge_tan(COEDGE *coedge, position const &p, int flag) {
    EDGE *e = coedge->edge();
    steer_curve(e);
    unit_vector t = e->geometry()->equation().point_direction(p);
    bool const same = coedge->sense() == e->sense();
    if (same == (flag != 0))
        t = -t;
    return t;
}

// The surface's curvature across dir at p, signed for the side the ray comes from: the face sense
// and flag each flip it, and it flips again when the ray runs with the normal (nr above resnor).
// Candidates met from either side thus compare on one scale.
double face_s_cvtr(FACE *face, COEDGE *coedge, position const &p, double nr, unit_vector const &dir, parameter t,
                   int flag) {
    surface const &s = face->geometry()->equation();
    double c = 0.0;
    if (coedge && coedge->geometry()) {
        // The coedge's pcurve at t supplies the surface parameters to evaluate at, so t has to be
        // the coedge's own parameter, not the edge's.
        pcurve const pc = coedge->geometry()->equation();
        c = s.point_cross(p, dir, pc.eval_position((double)t));
    } else {
        c = s.point_cross(p, dir);
    }
    if (face->sense())
        c = -c;
    if (flag)
        c = -c;
    double const result = nr > resnor ? -c : c;
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: face cvtr %f s_cvtr %f\n", c, result);
    return result;
}

// The full length of the curvature vector, not its component along dir; dir gives just the sign.
// With dir (0,0,1), a vector (0,0,-2) gives -2, and the perpendicular (3,0,0) gives +3.
double edge_s_cvtr(vector const &cv, unit_vector const &dir) {
    double const len = cv.len();
    return (cv % dir) < -resnor ? -len : len;
}

// Finds the face met first when turning about the edge, counter-clockwise, from the direction back
// to the root; the root lies in the wedge just before that face. Unknown results when the edge has
// no usable curve or no face with a surface.
point_body_containment ray_vs_edge(ray const &r, hit const &h, EDGE *edge) {
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "ray_vs_edge: starting\n");
    unit_vector const &d = r.direction;
    position const R = r.root_point;
    position const P = R + (double)h.ray_param * d;
    // No curve, or one of a kind restore kept but does not know: nothing to tell the side by.
    if (edge->geometry() == nullptr || is_null_ref(edge->geometry()->equation()))
        return point_body_unknown;
    curve const &cu = edge->geometry()->equation();
    steer_curve(edge);
    // The curve is steered once for param and again for eval_deriv. On a reversed edge both
    // results are then negated, so that s and te follow the edge rather than the curve.
    double s = cu.param(P);
    steer_curve(edge);
    vector te = cu.eval_deriv(s);
    if (edge->sense()) {
        s = -s;
        te = -te;
    }
    // Speed turns the distance resabs into a parameter tolerance; a zero speed skips the shift and
    // avoids the division.
    double const speed = te.len();
    if (cu.periodic() && speed > 0.0) {
        double const period = cu.param_period();
        double const tol = resabs / speed;
        if (period > 0.0) {
            // Moves s by whole periods towards the edge's range. With a period of 6.2832 and a
            // range of 5 to 7, s = 0.5 becomes 6.7832.
            double const lo = (double)edge->start_param(), hi = (double)edge->end_param();
            if (lo - tol > s)
                s += ceil((lo - tol - s) / period) * period;
            if (hi + tol < s)
                s -= ceil((s - hi - tol) / period) * period;
        }
    }
    unit_vector const ed = normalise(te);
    steer_curve(edge);
    vector const cv = edge_param_curv(edge, s);
    // The part of the ray direction square to the edge; -ref points back towards the root in the
    // plane where the faces are compared.
    vector ref = d - (d % ed) * ed;
    // A curve of curvature k leaves its tangent by resabs after a length sqrt(2 * resabs / k),
    // where its slope has reached sqrt(2 * resabs * k). Below that slope the ray cannot be told
    // from a tangent. For a resabs of 1e-6 and k = 2 the limit is 0.002.
    double tol2 = sqrt(2.0 * resabs * cv.len());
    if (tol2 < resnor)
        tol2 = resnor;
    if (ref.len() < tol2) {
        if (cv.len() < resnor) {
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "ray_vs_edge: ray along straight edge\n");
            return point_body_boundary;
        }
        // A tangent ray runs on the convex side of a curved edge, away from its centre. The
        // curvature vector points to the centre, so it can stand in for ref: its opposite still
        // points to the root's side.
        ref = cv;
    }
    ref = ref / ref.len();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "ray_vs_edge: ref_dir ");
        ref.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " edge_dir ");
        ed.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    COEDGE *best = nullptr;
    double best_ang = 0.0, best_cross = 0.0;
    for (partner_walk w(edge->coedge()); !w.done(); w.advance()) {
        COEDGE *c = w.current();
        FACE *f = face_of(c);
        if (f == nullptr || f->geometry() == nullptr)
            continue;
        // The evaluations below want the coedge's parameter, while steer_surface takes the edge's.
        double const sc = c->sense() ? -s : s;
        steer_curve(edge);
        steer_surface(c, s);
        unit_vector const nf = coedge_param_norm(c, sc);
        // Normal cross edge direction points from the edge into the face for a forward coedge, and
        // out of it for a reversed one, hence the flip.
        vector tfv = nf * ed;
        if (c->sense())
            tfv = -tfv;
        // Signed angle about ed from ref to the face, in -pi to pi. As -pi is the direction back
        // to the root, the smallest angle is the first face. Take ed (0,0,1) and ref (1,0,0): a
        // forward coedge with normal (-1,0,0) has tfv (0,1,0) and angle pi/2; a reversed one with
        // normal (0,-1,0) has tfv (1,0,0) and angle 0. The second wins and the root is outside.
        double ang = atan2((ref * tfv) % ed, ref % tfv);
        steer_curve(edge);
        steer_surface(c, s);
        double cross = coedge_param_cross(c, sc);
        if (c->sense())
            cross = -cross;
        // The same slope bound as for the edge, now for the face's cross curvature, and at least
        // resabs.
        double tolA = sqrt(2.0 * resabs * fabs(cross));
        if (!(tolA > resabs))
            tolA = resabs;
        // A face running back along the ray sits at -pi and pi at once, and rounding would pick
        // the end. Its cross curvature picks instead: negative makes it the first face, positive
        // the last.
        if (ang < -pi_value + tolA || ang > pi_value - tolA) {
            if (cross < -resnor) {
                ang = -pi_value;
            } else if (cross > resnor) {
                ang = pi_value;
            } else {
                // Flat across the edge and lying along the ray: the side of the surface the
                // root is on decides.
                surface const &surf = f->geometry()->equation();
                position foot;
                unit_vector m;
                surf.point_perp(R, foot, m);
                // With the root on the surface the sign of the offset below would be rounding
                // noise. This branch returns at once, without looking at the remaining faces.
                if (same_point(foot, R, resabs))
                    return point_body_boundary;
                if (f->sense())
                    m = -m;
                return ((R - foot) % m) < 0.0 ? point_body_inside : point_body_outside;
            }
        }
        bool take = best == nullptr;
        if (!take) {
            // Two faces whose curvatures differ by little separate slowly, so angles within this
            // bound count as equal. Then the larger cross curvature wins, and on a full tie the
            // later coedge.
            double const tolB = sqrt(2.0 * resabs * fabs(cross - best_cross));
            if (best_ang + tolB < ang)
                take = false;
            else if (best_ang - tolB > ang)
                take = true;
            else
                take = cross >= best_cross;
        }
        if (take) {
            best = c;
            best_ang = ang;
            best_cross = cross;
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "ray_vs_edge: new best face %s ang %f cross %f\n",
                             c->sense() ? "reversed" : "forward", ang, cross);
        }
    }
    if (best == nullptr)
        return point_body_unknown;
    FACE *F = face_of(best);
    // On a single-sided face the turn from the root reaches a forward coedge's face from behind
    // its normal (inside) and a reversed one's from the front (outside). A double-sided face has
    // the same on both sides, so the coedge sense says nothing and cont() answers.
    if (F->sides() == 0)
        return best->sense() == 0 ? point_body_inside : point_body_outside;
    return F->cont() != 0 ? point_body_inside : point_body_outside;
}

// Keeps the candidate if its angle is smaller by more than resnor: 0.3 replaces 0.5. Equal angles
// are settled by curvature: near 0 the smaller magnitude wins, near pi the larger, in between the
// lower signed value. When these are equal too, the earlier candidate stays.
void vertex_best::note(ENTITY *candidate, double ang, double nr, double cvtr) {
    bool take = false;
    double const diff = best_ang - ang;
    if (first)
        take = true;
    else if (diff > resnor)
        take = true;
    else if (diff <= -resnor)
        take = false;
    else if (ang < resnor)
        take = fabs(cvtr) < fabs(best_cvtr);
    else if (pi_value - ang < resnor)
        take = fabs(cvtr) > fabs(best_cvtr);
    else
        take = cvtr < best_cvtr;
    if (!take)
        return;
    best_ang = ang;
    best_nr = nr;
    best_cvtr = cvtr;
    best_entity = candidate;
    first = 0;
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "*** noting %s ***\n", candidate ? candidate->type_name() : "NULL");
        obri_fprintf(debug_file_ptr, "best_ang %f best_nr %f best_cvtr %f\n", best_ang, best_nr, best_cvtr);
    }
}

// Scores the corner of a face at the vertex, between c, which arrives there, and its next coedge,
// which leaves. Returns 0 to go on, with the candidate noted or the corner skipped for lack of
// geometry, or a non-zero containment that ends the search.
int ray_vs_vertex_face(ray const &r, position const &P, COEDGE *c, vertex_best &best) {
    FACE *F = face_of(c);
    COEDGE *next = c->next();
    if (F == nullptr || F->geometry() == nullptr || next == nullptr || c->edge()->geometry() == nullptr ||
        next->edge() == nullptr || next->edge()->geometry() == nullptr)
        return 0;
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: testing face %s\n", F->type_name());
    unit_vector const &d = r.direction;
    if (is_MESHSURF(F->geometry())) {
        ENTITY *element = nullptr;
        double ang = 0.0, nr = 0.0, cvtr = 0.0;
        if (ray_vs_vertex_mesh(c, next, r, element, ang, nr, cvtr)) {
            // A mesh candidate is compared by angle alone and bypasses the tie rules of note. If
            // the mesh test gives no result, the general method below is used.
            if (best.first || ang < best.best_ang) {
                best.best_ang = ang;
                best.best_nr = nr;
                best.best_cvtr = cvtr;
                best.best_entity = element;
                best.first = 0;
            }
            return 0;
        }
    }
    unit_vector const n = face_norm(F, P, 0);
    unit_vector const t_p = coedge_tan(c, P, 0);
    unit_vector const t_n = coedge_tan(next, P, 0);
    // The length of wv is the sine of the angle between ray and normal. Near zero the ray is
    // square to the face and w has no meaning, so ray_perp keeps w out of the decisions.
    vector const wv = d * n;
    unit_vector const w = normalise(wv);
    bool const ray_perp = wv.len() < resnor;
    double nr = n % d;
    vector const c_p = curvature_at(c, P, true);
    vector const c_n = curvature_at(next, P, false);
    if (tracing(40)) {
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: nr %f ray_perp %s\n", nr, tf(ray_perp));
        trace_vector("n ", n);
        trace_vector("w ", w);
        trace_vector("t_p ", t_p);
        trace_vector("t_n ", t_n);
        trace_vector("c_p ", c_p);
        trace_vector("c_n ", c_n);
    }
    // The coedge runs straight back from the vertex along the ray. One that is curved leaves the
    // ray, so it goes on to the scoring.
    if (((d - t_p).len() < resnor && c_p.len() < resnor) || ((d + t_n).len() < resnor && c_n.len() < resnor)) {
        if (tracing(40))
            obri_fprintf(debug_file_ptr, "ray_vs_vertex ending: ray point on straight coedge\n");
        return point_body_boundary;
    }
    double cvtr = 0.0, ang = 0.0;
    ENTITY *candidate = F;
    if (ray_perp) {
        // Every direction in the tangent plane is at a right angle to the ray here, so the corner
        // test is pointless; the lower of the two edge curvatures serves for ties.
        double const a = edge_s_cvtr(c_p, d), b = edge_s_cvtr(c_n, d);
        cvtr = a < b ? a : b;
        ang = half_pi;
    } else {
        cvtr = face_s_cvtr(F, next, P, nr, w, parameter(coedge_start_param(next)), 0);
        // With w = d x n, a negative product with a coedge tangent means that the path back to the
        // root, projected on the tangent plane, lies on the face's side of that coedge. Near zero,
        // a coedge bending away from the face still counts as passed.
        double const p_trip = w % t_p, n_trip = w % t_n;
        bool const c_p_big = ((t_p * n) % c_p) > resnor;
        bool const c_n_big = ((t_n * n) % c_n) > resnor;
        bool const p_ok = p_trip < -resnor || (p_trip < resnor && c_p_big);
        bool const n_ok = n_trip < -resnor || (n_trip < resnor && c_n_big);
        // Positive at a convex corner, where both tests must pass; negative at a reflex one, where
        // either is enough. For n (0,0,1), t_p (1,0,0) and t_n (0,1,0) it is 1. A ray along
        // (1,-1,-1) then gives -0.707 for both p_trip and n_trip, so the ray is over the face.
        double const pn_trip = (t_p * t_n) % n, pn = t_p % t_n;
        bool const obtuse = pn_trip < -resnor || (pn_trip < resnor && (pn < 0 || (pn > 0 && (c_p_big || c_n_big))));
        if (tracing(40)) {
            obri_fprintf(debug_file_ptr, "p_trip %f n_trip %f\n", p_trip, n_trip);
            obri_fprintf(debug_file_ptr, "pn %f\n", pn);
            obri_fprintf(debug_file_ptr, "ray_perp %s\n", tf(ray_perp));
            obri_fprintf(debug_file_ptr, "p_ok %s\n", tf(p_ok));
            obri_fprintf(debug_file_ptr, "n_ok %s\n", tf(n_ok));
            obri_fprintf(debug_file_ptr, "c_p_big %s\n", tf(c_p_big));
            obri_fprintf(debug_file_ptr, "c_n_big %s\n", tf(c_n_big));
            obri_fprintf(debug_file_ptr, "obtuse_ang %s\n", tf(obtuse));
        }
        if ((p_ok && n_ok) || ((p_ok || n_ok) && obtuse)) {
            if (fabs(nr) < resnor && fabs(cvtr) * resabs < resnor) {
                if (tracing(40))
                    obri_fprintf(debug_file_ptr, "ray_vs_vertex ending: ray point on face\n");
                return point_body_boundary;
            }
            // The angle between the ray and the tangent plane, from 0 to pi/2. In the example
            // above nr is -0.577 and the length 0.816, giving 0.615.
            ang = atan2(fabs(nr), wv.len());
        } else {
            // Off the corner, the nearest part of the face is one of its two edges: the one whose
            // test failed, or, if both failed, the one the tangents and then the curvatures
            // favour.
            int use_p = 0;
            if (p_ok) {
                use_p = 0;
            } else if (n_ok) {
                use_p = 1;
            } else {
                double const tri = ((t_p + t_n) * n) % w;
                if (tri > resnor)
                    use_p = 1;
                else if (tri < -resnor)
                    use_p = 0;
                else
                    use_p = ((n * t_n) % c_n) > ((n * t_p) % c_p) ? 1 : 0;
            }
            // Both choices point towards the vertex, as the ray does, so angle 0 means an edge
            // that runs back along the ray.
            vector const tdir = use_p ? vector(t_p) : -vector(t_n);
            cvtr = edge_s_cvtr(use_p ? c_p : c_n, d);
            ang = fabs(atan2((tdir * d).len(), tdir % d));
            // An edge has no side, so the normal component is cleared; ray_vs_edge finds the side
            // later.
            nr = 0.0;
            candidate = use_p ? c->edge() : next->edge();
        }
    }
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: ray closer to %s ang %f s_cvtr %f\n", candidate->type_name(),
                     ang, cvtr);
    best.note(candidate, ang, nr, cvtr);
    return 0;
}

// Scores an edge without a face corner at this vertex, such as a wire edge, by its tangent alone.
// The return value follows ray_vs_vertex_face.
int ray_vs_vertex_edge(ray const &r, position const &P, COEDGE *c0, vertex_best &best) {
    EDGE *e = c0->edge();
    if (e == nullptr || e->geometry() == nullptr)
        return 0;
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: testing edge\n");
    unit_vector const &d = r.direction;
    unit_vector const t = coedge_tan(c0, P, 0);
    vector const cv = curvature_at(c0, P, true);
    double const cvtr = edge_s_cvtr(cv, d);
    double const ang = fabs(atan2((t * d).len(), t % d));
    if ((d - t).len() < resnor && cv.len() < resnor) {
        if (tracing(40))
            obri_fprintf(debug_file_ptr, "ray_vs_vertex ending: ray point on straight coedge\n");
        return point_body_boundary;
    }
    best.note(e, ang, 0.0, cvtr);
    return 0;
}

// Curveless edges are settled first through their faces, as they have no tangent to measure.
// Otherwise the corners and loose edges around the vertex compete in one vertex_best, unless one
// of them answers directly.
point_body_containment ray_vs_vertex(ray const &r, hit const &h, VERTEX *vertex) {
    // Degenerate edges first: the face of each decides.
    bool degenerate = false;
    int const own = vertex->count_edges();
    for (int i = 0; i < own; ++i) {
        EDGE *e = vertex->edge(i);
        if (e == nullptr || e->geometry() != nullptr)
            continue;
        FACE *f = face_of(e->coedge());
        if (f == nullptr)
            continue;
        degenerate = true;
        point_body_containment const c = ray_vs_face(h, f);
        // The first answer other than outside wins, unknown included; outside needs every such
        // face to agree.
        if (c != point_body_outside)
            return c;
    }
    if (degenerate)
        return point_body_outside;
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray_vs_vertex: \n");
    position const P = r.root_point + (double)h.ray_param * r.direction;
    ENTITY_LIST edges;
    zk_q_edges_around_vertex(vertex, &edges);
    vertex_best best;
    for (int i = 0; i < edges.count(); ++i) {
        EDGE *e = static_cast<EDGE *>(edges[i]);
        if (e == nullptr)
            continue;
        bool any = false;
        for (partner_walk w(e->coedge()); !w.done(); w.advance()) {
            COEDGE *c = w.current();
            // Taking just the coedges that arrive here visits each corner once, since the leaving
            // coedge is reached through next().
            if (c->end() != vertex || c->loop() == nullptr)
                continue;
            any = true;
            if (int const answer = ray_vs_vertex_face(r, P, c, best))
                return (point_body_containment)answer;
        }
        if (!any && e->coedge())
            if (int const answer = ray_vs_vertex_edge(r, P, e->coedge(), best))
                return (point_body_containment)answer;
    }
    if (tracing(40))
        obri_fprintf(debug_file_ptr, "ray is closest to a %s best_ang %f best_cvtr %f\n",
                     best.best_entity ? best.best_entity->type_name() : "NULL", best.best_ang, best.best_cvtr);
    ENTITY *b = best.best_entity;
    if (b == nullptr)
        return point_body_unknown;
    if (b->identity(1) == FACE_TYPE || is_ELEM2D(b)) {
        // In the tangent plane the sign of the normal component is noise, so the curvature tells
        // the side. The general face path gives angles up to pi/2, so the case near pi can come
        // only from a mesh element.
        if (best.best_ang < resnor)
            return best.best_cvtr < 0 ? point_body_inside : point_body_outside;
        if (pi_value - best.best_ang < resnor)
            return best.best_cvtr > 0 ? point_body_inside : point_body_outside;
        // A ray running with the normal left the inside to reach the face; the example with nr
        // -0.577 came from the front and is outside.
        return best.best_nr > 0 ? point_body_inside : point_body_outside;
    }
    // The hit still refers to the vertex, so the faces around this edge are compared at its end
    // there.
    if (b->identity(1) == EDGE_TYPE)
        return ray_vs_edge(r, h, static_cast<EDGE *>(b));
    return point_body_unknown;
}
