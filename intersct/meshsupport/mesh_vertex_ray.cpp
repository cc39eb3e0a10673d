/*
 * Decides which mesh element stands for a face at a vertex when a ray is measured against it, and
 * how far the ray is from that element's corner. ray_vs_vertex_mesh looks up the element under the
 * vertex and splits into two cases: on a node it measures the surrounding elements that have a
 * side in the face, on a side just the two that share it. mesh_corner_in_face says which sides
 * belong to the face, mesh_corner_angle measures a corner, the smallest angle wins, and
 * mesh_side_tie_break settles equal angles between neighbours. Normals are turned to the face's
 * orientation before they are measured.
 */
#include "intersct/meshsupport/mesh_vertex_ray.h"

#include <math.h>

#include <vector>

#include "intersct/meshsupport/mesh_loops.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur.h"

namespace {

// Null passes through here and through mesh_of, so callers check just the final result.
FACE *face_of(COEDGE *c) {
    LOOP *l = c ? c->loop() : nullptr;
    return l ? l->face() : nullptr;
}

meshsurf const *mesh_of(FACE *f) {
    SURFACE *s = f ? f->geometry() : nullptr;
    return is_MESHSURF(s) ? &static_cast<meshsurf const &>(s->equation()) : nullptr;
}

// Takes an index past either end: with three nodes, 3 gives node 0 and -1 gives ((-1 % 3) + 3) % 3
// = 2.
position node_pos(ELEM2D const *e, int i) {
    int const n = e->node_count();
    return e->index_node(((i % n) + n) % n)->coords();
}

// Between 0 and pi. Unlike an arc cosine of the dot product, this keeps its precision for nearly
// parallel directions, which the comparisons against resnor rely on.
double angle_between(vector const &a, vector const &b) { return atan2((a * b).len(), a % b); }

unit_vector element_normal(ELEM2D const *e, bool rev) {
    unit_vector const n = e->point_normal(NULL_REF);
    return rev ? -n : n;
}

// The corner of element e at node: its directions to its next and previous nodes around the
// node, exchanged when rev, and its angle to the ray.
double node_corner_angle(ELEM2D *e, NODE *node, position const &V, ray const &r, bool rev) {
    // node must belong to e, as the index is not checked here; the caller looks it up first. The
    // whole corner is measured, without regard to where the face's boundary cuts it.
    int const n = e->node_count();
    int const k = e->lookup_node(node);
    position const Qn = node_pos(e, k + 1), Qp = node_pos(e, k + n - 1);
    unit_vector a = normalise(Qn - V), b = normalise(Qp - V);
    // Seen against a reversed normal the nodes run the other way round, and mesh_corner_angle
    // needs a and b in order about the normal it is given.
    if (rev)
        std::swap(a, b);
    return mesh_corner_angle(a, b, r, V, element_normal(e, rev));
}

}  // namespace

double mesh_corner_angle(unit_vector const &a, unit_vector const &b, ray const &r, position const &,
                         unit_vector const &n) {
    unit_vector const &d = r.direction;
    // (n × d) × n is d without its part along n, so p is the ray's direction projected into the
    // element's plane.
    unit_vector const p = normalise((n * d) * n);
    bool within = false;
    // The corner runs counter-clockwise about n from a to b. Testing p only against the bound it
    // is nearer to also works for corners wider than 180 degrees. With n = z, a = x, b = y and d =
    // (1, 1, -1), p is midway, (n × a) · p is about 0.71, so p is inside and the angle is that
    // between p and d, about 35 degrees.
    if ((p % a) < (p % b))
        within = ((b * n) % p) > 0.0;
    else
        within = ((n * a) % p) > 0.0;
    if (within)
        return angle_between(p, d);
    // Outside the corner the nearer bound counts: in the same corner d = (1, -1, 0) is 45 degrees
    // from a and 135 from b, which gives 45.
    double const to_b = angle_between(b, d), to_a = angle_between(a, d);
    return to_b < to_a ? to_b : to_a;
}

int mesh_corner_in_face(int side, position const &v, ELEM2D *element, NODE *other, COEDGE *next) {
    position const O = other->coords();
    position Q = O;
    // Squared distance from v to the nearest cut so far; it starts at the far node, so with no cut
    // the whole side is used.
    double best = (Q - v) % (Q - v);
    for (ATTRIB *a = find_attrib(element, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        ATTRIB_CURSURF *u = static_cast<ATTRIB_SURFBACK *>(a)->user();
        ELEM1D *ce = u ? static_cast<ELEM1D *>(u->entity()) : nullptr;
        if (ce == nullptr)
            continue;
        auto consider = [&](P1NODE const *end) {
            if (end == nullptr)
                return;
            position const S = end->coords();
            double const d2 = (S - v) % (S - v);
            // The negative product means that S lies strictly between v and O, so cuts at or
            // beyond either end are ignored. The test against resabs also drops the boundary's own
            // end at v.
            if (!same_point(S, v, resabs) && ((v - S) % (O - S)) < 0.0 && d2 < best) {
                Q = S;
                best = d2;
            }
        };
        if (u->start_side() == side)
            consider(ce->start());
        if (u->end_side() == side)
            consider(ce->end());
    }
    // Half-way to the first cut, the sample is on a stretch that no boundary piece interrupts.
    // With v at 0, the node at 10 and cuts at 4 and 7, Q is at 4 and M at 2.
    position const M = interpolate(0.5, Q, v);
    FACE *f = face_of(next);
    meshsurf const *ms = mesh_of(f);
    if (ms == nullptr)
        return 0;
    return point_in_mesh_loop(*ms, M, f->loop(), NULL_REF, 1) == point_face_inside;
}

void mesh_side_tie_break(ELEM2D *first, int side, ELEM2D *second, unit_vector const &na, unit_vector const &nb,
                         ray const &r, ENTITY *&element, double &nr) {
    // The shared side runs the opposite way in the second element, hence -e below; each product
    // then measures d across the side within its own element's plane.
    vector const e = node_pos(first, side + 1) - node_pos(first, side);
    unit_vector const &d = r.direction;
    double const xa = (na * e) % d;
    double const xb = (nb * (-e)) % d;
    if (xb < xa) {
        element = first;
        nr = na % d;
    } else {
        element = second;
        nr = nb % d;
    }
}

int ray_vs_vertex_mesh(COEDGE *c, COEDGE *next, ray const &r, ENTITY *&element, double &ang, double &nr,
                       double &cvtr) {
    FACE *face = face_of(c);
    meshsurf const *ms = mesh_of(face);
    // A null c ends here as well. When the function returns 0, here or further down, element, ang
    // and nr have not been written.
    if (ms == nullptr || ms->get_msh_sur() == nullptr || c->end() == nullptr || c->end()->geometry() == nullptr)
        return 0;
    // A reversed face on a reversed surface keeps the elements' own normals; only one reversal
    // turns them.
    bool const rev = (face->sense() != 0) != (ms->reversed() != 0);
    cvtr = 0.0;
    unit_vector const &d = r.direction;
    position const V = c->end()->geometry()->coords();
    par_pos const uv = ms->param(V);
    ELEM2D *E = ms->get_msh_sur()->eval_element(uv);
    if (E == nullptr)
        return 0;
    par_pos const ep = E->element_parameters(uv);
    // Null unless the vertex sits on a node of E, which separates the two cases.
    NODE *node = E->eval_node(ep);
    unit_vector const t_arr = coedge_end_dir(c);
    unit_vector const t_lv = coedge_start_dir(next);
    if (node) {
        ENTITY_LIST around;
        node->adjacent_elements(around);
        std::vector<ELEM2D *> all;
        std::vector<int> in_a, in_b;
        for (int i = 0; i < around.count(); ++i) {
            if (!is_ELEM2D(around[i]))
                continue;
            ELEM2D *e = static_cast<ELEM2D *>(around[i]);
            int const n = e->node_count();
            int const k = e->lookup_node(node);
            if (k < 0)
                continue;
            // At corner k the two sides are k, to the next node, and k + n - 1, to the previous
            // one: for k = 0 in a triangle, sides 0 and 2.
            bool const a = mesh_corner_in_face(k, V, e, e->index_node((k + 1) % n), next);
            bool const b = !a && mesh_corner_in_face((k + n - 1) % n, V, e, e->index_node((k + n - 1) % n), next);
            if (a || b) {
                all.push_back(e);
                in_a.push_back(a);
                in_b.push_back(b);
            }
        }
        if (all.empty())
            return 0;
        ELEM2D *chosen = nullptr;
        unit_vector chosen_n;
        for (size_t i = 0; i < all.size(); ++i) {
            ELEM2D *e = all[i];
            int const n = e->node_count();
            int const k = e->lookup_node(node);
            int i_n = (k + 1) % n, i_p = (k + n - 1) % n;
            unit_vector const n_e = element_normal(e, rev);
            // Keeps the two neighbours in order about the turned normal n_e.
            if (rev)
                std::swap(i_n, i_p);
            position const Qn = node_pos(e, i_n), Qp = node_pos(e, i_p);
            unit_vector a, b;
            if (in_a[i] && in_b[i]) {
                a = normalise(Qn - V);
                b = normalise(Qp - V);
            } else if (in_a[i]) {
                a = rev ? normalise(Qn - V) : t_lv;
                b = rev ? t_arr : normalise(Qp - V);
            } else {
                a = rev ? t_lv : normalise(Qn - V);
                b = rev ? normalise(Qp - V) : t_arr;
            }
            double const ang_e = mesh_corner_angle(a, b, r, V, n_e);
            // Strictly smaller, so among equal angles the first element found stays, and its
            // normal is kept along with it for the tie-break below.
            if (chosen == nullptr || ang_e < ang) {
                chosen = e;
                chosen_n = n_e;
                ang = ang_e;
                nr = n_e % d;
            }
        }
        element = chosen;
        // A neighbour of the chosen element at the node whose corner is as near the ray
        // shares the choice through the side between them.
        int const n = chosen->node_count();
        int const k = chosen->lookup_node(node);
        int const sides[2] = {k, (k + n - 1) % n};
        for (int side : sides) {
            ELEM2D *g = chosen->index_element(side);
            if (g == nullptr || g->lookup_node(node) < 0)
                continue;
            double const ang_g = node_corner_angle(g, node, V, r, rev);
            // When the ray is nearest to the shared side itself, both corners measure the angle to
            // that one side and differ only by rounding. ang is then left alone; only element and
            // nr may change, and the first such neighbour settles it.
            if (fabs(ang_g - ang) < resnor) {
                mesh_side_tie_break(chosen, side, g, chosen_n, element_normal(g, rev), r, element, nr);
                break;
            }
        }
        return 1;
    }
    // Off the nodes, a neighbour is found only when the vertex lies on a side of E; without one it
    // is inside E and the caller treats the face as smooth.
    ELEM2D *F = E->eval_neighbor(ep);
    if (F == nullptr)
        return 0;
    int const j = E->lookup_element(F);
    if (j < 0)
        return 0;
    int const n = E->node_count();
    unit_vector const n_E = element_normal(E, rev), n_F = element_normal(F, rev);
    unit_vector u;
    bool found = false;
    // The vertex divides side j in two. u points along a half that lies in the face, the half
    // towards node j being tried first.
    if (mesh_corner_in_face(j, V, E, E->index_node(j), next)) {
        u = normalise(node_pos(E, j) - V);
        found = true;
    } else if (mesh_corner_in_face(j, V, E, E->index_node((j + 1) % n), next)) {
        u = normalise(node_pos(E, j + 1) - V);
        found = true;
    }
    if (found) {
        double const ang_E = mesh_corner_angle(t_lv, u, r, V, n_E);
        double const ang_F = mesh_corner_angle(u, t_arr, r, V, n_F);
        // Angles this close mean that the ray is nearest to the shared side u, which bounds both
        // parts, so the direction across the side decides.
        if (fabs(ang_E - ang_F) < resnor) {
            ang = ang_E;
            mesh_side_tie_break(E, j, F, n_E, n_F, r, element, nr);
        } else if (ang_E < ang_F) {
            element = E;
            ang = ang_E;
            nr = n_E % d;
        } else {
            element = F;
            ang = ang_F;
            nr = n_F % d;
        }
        return 1;
    }
    vector const s = node_pos(E, j + 1) - node_pos(E, j);
    // Neither half of the side is in the face, so the corner lies in one element. E's own normal
    // is used, not the turned one, because it goes with E's node order: for a normal z and a side
    // along x the product is y, and a t_arr on that side of the line picks E.
    ELEM2D *which = ((E->point_normal(NULL_REF) * s) % t_arr) > 0.0 ? E : F;
    unit_vector const nw = element_normal(which, rev);
    element = which;
    ang = mesh_corner_angle(t_lv, t_arr, r, V, nw);
    nr = nw % d;
    return 1;
}
