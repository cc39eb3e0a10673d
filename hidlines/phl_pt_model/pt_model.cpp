/*
 * Cuts a curved face along its outline, the curve where the surface normal stands at right angles
 * to the line of sight. Edges obtained from the silhouette maker become extra sub-edges of the
 * face. Loop edges are then parted where that cosine passes through zero, so that loops and
 * silhouettes meet in shared nodes. From these nodes each silhouette side is linked to its
 * neighbours by the turn in the parameter plane. The steps share the current face and its
 * silhouette list, and run in a fixed order because linking compares node pointers. A face that
 * cannot be divided gets state 4, while the return value tells only of an interruption.
 */
#include "hidlines/phl_pt_model/pt_model.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "intersct/zk_husk/utils/silhouette_edges.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

// Serves two measures: a cosine below it counts as lying on the outline, about 0.06 degrees off,
// and two turns closer than it, in radians, count as equal.
constexpr double tol = 0.001;
constexpr double anti_parallel = -0.99;
constexpr double phl_pi = 3.1415926535898;
constexpr int plane_type = 1;
constexpr int max_search_steps = 20;

// Set afresh at the start of set_the_silhouettes and read by nearly every helper here, so one face
// is handled at a time. The list head outlives the call, for first_silhouette_of_face.
constinit HFACE *face = nullptr;
constinit HEDGE *first_silh = nullptr;
constinit phl_silhouette_fn maker = &api_silhouette_edges;

bool level(unsigned n) { return phl_pt_model_module_header.level >= n; }
int approx() { return get_phl_evaluation_flag(); }

// Positive where the face normal leans towards the eye, negative where it leans away, zero on the
// outline. The parameters found are handed back so that a caller stepping along a curve can start
// the next inversion from the last point.
double cosine(position const &p, par_pos const &guess, par_pos &uv) {
    uv = face->param(p, guess);
    return direction_to_the_eye(p) % face->normal(uv);
}

position curve_at(HEDGE const *h, double t) { return h->curve->eval_position(t, 0, approx()); }

SEDGE *last_piece(HEDGE *h) {
    SEDGE *s = h->sedge;
    while (s && s->next_of_hedge)
        s = s->next_of_hedge;
    return s;
}

// The ends of a silhouette in the order of its sub-edge (an edge of reversed sense runs from
// its end vertex).
position end_position(HEDGE const *h, int which) {
    EDGE const *e = h->edge;
    if (e == nullptr || e->start() == nullptr || e->end() == nullptr)
        return position(0, 0, 0);
    bool const along = e->sense() != 1;
    VERTEX const *v = (which == 0) == along ? e->start() : e->end();
    return v->geometry() ? v->geometry()->coords() : position(0, 0, 0);
}

// A reference, so callers can both read and set the node. Once a sub-edge has been parted, the end
// of the whole edge belongs to its last piece, hence the walk down the chain for end 1.
ENODE *&end_node(HEDGE *h, int which) { return which == 0 ? h->sedge->node_start : last_piece(h)->node_end; }

bool loop_cosedge(COSEDGE const *c) { return c->sloop == nullptr && c->sedge && c->sedge->silhouette == 0; }
bool silhouette_cosedge(COSEDGE const *c) { return c->sedge && c->sedge->silhouette == 1; }

// Collected before any work starts: the callers part sub-edges while they go round, and so walk a
// fixed set, not a chain that changes under them.
std::vector<COSEDGE *> loop_cosedges(COSEDGE *first) {
    std::vector<COSEDGE *> r;
    for (COSEDGE *c = first; c; c = c->next)
        if (loop_cosedge(c))
            r.push_back(c);
    return r;
}

// The mini-edges in hand, freed on every way out of the search.
struct medge_chain {
    MEDGE *first = nullptr;
    void release() {
        if (first)
            delete_medges(first);
        // Cleared so that the destructor, which runs after the normal release as well, does not
        // free the chain twice.
        first = nullptr;
    }
    ~medge_chain() { release(); }
};

// A face whose silhouettes are refused keeps no entity of them: no result will own them.
void lose_silhouette_edges() {
    for (HEDGE *h = first_silh; h; h = h->next)
        if (h->face && h->edge) {
            lose_silhouette_edge(h->edge);
            // With the pointer cleared a second pass skips this edge. From here on end_position
            // gives the origin for it, so positions must be read before the edges are lost.
            h->edge = nullptr;
        }
}

void write_silhouette(HEDGE *h) {
    if (h->curve == nullptr)
        return;
    par_pos uv;
    position const a = end_position(h, 0), b = end_position(h, 1);
    obri_fprintf(debug_file_ptr, "\n Silhouette from %f %f %f dot = %f \n", a.x(), a.y(), a.z(),
                 cosine(a, NULL_REF, uv));
    obri_fprintf(debug_file_ptr, " to %f %f %f dot = %f \n", b.x(), b.y(), b.z(), cosine(b, NULL_REF, uv));
    int const type = h->curve->type();
    if (type == 1) {
        obri_fprintf(debug_file_ptr, "    straight \n");
        return;
    }
    if (type == 2) {
        ellipse const &el = *static_cast<ellipse const *>(h->curve);
        obri_fprintf(debug_file_ptr, "    Circle \n");
        obri_fprintf(debug_file_ptr, "    centre %f %f %f normal %f %f %f radius %f \n", el.centre.x(), el.centre.y(),
                     el.centre.z(), el.normal.x(), el.normal.y(), el.normal.z(), el.major_axis.len());
    } else {
        obri_fprintf(debug_file_ptr, "    intcurve \n");
    }
    SEDGE const *s = h->sedge;
    // Six samples at fifths of the range, for example 0, 2, 4, 6, 8 and 10 on a range of 0 to 10.
    // On a good silhouette each printed dot is close to zero.
    for (int k = 0; k < 6; ++k) {
        double const t = s->u_start + k * (s->u_end - s->u_start) / 5;
        position const p = curve_at(h, t);
        double const g = cosine(p, NULL_REF, uv);
        obri_fprintf(debug_file_ptr, " coord: %f  %f  %f  uv: %f %f  dot = %f \n", p.x(), p.y(), p.z(), uv.u, uv.v, g);
    }
}

// The turn of a candidate at a node in the face's parameter plane (see set_the_connections).
double turn_of(double sigma, par_dir const &from, par_dir const &to, ENODE *n, SEDGE *a, SEDGE *b) {
    double const dot = from.u * to.u + from.v * to.v;
    // The ordinary case is the signed angle: from (1, 0) to (0, 1) with sigma 1 it is atan2(1, 0),
    // about 1.57, and with sigma -1 it is -1.57. For nearly opposite directions the angle flips
    // between pi and -pi on rounding alone, so below the limit the sign is taken from
    // sense_of_angle instead.
    if (dot >= anti_parallel)
        return sigma * atan2(from.u * to.v - from.v * to.u, dot);
    return sigma * phl_pi * sense_of_angle(face, n, a, b);
}

// The curve's tangent carried into the parameter plane at uv. A negative sign turns it round, for
// a co-sub-edge that runs against its curve.
par_dir dir_at(HEDGE const *h, double t, double sign, par_pos const &uv) {
    unit_vector d = h->tangent(t);
    if (sign < 0)
        d = unit_vector(-d.x(), -d.y(), -d.z());
    return face->surface ? face->surface->param_dir(d, uv) : par_dir();
}

// One side of a silhouette co-sub-edge: the loop co-sub-edge it follows (leaving side 0) or
// that follows it (side 1), null when none.
COSEDGE *best_link(COSEDGE *first, COSEDGE *x, int side, double sigma, bool &no_node) {
    SEDGE *xs = x->sedge;
    HEDGE *xh = xs->hedge;
    bool const fwd = x->sense > 0;
    // The node where x begins (side 0) or finishes (side 1) in its own running direction. A
    // reversed co-sub-edge begins at node_end, so its direction is also taken at u_end, with sign
    // -1.
    ENODE *n = side == 0 ? (fwd ? xs->node_start : xs->node_end) : (fwd ? xs->node_end : xs->node_start);
    if (n == nullptr) {
        no_node = true;
        return nullptr;
    }
    par_pos const uv = face->param(n->position, NULL_REF);
    par_dir const px = side == 0 ? dir_at(xh, fwd ? xs->u_start : xs->u_end, fwd ? 1 : -1, uv)
                                 : dir_at(xh, fwd ? xs->u_end : xs->u_start, fwd ? 1 : -1, uv);
    COSEDGE *best = nullptr;
    // Lower than any turn, which cannot go below -pi, so the first candidate at the node is
    // accepted.
    double best_turn = -10;
    for (COSEDGE *k = first; k; k = k->next) {
        SEDGE *ks = k->sedge;
        // Skipping the same sub-edge keeps x from being joined to its own twin of opposite sense.
        // Other silhouettes do remain candidates, since outlines may meet inside the face.
        if (k->sloop || ks == nullptr || ks == xs || ks->hedge == nullptr || ks->hedge->curve == nullptr)
            continue;
        bool const kf = k->sense > 0;
        par_dir pk;
        // For side 0 a candidate has to arrive at the node, for side 1 it has to leave it, each
        // judged in the candidate's own running direction.
        if (side == 0) {
            if (kf && ks->node_end == n)
                pk = dir_at(ks->hedge, ks->u_end, 1, uv);
            else if (!kf && ks->node_start == n)
                pk = dir_at(ks->hedge, ks->u_start, -1, uv);
            else
                continue;
        } else {
            if (kf && ks->node_start == n)
                pk = dir_at(ks->hedge, ks->u_start, 1, uv);
            else if (!kf && ks->node_end == n)
                pk = dir_at(ks->hedge, ks->u_end, -1, uv);
            else
                continue;
        }
        double const turn = side == 0 ? turn_of(sigma, pk, px, n, ks, xs) : turn_of(sigma, px, pk, n, xs, ks);
        // The largest turn wins. When two turns agree within tol, as for curves tangent to each
        // other at the node, the numbers cannot rank them and sense_of_angle decides between the
        // two sub-edges.
        if (best == nullptr ? turn > best_turn + tol
                            : (turn > best_turn + tol ||
                               (turn > best_turn - tol && sigma * sense_of_angle(face, n, best->sedge, ks) > 0))) {
            best = k;
            best_turn = turn;
        }
    }
    // A closed silhouette that meets nothing else forms a loop by itself. This relies on both its
    // ends having been given the same node beforehand.
    if (best == nullptr && xs->node_start == xs->node_end)
        return x;
    return best;
}

}  // namespace

// Null brings back the default maker. The former one is returned so that a caller can put it back
// afterwards.
phl_silhouette_fn set_phl_silhouette_maker(phl_silhouette_fn m) {
    phl_silhouette_fn const old = maker;
    maker = m ? m : &api_silhouette_edges;
    return old;
}

HEDGE *first_silhouette_of_face() { return first_silh; }

void lose_silhouette_edge(EDGE *e) {
    if (e == nullptr)
        return;
    // The vertices are fetched before the edge is lost, as the edge is not to be asked afterwards.
    // A closed edge has one vertex at both ends, which must be lost only once.
    VERTEX *s = e->start(), *t = e->end();
    e->lose();
    if (s)
        s->lose();
    if (t && t != s)
        t->lose();
}

// Gives 0 only when the hook asks to stop. A face needing no silhouettes and a face that failed
// both give 1, and the failure is read from the state of the face.
int set_the_silhouettes(int (*interrupted)(), HFACE *h, COSEDGE **first) {
    face = h;
    first_silh = nullptr;
    // A plane has one normal throughout, so no outline can run across its inside.
    if (h == nullptr || h->surface == nullptr || h->surface->type() == plane_type || h->state == 1)
        return 1;
    if (!get_silhouettes(first))
        return 1;
    auto stop = [&] { return interrupted && interrupted() != 0; };
    if (stop())
        return 0;
    if (first_silh == nullptr)
        return 1;
    if (stop())
        return 0;
    get_intersection_silh_loop(*first);
    if (stop())
        return 0;
    set_the_connections(*first);
    set_the_type_of_nodes();
    if (stop())
        return 0;
    // The mark is needed only while loop edges and silhouettes must be told apart. It has to stay
    // until the connections are made, because loop_cosedge and silhouette_cosedge both test it.
    for (HEDGE *s = first_silh; s; s = s->next)
        s->sedge->silhouette = 0;
    return 1;
}

int get_silhouettes(COSEDGE **first) {
    position eye(0, 0, 0), target(0, 0, 0);
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    BODY *b = Phl_Utils::BodyOfEntity(face->face);
    TRANSFORM *tr = b ? b->transform() : nullptr;
    // A body without a transform, or a face without a body, is taken with the identity.
    transf const T = tr ? tr->transform() : scale_transf(1.0);
    ENTITY_LIST list;
    outcome const r = maker(face->face, T, eye, target, perspective, &list);
    if (!r.ok()) {
        sys_warning(r.error_number());
        if (level(30))
            obri_fprintf(debug_file_ptr, "Error: Obri cannot find the silhouettes of the face %d \n", face->number);
        face->state = 4;
        return 0;
    }
    if (list.count() == 0)
        return 1;
    face->state = 2;
    list.init();
    for (ENTITY *e = list.next(); e; e = list.next()) {
        HEDGE *h = new HEDGE(face->face, static_cast<EDGE *>(e), nullptr, nullptr);
        h->sedge->silhouette = 1;
        // The outline has visible face on one side and hidden face on the other, so each
        // silhouette gets two co-sub-edges of opposite sense, one for the boundary of each part.
        COSEDGE *plus = new COSEDGE(h->sedge, 1);
        new COSEDGE(h->sedge, -1);
        if (first_silh == nullptr)
            first_silh = h;
        // A face without any edges, such as a whole sphere, arrives with a null head. The first
        // silhouette then supplies the head that the later passes walk from.
        if (*first == nullptr)
            *first = plus;
        if (level(40))
            write_silhouette(h);
    }
    return 1;
}

// False position on the cosine. The values ga and gb must differ in sign, which also keeps the
// divisor from being zero. With a = 0, b = 1, ga = 0.3 and gb = -0.1 the first trial is t = 0.3 /
// 0.4 = 0.75. The last trial is left in t and p even when 0 is returned.
int silhouette_point_on_curve(HEDGE const *h, double a, double b, double ga, double gb, par_pos uv, double &t,
                              position &p, int &steps) {
    steps = 0;
    double gt = ga;
    t = a;
    while (steps < max_search_steps) {
        ++steps;
        t = a + (b - a) * ga / (ga - gb);
        p = curve_at(h, t);
        gt = cosine(p, uv, uv);
        // A value outside the span of the two end values shows that the cosine is not monotonic
        // here, and the search gives up: with ends 0.3 and -0.1, a trial of 0.5 gives 0.2 * 0.6 >
        // 0.
        if (fabs(gt) < tol || (gt - ga) * (gt - gb) > 0)
            break;
        if ((gt > 0) == (ga > 0)) {
            a = t;
            ga = gt;
        } else {
            b = t;
            gb = gt;
        }
    }
    return fabs(gt) < tol;
}

namespace {

// The zero of the silhouette cosine between a and b (ga, gb of opposite signs) to the
// double's precision, by false position with the Illinois step: the search above accepts a
// point within tol, which places the outline's contact with a curved edge, where the edge's
// visibility changes, up to about tol in angle off.
double exact_zero(HEDGE const *h, double a, double ga, double b, double gb, par_pos uv) {
    int side = 0;
    double t = a;
    for (int k = 0; k < 200; ++k) {
        double next = a + (b - a) * ga / (ga - gb);
        // The negated test also catches a quotient that is not a number. If even the midpoint is
        // not strictly inside, a and b are neighbouring doubles and the search is finished.
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        if (!(next > a && next < b) || next == t)
            break;
        t = next;
        double const gt = cosine(curve_at(h, t), uv, uv);
        if (gt == 0)
            break;
        if ((gt > 0) == (ga > 0)) {
            a = t;
            ga = gt;
            // When the same end moves twice running, the value held at the other end is halved,
            // which pulls the next trial towards that end. With 0.3 and -0.1 the fraction goes
            // from 0.75 to 0.3 / 0.35, about 0.86. Halving keeps the sign, so the bracket stays
            // valid.
            if (side == -1)
                gb *= 0.5;
            side = -1;
        } else {
            b = t;
            gb = gt;
            if (side == 1)
                ga *= 0.5;
            side = 1;
        }
    }
    return t;
}

}  // namespace

int get_intersection_silh_loop(COSEDGE *first) {
    EXCEPTION_BEGIN
    medge_chain chain;
    EXCEPTION_TRY
    for (COSEDGE *w : loop_cosedges(first)) {
        SEDGE *s = w->sedge;
        HEDGE *sh = s->hedge;
        // An edge without a curve is a single point, such as the apex of a cone, so there is
        // nothing to search. Its node takes silhouette ends closer than 0.01 * 0.01 = 0.0001.
        if (sh == nullptr || sh->curve == nullptr) {
            if (s->node_start) {
                s->node_start->kind = 2;
                put_the_node_on_silhouettes(s->node_start, 0.01);
            }
            continue;
        }
        chain.first = medges_of_sedge(s);
        MEDGE *m0 = chain.first;
        par_pos uv;
        double g = cosine(curve_at(sh, m0->u_start), NULL_REF, uv);
        if (fabs(g) < tol && s->node_start && s->node_start->kind != 2) {
            s->node_start->kind = 2;
            put_the_node_on_silhouettes(s->node_start, m0->len());
        }
        // These hold the start of the preceding mini-edge. On the first one they equal its own
        // start, so the test for a sign change on the preceding piece cannot succeed there.
        double t_before = m0->u_start, g_before = g;
        for (MEDGE *m = m0; m; m = m->next) {
            double const gp = g;
            par_pos const uv_start = uv;
            double const t_prev = t_before, g_prev = g_before;
            t_before = m->u_start;
            g_before = gp;
            position const p = curve_at(sh, m->u_end);
            g = cosine(p, uv, uv);
            ENODE *ns = m->node_start(), *ne = m->node_end();
            // A node of kind 2 at either end already marks the contact, and a second one beside it
            // would leave a sliver. The cosine was brought forward before this test, so the next
            // mini-edge still starts with the right value.
            if ((ns && ns->kind == 2) || (ne && ne->kind == 2))
                continue;
            // Both ends on the outline: the mini-edge is taken to run along it, and silhouette
            // ends are sought on it instead of a crossing.
            if (fabs(gp) < tol && fabs(g) < tol) {
                put_the_medge_on_silhouettes(m, w);
            } else if (fabs(g) < tol) {
                // the next mini-edge takes the point
            } else if (fabs(gp) < tol && ns == nullptr) {
                // The zero lies close to the mini-edge's start: on this mini-edge or the last.
                double t0 = m->u_start;
                if (gp != 0 && gp * g < 0)
                    t0 = exact_zero(sh, m->u_start, gp, m->u_end, g, uv_start);
                else if (gp != 0 && g_prev * gp < 0)
                    t0 = exact_zero(sh, t_prev, g_prev, m->u_start, gp, uv_start);
                position const p0 = curve_at(sh, t0);
                double const len = m->len();
                if (node_of_silhouette(p0, len) == nullptr) {
                    ENODE *n = new ENODE(p0, 2);
                    sh->part(t0, n);
                    put_the_node_on_silhouettes(n, len);
                }
            } else if (gp * g < 0) {
                double t = 0;
                position q;
                int steps = 0;
                // The coarse search decides whether there is an acceptable crossing at all. Only
                // then is the same bracket refined, and otherwise the edge is left whole.
                if (silhouette_point_on_curve(sh, m->u_start, m->u_end, gp, g, uv_start, t, q, steps)) {
                    t = exact_zero(sh, m->u_start, gp, m->u_end, g, uv_start);
                    q = curve_at(sh, t);
                    ENODE *n = new ENODE(q, 2);
                    put_the_node_on_silhouettes(n, m->len());
                    sh->part(t, n);
                }
            }
        }
        chain.release();
    }
    // Must follow the pass over the loops, as it fills only ends that still have no node. What
    // remains after it is closed silhouettes and ends that have to be found on the loops.
    join_silhouettes_with_common_ends();
    for (HEDGE *h = first_silh; h; h = h->next) {
        ENODE *&ns = end_node(h, 0);
        ENODE *&ne = end_node(h, 1);
        position const ps = end_position(h, 0), pe = end_position(h, 1);
        // join_silhouettes_with_common_ends compares a silhouette only with later ones, so one
        // closing on itself is recognised here. Its ends share one node, which best_link needs to
        // see it as a loop.
        if (ns == nullptr && ne == nullptr && (ps - pe).len_sq() < resabs * resabs) {
            ENODE *n = new ENODE(ps, 2);
            ns = n;
            end_node(h, 1) = n;
        }
        if (end_node(h, 0) == nullptr)
            end_node(h, 0) = node_on_loop(first, ps);
        if (end_node(h, 1) == nullptr)
            end_node(h, 1) = node_on_loop(first, pe);
    }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return 1;
}

int join_silhouettes_with_common_ends() {
    for (HEDGE *a = first_silh; a; a = a->next)
        for (int ea = 0; ea < 2; ++ea) {
            if (end_node(a, ea) != nullptr)
                continue;
            position const q = end_position(a, ea);
            for (HEDGE *b = a->next; b; b = b->next)
                for (int eb = 0; eb < 2; ++eb)
                    if ((end_position(b, eb) - q).len_sq() < resabs * resabs) {
                        if (end_node(a, ea) == nullptr)
                            end_node(a, ea) = new ENODE(q, 2);
                        end_node(b, eb) = end_node(a, ea);
                        // Leaves only the loop over the two ends of b. The search goes on with the
                        // next silhouette, so three or more can meet in one node.
                        break;
                    }
        }
    return 1;
}

// The reach is one hundredth of the given length, so a mini-edge of length 5 finds nodes nearer
// than 0.05. The first hit is returned, not the nearest, and null when there is none.
ENODE *node_of_silhouette(position p, double length) {
    double const r = 0.01 * length;
    for (HEDGE *h = first_silh; h; h = h->next)
        for (int e = 0; e < 2; ++e) {
            ENODE *n = end_node(h, e);
            if (n && (n->position - p).len_sq() < r * r)
                return n;
        }
    return nullptr;
}

int put_the_node_on_silhouettes(ENODE *n, double length) {
    double const r = 0.01 * length;
    for (HEDGE *h = first_silh; h; h = h->next)
        for (int e = 0; e < 2; ++e) {
            position const q = end_position(h, e);
            double const d = (q - n->position).len();
            // The comparison is strict, so a length of zero attaches nothing.
            if (!(d < r))
                continue;
            ENODE *&at = end_node(h, e);
            // An end that already has a node gives it up only to a closer one. The node is then
            // moved exactly onto the silhouette's end, and distances to the remaining silhouettes
            // are measured from that new place.
            if (at == nullptr || (at->position - q).len() > d) {
                at = n;
                n->position = q;
            }
        }
    return 1;
}

// Tries in turn an existing node at p, a sub-edge passing through p, which is parted there, and
// last the nearest end node, however far away it lies.
ENODE *node_on_loop(COSEDGE *first, position p) {
    ENODE *nearest = nullptr;
    double nearest_d = 1e33;
    for (COSEDGE *c : loop_cosedges(first)) {
        SEDGE *s = c->sedge;
        for (ENODE *n : {s->node_start, s->node_end}) {
            if (n == nullptr)
                continue;
            double const d = (n->position - p).len();
            if (d < resabs)
                return n;
            if (d < nearest_d) {
                nearest_d = d;
                nearest = n;
            }
        }
        HEDGE *h = s->hedge;
        if (h == nullptr || h->curve == nullptr)
            continue;
        parameter t(0.0);
        if (h->test_point(p, parameter((s->u_start + s->u_end) / 2), t) && s->u_start < t && t < s->u_end) {
            double const range = s->u_end - s->u_start;
            // Parting this close to an end would leave a tiny piece, so the end node is used. On a
            // range of 0 to 10, t = 0.005 gives the start node and t = 9.995 the end node.
            if (t - s->u_start < 0.001 * range)
                return s->node_start;
            if (s->u_end - t < 0.001 * range)
                return s->node_end;
            ENODE *n = new ENODE(p, 2);
            s->part(t, n);
            return n;
        }
    }
    // Without any end node on the loops the end stays unconnected.
    return nearest;
}

int put_the_medge_on_silhouettes(MEDGE *m, COSEDGE *w) {
    SEDGE *l = w->sedge;
    HEDGE *lh = l->hedge;
    if (lh == nullptr)
        return 1;
    for (HEDGE *h = first_silh; h; h = h->next)
        for (int e = 0; e < 2; ++e) {
            ENODE *&at = end_node(h, e);
            if (at != nullptr)
                continue;
            position const q = end_position(h, e);
            parameter t(0.0);
            // The bounds are sorted because the range tests below need them ascending, whichever
            // way the mini-edge runs.
            double const lo = m->u_start < m->u_end ? m->u_start : m->u_end;
            double const hi = m->u_start < m->u_end ? m->u_end : m->u_start;
            if (!lh->test_point(q, parameter((lo + hi) / 2), t) || !(lo >= l->u_start + resabs))
                continue;
            // The window is shifted down by resabs at both ends, so a point on the joint of two
            // mini-edges falls to one of them. With ranges 2 to 3 and 3 to 4, t = 3 fails the
            // first test and passes the second.
            if (!(lo - resabs < t && t < hi - resabs))
                continue;
            // A node of this call only: never one left from an earlier silhouette end.
            ENODE *n = nullptr;
            for (SEDGE *s = lh->sedge; s; s = s->next_of_hedge)
                if (s->node_start && (s->node_start->position - q).len() < resabs) {
                    n = s->node_start;
                    break;
                }
            if (n == nullptr) {
                n = new ENODE(q, 2);
                lh->part(t, n);
            }
            at = n;
            break;
        }
    return 1;
}

int set_the_connections(COSEDGE *first) {
    // Makes a larger turn mean the same side of the boundary on every face. Each reversal flips
    // the sign, so a reversed face with left-handed parameters ends up with its original sign.
    double sigma = face->sense;
    if (face->face && face->face->sense() == 1)
        sigma = -sigma;
    if (face->surface && face->surface->left_handed_uv())
        sigma = -sigma;
    bool failed = false;
    int index = 0;
    for (COSEDGE *x = first; x && !failed; x = x->next) {
        if (x->sloop || !silhouette_cosedge(x))
            continue;
        bool no_node = false;
        // This pass writes only the silhouette's own links. The neighbours stay untouched until
        // every silhouette is known to connect, so a failure leaves the links of the loop edges as
        // they were.
        x->prev_in_loop = best_link(first, x, 0, sigma, no_node);
        if (!no_node)
            x->next_in_loop = best_link(first, x, 1, sigma, no_node);
        if (no_node)
            failed = true;
        if (level(30)) {
            obri_fprintf(debug_file_ptr, "\n Silhouette %d  %s ", index++, x->sense > 0 ? "forward" : "reversed");
            if (x->prev_in_loop)
                obri_fprintf(debug_file_ptr, "Connected at the node %d to the edge %d \n",
                             x->sense > 0 ? x->sedge->node_start->number : x->sedge->node_end->number,
                             x->prev_in_loop->sedge->hedge->number);
            else
                obri_fprintf(debug_file_ptr, "First end not connected \n");
        }
    }
    for (COSEDGE *x = first; x && !failed; x = x->next)
        if (!x->sloop && silhouette_cosedge(x) && (x->prev_in_loop == nullptr || x->next_in_loop == nullptr))
            failed = true;
    if (!failed) {
        for (COSEDGE *x = first; x; x = x->next)
            if (silhouette_cosedge(x)) {
                // The neighbours are now made to point back, which cuts the old loop open at the
                // node and leads it along the silhouette.
                if (x->prev_in_loop)
                    x->prev_in_loop->next_in_loop = x;
                if (x->next_in_loop)
                    x->next_in_loop->prev_in_loop = x;
            }
        return 1;
    }
    // One end without a partner is enough to refuse all silhouettes of the face. The return value
    // is still 1, so the state is what tells the outcome.
    face->state = 4;
    for (COSEDGE *x = first; x; x = x->next)
        if (silhouette_cosedge(x)) {
            x->next_in_loop = nullptr;
            x->prev_in_loop = nullptr;
        }
    lose_silhouette_edges();
    if (level(30)) {
        obri_fprintf(debug_file_ptr, "\n Error: The face %d cannot be divided by the given silhouettes \n",
                     face->number);
        obri_fprintf(debug_file_ptr, "ERROR:BAD_HFACE in pt_model\n");
        obri_fprintf(debug_file_ptr, "Some edges may be incorrectly displaced\n");
    }
    return 1;
}

int set_the_type_of_nodes() {
    for (HEDGE *h = first_silh; h; h = h->next)
        for (int e = 0; e < 2; ++e) {
            ENODE *n = end_node(h, e);
            // Kind 3 marks a node shared by several silhouettes, kind 2 one used by a single
            // silhouette. Since only later silhouettes are compared, a node already found shared
            // must be skipped, or its last user would set it back to 2.
            if (n == nullptr || n->kind == 3)
                continue;
            n->kind = 2;
            for (HEDGE *o = h->next; o; o = o->next)
                if (end_node(o, 0) == n || end_node(o, 1) == n)
                    n->kind = 3;
        }
    return 1;
}
