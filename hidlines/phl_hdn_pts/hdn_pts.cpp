#include "hidlines/phl_hdn_pts/hdn_pts.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_hook.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_pts/hdn_state.h"
#include "hidlines/phl_region/regions.h"
#include "hidlines/phl_viewplan/view_plan.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace phl_hdn {

state &current() {
    static state s;
    return s;
}

bool level(unsigned n) { return phl_hdn_pts_module_header.level >= n; }

}  // namespace phl_hdn

using phl_hdn::current;
using phl_hdn::level;

namespace {

// Set by a test of a point that found it exactly behind a sub-face's outline.
constinit bool grazed = false;

// By node number: whether the node's count grazed an outline.
std::vector<char> &grazing_nodes() {
    static std::vector<char> marks;
    return marks;
}

constexpr double view_tol = 0.01;
constexpr double two_pi = 6.2831853071796;
constexpr double half_pi = 1.5707963267949;

typedef int (*hook_fn)();
constinit hook_fn last_hook = nullptr;
// The parameters of the last point tested: the guess for the next.
par_pos guess;
constinit bool have_guess = false;

bool has_curve(SEDGE const *s) { return s && s->hedge && s->hedge->curve; }

bool loop_has_curve(LOOP_OF_MEDGES const *l) { return l->medges && has_curve(l->medges->sedge); }

double cross(par_vec const &a, par_vec const &b) { return a.u * b.v - a.v * b.u; }
double dot(par_vec const &a, par_vec const &b) { return a.u * b.u + a.v * b.v; }

bool contains(par_box const &b, par_pos const &p) {
    return p.u >= b.low().u && p.u <= b.high().u && p.v >= b.low().v && p.v <= b.high().v;
}

// Rounding in a projection: far below any length that shows, far above the rounding itself.
double tie_at(double size, par_pos const &q) { return 1e-9 * (1.0 + size + fabs(q.u) + fabs(q.v)); }

// A sub-face's box and depth range grown by that rounding: a point exactly behind a corner of
// its boundary reaches the test whatever the last bit of the box.
par_box grown(par_box const &b) {
    par_vec const d = b.high() - b.low();
    double const e = tie_at(sqrt(d.u * d.u + d.v * d.v), b.high()) + tie_at(0.0, b.low());
    return par_box(par_pos(b.low().u - e, b.low().v - e), par_pos(b.high().u + e, b.high().v + e));
}

bool in_reach(SFACE const *F, par_box const &box, par_pos const &xy, double z) {
    return contains(box, xy) && F->z_int.end_pt() + tie_at(0.0, par_pos(z, 0.0)) >= z;
}

par_pos param_with_guess(HFACE const *h, position const &p) {
    par_pos const uv = have_guess ? h->param(p, guess) : h->param(p, NULL_REF);
    guess = uv;
    have_guess = true;
    return uv;
}

int surface_type() {
    surface const *s = current().surf;
    return s ? s->type() : 0;
}

void remake_loops() {
    phl_hdn::state &s = current();
    delete_medges_of_sface(s.loops);
    s.loops = create_medges_of_sface(s.sface);
}

bool stopped(hook_fn hook) { return hook && hook() != 0; }

// The sub-faces that can hide a part, in list order, with their grown boxes, and a grid over
// the union of those boxes: each cell lists, in list order, the sub-faces whose box meets it.
struct sface_grid {
    std::vector<SFACE *> faces;
    std::vector<par_box> boxes;
    std::vector<int> everywhere;  // boxes without finite bounds: tried for every point
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0, du = 1, dv = 1;
    int nu = 1, nv = 1;
    std::vector<std::vector<int>> cells;
    std::vector<unsigned> seen;  // per sub-face, the query that last took it
    unsigned query = 0;

    int column(double u) const { return phl_grid_index(u - u0, du, nu); }
    int row(double v) const { return phl_grid_index(v - v0, dv, nv); }
};

constinit bool grid_allowed = false;
constinit sface_grid *grid = nullptr;

bool eligible(SFACE const *F) { return F->sloop && F->sense != 0 && F->hface && F->hface->state != 1; }

bool finite_box(par_box const &b) {
    return std::isfinite(b.low().u) && std::isfinite(b.low().v) && std::isfinite(b.high().u) &&
           std::isfinite(b.high().v) && b.low().u <= b.high().u && b.low().v <= b.high().v;
}

sface_grid *make_grid() {
    sface_grid *g = new sface_grid;
    bool any = false;
    double &u1 = g->u1, &v1 = g->v1;
    for (SFACE *F = first_sface_of_list(); F; F = F->next) {
        if (!eligible(F))
            continue;
        par_box const b = grown(F->xy_box);
        g->faces.push_back(F);
        g->boxes.push_back(b);
        if (!finite_box(b))
            continue;
        if (!any) {
            g->u0 = b.low().u;
            g->v0 = b.low().v;
            u1 = b.high().u;
            v1 = b.high().v;
            any = true;
        }
        g->u0 = fmin(g->u0, b.low().u);
        g->v0 = fmin(g->v0, b.low().v);
        u1 = fmax(u1, b.high().u);
        v1 = fmax(v1, b.high().v);
    }
    size_t const n = g->faces.size();
    int const side = (int)fmin(256.0, fmax(1.0, ceil(sqrt((double)n))));
    if (any && u1 - g->u0 > 0 && v1 - g->v0 > 0) {
        g->nu = g->nv = side;
        g->du = (u1 - g->u0) / side;
        g->dv = (v1 - g->v0) / side;
    }
    g->cells.resize((size_t)g->nu * g->nv);
    g->seen.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        par_box const &b = g->boxes[i];
        if (!finite_box(b)) {
            g->everywhere.push_back((int)i);
            continue;
        }
        int const c0 = g->column(b.low().u), c1 = g->column(b.high().u);
        int const r0 = g->row(b.low().v), r1 = g->row(b.high().v);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                g->cells[(size_t)r * g->nu + c].push_back((int)i);
    }
    return g;
}

}  // namespace

sface_grid_in_use::sface_grid_in_use() { grid_allowed = true; }

sface_grid_in_use::~sface_grid_in_use() {
    delete grid;
    grid = nullptr;
    grid_allowed = false;
}

void set_current_sface(SFACE *sface) {
    phl_hdn::state &s = current();
    if (s.loops)
        delete_mini_entities();
    s.sface = sface;
    s.hface = sface ? sface->hface : nullptr;
    s.surf = s.hface ? s.hface->surface : nullptr;
    s.extent = -1;
    have_guess = false;
}

SFACE *current_sface() { return current().sface; }

void set_point_flags(int on_hface, int on_sface, int silhouette_point, int turning_point) {
    phl_hdn::state &s = current();
    s.on_hface = on_hface;
    s.on_sface = on_sface;
    s.silhouette_point = silhouette_point;
    s.turning_point = turning_point;
    s.coincident = 0;
}

int coincident_flag() { return current().coincident; }
int current_orientation() { return current().orientation; }

int delete_mini_entities() {
    phl_hdn::state &s = current();
    if (s.loops)
        delete_medges_of_sface(s.loops);
    s.loops = nullptr;
    return 1;
}

int get_surface_datas() {
    phl_hdn::state &s = current();
    s.orientation = orientation_of_surface(s.sface);
    if (s.loops)
        delete_medges_of_sface(s.loops);
    s.loops = s.sface ? create_medges_of_sface(s.sface) : nullptr;
    s.nu = s.nv = 0;
    s.torus_as_spline = 0;
    switch (surface_type()) {
    case 2:
        get_cone_datas(*static_cast<cone const *>(s.surf));
        break;
    case 4:
        get_torus_datas(*static_cast<torus const *>(s.surf));
        break;
    case 10:
        get_spline_datas();
        break;
    default:
        break;
    }
    return 1;
}

double intersection_medge_horizontal(MEDGE *m, double y) {
    curve const *c = m->sedge->hedge->curve;
    double ua = m->u_start, ub = m->u_end;
    double ya = m->xy_start.v, yb = m->xy_end.v;
    double x = m->xy_start.u;
    double previous = 1e33;
    int const approx = get_phl_evaluation_flag();
    int i = 0;
    for (; i < 20; ++i) {
        double const dy = yb - ya;
        double const u = fabs(dy) > 0 ? ua + (ub - ua) * (y - ya) / dy : 0.5 * (ua + ub);
        par_pos const q = par_pos_on_projection_plane(c->eval_position(u, 0, approx));
        x = q.u;
        double const err = fabs(y - q.v);
        if (err < 0.001)
            break;
        if (err > previous) {
            if (level(40))
                obri_fprintf(debug_file_ptr, " Intersection medge-horizontal not found: %f \n", err);
            break;
        }
        previous = err;
        // The new point takes the place of the end on its side of the line.
        if ((q.v < y) == (ya < y)) {
            ua = u;
            ya = q.v;
        } else {
            ub = u;
            yb = q.v;
        }
    }
    if (i == 20 && level(40))
        obri_fprintf(debug_file_ptr, "Intersection medge-horizontal not reached: %f \n", previous);
    return x;
}

int merge_two_nodes(ENODE *a, ENODE *b) {
    if (level(30))
        obri_fprintf(debug_file_ptr, " The node %d lies on the node %d \n", a->number, b->number);
    if (a == b)
        return 0;
    // Only the ends still at a move (a node found on several sub-faces is merged once each),
    // and a keeps no sub-edges: each end moves once, and b lists each sub-edge once.
    for (SEDGE_TO_NODE *e = a->sedges; e; e = e->next) {
        SEDGE *s = e->sedge;
        if (!s)
            continue;
        e->sedge = nullptr;
        bool moved = false;
        if (s->node_start == a) {
            s->node_start = b;
            moved = true;
        }
        if (s->node_end == a) {
            s->node_end = b;
            moved = true;
        }
        bool listed = false;
        for (SEDGE_TO_NODE *x = b->sedges; x && !listed; x = x->next)
            listed = x->sedge == s;
        if (moved && !listed)
            new SEDGE_TO_NODE(b, s);
    }
    return 1;
}

int put_node_on_sedge(ENODE *node, SEDGE *S, double u) {
    if (level(40))
        obri_fprintf(debug_file_ptr, " The node %d lies on the sub-edge %d-%d \n", node->number,
                     S->node_start ? S->node_start->number : -1, S->node_end ? S->node_end->number : -1);
    S->part(u, node);
    SEDGE *S2 = S->next_of_hedge;
    if (!S2)
        return 1;
    if (number_of_regions() > 0) {
        S->set_view_limits();
        S2->set_view_limits();
        put_node_in_region(node);
        put_sedge_in_regions(S2);
    }
    if (S2->node_end)
        for (SEDGE_TO_NODE *e = S2->node_end->sedges; e; e = e->next)
            if (e->sedge == S) {
                e->sedge = S2;
                break;
            }
    new SEDGE_TO_NODE(node, S);
    new SEDGE_TO_NODE(node, S2);
    return 1;
}

int coincidence_of_node_and_sedge(ENODE *node, SEDGE *S) {
    if (!has_curve(S))
        return 0;
    parameter u = S->u_mid();
    if (!S->hedge->test_point(node->position, u, u))
        return 0;
    if (!S->param_inside(u))
        return 0;
    if (u < S->u_start + resabs) {
        merge_two_nodes(node, S->node_start);
    } else if (u > S->u_end - resabs) {
        merge_two_nodes(node, S->node_end);
    } else {
        put_node_on_sedge(node, S, u);
        if (current().sface)
            remake_loops();
    }
    return 1;
}

namespace {

// The tie at q by the chord s-t: no more than `tie`, and no more than the rounding on the scale
// of q and of the chord's ends as they weigh at q. A face seen from close to its plane reaches
// far across the picture; its size says nothing of the rounding where its far end weighs
// nothing (a plate's side face seen from just before its end, a point just inside its picture).
double tie_by_chord(double tie, par_pos const &q, par_pos const &s, par_pos const &t) {
    par_vec const d = t - s;
    double const len2 = dot(d, d);
    double const f = len2 > 0 ? fmin(1.0, fmax(0.0, dot(q - s, d) / len2)) : 0.0;
    double const scale = (1 - f) * (fabs(s.u) + fabs(s.v)) + f * (fabs(t.u) + fabs(t.v));
    return fmin(tie, 1e-9 * (1.0 + scale + fabs(q.u) + fabs(q.v)));
}

// Within `tie` of the chord of a mini-edge: on the boundary as far as the view frame can tell.
bool on_the_chord(par_pos const &q, par_pos const &s, par_pos const &t, double tie) {
    par_vec const d = t - s, r = q - s;
    double const len2 = dot(d, d);
    double const f = len2 > 0 ? dot(r, d) / len2 : 0.0;
    if (f < 0 || f > 1)
        return dot(r, r) < tie * tie || dot(q - t, q - t) < tie * tie;
    double const h = cross(d, r);
    return h * h < tie * tie * len2;
}

// The crossings of the horizontal ray from q towards increasing x with the chords s-t, each
// counted once: an end on the ray's height belongs to the chord that rises above it.
int crossing_of_chord(par_pos const &q, par_pos const &s, par_pos const &t) {
    if ((s.v <= q.v) == (t.v <= q.v))
        return 0;
    double const x = s.u + (t.u - s.u) * (q.v - s.v) / (t.v - s.v);
    return q.u < x ? (t.v > s.v ? 1 : -1) : 0;
}

// Where the horizontal line through q meets the mini-edge (its ends on either side): on the
// chord, or on the arc when the two lie on either side of q.
double crossing_x(MEDGE *m, par_pos const &q) {
    par_pos const s = m->xy_start, t = m->xy_end;
    double const x = s.u + (t.u - s.u) * (q.v - s.v) / (t.v - s.v);
    par_pos c;
    double rho = 0;
    if (parameters_of_circle(m, c, rho)) {
        double const D = rho * rho - (q.v - c.v) * (q.v - c.v);
        if (D > 0) {
            double const xa = x > c.u ? c.u + sqrt(D) : c.u - sqrt(D);
            if ((q.u - x) * (q.u - xa) < 0)
                return intersection_medge_horizontal(m, q.v);
        }
    }
    return x;
}

bool curved_medge(MEDGE const *m) {
    curve const *c = m->sedge->hedge->curve;
    return c && c->type() != 1;
}

// A curved mini-edge in the view frame or the turned one: its curve cut where its height has
// a turning point, and each piece's crossings of a height found by halving its parameter range
// (exact to rounding, where the chord's or the arc's crossing is only near it). The ends are
// the mini-edge's own, as its straight neighbours have them.
class projected_arc {
public:
    projected_arc(MEDGE const *m, bool turned) : m_(m), turned_(turned) {
        int const n = samples;
        double const a = m->u_start, b = m->u_end;
        double t[samples + 1];
        par_pos p[samples + 1];
        for (int i = 0; i <= n; ++i) {
            t[i] = i == n ? b : a + (b - a) * i / n;
            p[i] = i == 0 ? end(0) : i == n ? end(1) : at(t[i]);
        }
        add(t[0], p[0]);
        for (int i = 1; i < n; ++i) {
            double const before = p[i].v - p[i - 1].v, after = p[i + 1].v - p[i].v;
            if (before * after < 0)
                add_turn(t[i - 1], t[i + 1], after < 0);
        }
        add(t[n], p[n]);
    }

    // Calls f(x, rising) for each crossing with the height y (ends counted as chords count them).
    template <class F> void crossings(double y, F f) const {
        for (int k = 0; k + 1 < count_; ++k) {
            par_pos const &s = p_[k], &e = p_[k + 1];
            if ((s.v <= y) == (e.v <= y))
                continue;
            double lo = t_[k], hi = t_[k + 1];
            par_pos x = s;
            for (int i = 0; i < 64; ++i) {
                double const mid = 0.5 * (lo + hi);
                if (mid == lo || mid == hi)
                    break;
                x = at(mid);
                if ((x.v <= y) == (s.v <= y))
                    lo = mid;
                else
                    hi = mid;
            }
            f(x.u, e.v > s.v);
        }
    }

    // Within tie of q: at a crossing of q's height or at a turning point.
    bool near(par_pos const &q, double tie) const {
        bool found = false;
        for (int k = 1; k + 1 < count_; ++k)
            found = found || dot(p_[k] - q, p_[k] - q) < tie * tie;
        crossings(q.v, [&](double x, bool) { found = found || fabs(x - q.u) < tie; });
        return found;
    }

private:
    static constexpr int samples = 16;
    static constexpr int most = samples + 2;

    par_pos at(double t) const {
        position const P = m_->sedge->hedge->curve->eval_position(t, 0, get_phl_evaluation_flag());
        return turned_ ? tie_par_pos(P) : par_pos_on_projection_plane(P);
    }
    par_pos end(int which) const {
        if (turned_)
            return tie_par_pos(m_, which);
        return which ? m_->xy_end : m_->xy_start;
    }
    void add(double t, par_pos const &p) {
        if (count_ < most) {
            t_[count_] = t;
            p_[count_] = p;
            ++count_;
        }
    }
    // The highest (or lowest) point between a and b, by golden sections.
    void add_turn(double a, double b, bool highest) {
        double const g = 0.6180339887498949;
        auto height = [&](double t) { return highest ? at(t).v : -at(t).v; };
        double x1 = b - g * (b - a), x2 = a + g * (b - a), f1 = height(x1), f2 = height(x2);
        for (int i = 0; i < 80 && x1 != x2; ++i) {
            if (f1 >= f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                f1 = height(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                f2 = height(x2);
            }
        }
        double const t = f1 >= f2 ? x1 : x2;
        if (count_ > 0 && (t - t_[count_ - 1]) * (m_->u_end - m_->u_start) > 0)
            add(t, at(t));
    }

    MEDGE const *m_;
    bool turned_;
    double t_[most] = {};
    par_pos p_[most];
    int count_ = 0;
};

// The crossings, in the turned frame, of the horizontal ray from qt with the mini-edges of the
// sub-face's loops: chords for straight mini-edges, the curves themselves for curved ones.
int turned_crossings(LOOP_OF_MEDGES *loops, par_pos const &qt) {
    int w = 0;
    for (LOOP_OF_MEDGES *l = loops; l; l = l->next) {
        if (!loop_has_curve(l))
            continue;
        MEDGE *first = l->medges, *m = first;
        do {
            if (!curved_medge(m)) {
                w += crossing_of_chord(qt, tie_par_pos(m, 0), tie_par_pos(m, 1));
            } else {
                projected_arc(m, true).crossings(qt.v, [&](double x, bool rising) {
                    if (qt.u < x)
                        w += rising ? 1 : -1;
                });
            }
            m = m->next;
        } while (m && m != first);
    }
    return w;
}

// Whether the sub-edge of a mini-edge of F lies on the outline that F and its neighbours make:
// no sub-face across it faces the eye as F does (or none is there). A line of sight exactly
// behind such a sub-edge only grazes the body there; behind one inside the outline it runs
// into one of the two sub-faces.
bool on_the_outline(MEDGE const *m, SFACE const *F) {
    COSEDGE const *first = m->sedge->cosedge, *c = first;
    if (c == nullptr)
        return true;
    do {
        SFACE const *G = c->sloop ? c->sloop->sface : nullptr;
        if (G && G != F && G->sense == F->sense)
            return false;
        c = c->partner;
    } while (c && c != first);
    return true;
}

bool begins_at(COSEDGE const *c, ENODE const *v) { return (c->sense > 0 ? c->sedge->node_start : c->sedge->node_end) == v; }
bool ends_at(COSEDGE const *c, ENODE const *v) { return (c->sense > 0 ? c->sedge->node_end : c->sedge->node_start) == v; }

// The direction in which a co-sub-edge's sub-edge leaves the node at its start or end in loop order.
vector leaving(COSEDGE const *c, bool at_start) {
    SEDGE const *s = c->sedge;
    bool const at_curve_start = (c->sense > 0) == at_start;
    unit_vector const t = s->hedge->tangent(at_curve_start ? s->u_start : s->u_end);
    return at_curve_start ? vector(t) : -vector(t);
}

// A sub-face's corner at a node, in its face's tangent plane there: the normal, the directions
// of the two sub-edges leaving the node, the directions across them into the face, and whether
// the sub-face faces the eye.
struct corner {
    SFACE const *sface;
    vector n, a, b, na, nb;
    bool front;
};

// The corners of the sub-faces around v, found from the sub-edge s through the co-sub-edges of
// each sub-edge at v; false unless every sub-edge met there has geometry and two co-sub-edges
// of loops of sub-faces (one surface around the node).
bool corners_at(ENODE *v, SEDGE *s, std::vector<corner> &out) {
    std::vector<SEDGE *> edges{s};
    std::vector<COSEDGE *> taken;
    for (size_t i = 0; i < edges.size(); ++i) {
        if (edges.size() > 64 || !has_curve(edges[i]))
            return false;
        COSEDGE *const first = edges[i]->cosedge;
        COSEDGE *c = first;
        int ring = 0;
        do {
            if (!c || ++ring > 2 || !c->sloop || !c->sloop->sface || !c->sloop->sface->hface)
                return false;
            for (COSEDGE *K : {begins_at(c, v) ? c : nullptr, ends_at(c, v) ? c->next_in_loop : nullptr}) {
                if (!K || std::find(taken.begin(), taken.end(), K) != taken.end())
                    continue;
                COSEDGE *const P = K->prev_in_loop;
                if (!begins_at(K, v) || !P || !ends_at(P, v) || !has_curve(K->sedge) || !has_curve(P->sedge))
                    return false;
                taken.push_back(K);
                SFACE const *G = K->sloop->sface;
                HFACE *const H = G->hface;
                out.push_back({G, H->normal(v->position, NULL_REF), leaving(K, true), leaving(P, false),
                               direction_inside_the_face(H, K, v->position, nullptr),
                               direction_inside_the_face(H, P, v->position, nullptr), G->sense > 0});
                for (SEDGE *x : {K->sedge, P->sedge})
                    if (std::find(edges.begin(), edges.end(), x) == edges.end())
                        edges.push_back(x);
            }
            c = c->partner;
        } while (c != first);
        if (ring != 2)
            return false;
    }
    return !out.empty();
}

// Where the line of sight through w (a small step from the node across the line of sight, the
// node at the origin) meets the corner's tangent plane: inside its sector 1, outside 0, on a
// side -1.
int crossed(corner const &c, vector const &w, unit_vector const &e) {
    vector const y = w - ((w % c.n) / (e % c.n)) * e;
    double const ya = y % c.na, yb = y % c.nb, len = y.len();
    if (fabs(ya) < 1e-9 * len || fabs(yb) < 1e-9 * len)
        return -1;
    bool const convex = c.b % c.na > 0;
    return (convex ? ya > 0 && yb > 0 : ya > 0 || yb > 0) ? 1 : 0;
}

enum node_tie { not_decided, turned_decides, hides, does_not_hide };

// A point exactly behind the node v, a corner of the sub-face F turned to the eye. The line of
// sight through v runs inside the body just behind v and outside just before it exactly when a
// line of sight moved a little off v, across it, leaves the faces' tangent sectors at v once
// more than it enters them (leaving through those turned to the eye, entering through the
// others), whichever way it is moved. Only then does one of the sub-faces around v hide the
// point: where no face turned away meets at v, the one the turned frame finds; else the one
// crossed by a moved line of sight that crosses none turned away. Not decided where a face is
// seen edge-on at v or v is not inside one surface.
node_tie behind_the_node(SFACE const *F, ENODE *v, SEDGE *s) {
    std::vector<corner> corners;
    if (!corners_at(v, s, corners))
        return not_decided;
    unit_vector const e = direction_to_the_eye(v->position);
    bool away = false;
    for (corner const &c : corners) {
        if (fabs(e % c.n) < 1e-6)
            return not_decided;
        away = away || !c.front;
    }
    vector const w0 = e * vector(0.5473, -0.3191, 0.7742);
    if (w0.len() < 0.1)
        return not_decided;
    vector const w1 = e * w0;
    bool leaves = false, known = false;
    for (int k = 0; k < 12; ++k) {
        double const angle = 0.4 + 0.5236 * k;
        vector const w = cos(angle) * w0 + sin(angle) * w1;
        int net = 0, by_away = 0, by_F = 0;
        bool clean = true;
        for (corner const &c : corners) {
            int const in = crossed(c, w, e);
            if (in < 0) {
                clean = false;
                break;
            }
            net += in * (c.front ? 1 : -1);
            by_away += in * !c.front;
            by_F += in * (c.sface == F);
        }
        if (!clean)
            continue;
        if (!known) {
            known = true;
            leaves = net == 1;
            if (!leaves)
                return does_not_hide;
            if (!away)
                return turned_decides;
        }
        if (by_away == 0)
            return by_F ? hides : does_not_hide;
    }
    return known ? turned_decides : not_decided;
}

// The node at an end of the mini-edge that q lies at (within tie), else null.
ENODE *node_at_end(MEDGE const *m, par_pos const &q, double tie) {
    if (dot(q - m->xy_start, q - m->xy_start) < tie * tie)
        return m->node_start();
    if (dot(q - m->xy_end, q - m->xy_end) < tie * tie)
        return m->node_end();
    return nullptr;
}

enum tie_kind { no_tie, inner_tie, outline_tie, hidden_behind_node, seen_behind_node };

// Whether q lies within `tie` of a mini-edge of F's loops in the view frame (of a chord, or of
// a curved mini-edge itself, looked at closely only where q is near), and whether one such
// mini-edge lies on the outline. Exactly behind a node of a sub-face turned to the eye, where
// edges of the outline may end without the line of sight grazing the body, the faces around the
// node decide, where they can (`behind_the_node`).
// With by_rounding false the tie is taken as given, not bounded by the rounding at q.
tie_kind tie_in_view(SFACE const *F, LOOP_OF_MEDGES *loops, par_pos const &q, double tie, double near,
                     bool by_rounding = true) {
    tie_kind kind = no_tie;
    for (LOOP_OF_MEDGES *l = loops; l; l = l->next) {
        if (!loop_has_curve(l))
            continue;
        MEDGE *first = l->medges, *m = first;
        do {
            par_pos const s = m->xy_start, t = m->xy_end;
            // Without the rounding's bound only straight mini-edges are asked: the chord of
            // a curved one lies off its arc by more than so small a tie.
            if (!by_rounding && curved_medge(m)) {
                m = m->next;
                continue;
            }
            double const tie_m = by_rounding ? tie_by_chord(tie, q, s, t) : tie;
            bool tied = on_the_chord(q, s, t, tie_m);
            // Near the chord's box, where the arc may lie.
            bool const close = q.u > fmin(s.u, t.u) - near && q.u < fmax(s.u, t.u) + near &&
                               q.v > fmin(s.v, t.v) - near && q.v < fmax(s.v, t.v) + near;
            if (!tied && curved_medge(m) && close)
                tied = projected_arc(m, false).near(q, tie_m);
            if (tied) {
                ENODE *const v = F->sense > 0 ? node_at_end(m, q, tie_m) : nullptr;
                node_tie const at = v ? behind_the_node(F, v, m->sedge) : not_decided;
                if (at == hides)
                    return hidden_behind_node;
                if (at == does_not_hide)
                    return seen_behind_node;
                if (at == not_decided && on_the_outline(m, F))
                    return outline_tie;
                kind = inner_tie;
            }
            m = m->next;
        } while (m && m != first);
    }
    return kind;
}

// The work in a local trap: 1, or 0 where the work stops (it answers 0) or an error comes (the
// mini-entities are lost and the error is kept for the computation's answer). A pending
// interrupt raises after a success.
template <class F>
int trapped(F work) {
    int result = 1;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    result = work();
    EXCEPTION_CATCH(false)
    delete_mini_entities();
    result = 0;
    phl_stage_error(error_no);
    EXCEPTION_END_NO_RESIGNAL
    if (result && error_no == 0 && obri_interrupted())
        sys_error(error_no);
    }
    return result;
}

}  // namespace

namespace {

// The size of the current sub-face's picture about p: its face's size in space at p's scale,
// when that is the smaller. From an eye whose plane almost touches a large face the face's
// picture runs out to 1e13, while about a point far from the eye plane it has its size in space
// at that point's scale; a tie of 1e-9 of the whole would swallow small parts behind it.
double picture_size_about(double size, position const &p) {
    phl_hdn::state &st = current();
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    if (!perspective || !st.hface || !st.hface->face)
        return size;
    if (st.extent < 0) {
        BODY *b = Phl_Utils::BodyOfEntity(st.hface->face);
        box const fb = get_face_box(st.hface->face, b && b->transform() ? &b->transform()->transform() : nullptr);
        double const d = (fb.high() - fb.low()).len();
        st.extent = std::isfinite(d) && fb.low().x() <= fb.high().x() ? d : 1e300;
    }
    double depth = 0;
    par_pos_on_projection_plane(p, depth);
    double const den = eye_distance() - depth;
    if (!(den > resabs))
        return size;
    return fmin(size, st.extent * eye_distance() / den);
}

}  // namespace

namespace {

// How far resabs across the line of sight at p reaches in the picture.
double resabs_in_picture(position const &p) {
    vector const across = normalise(direction_to_the_eye(p).make_ortho());
    par_vec const d = par_pos_on_projection_plane(p + resabs * across) - par_pos_on_projection_plane(p);
    return sqrt(dot(d, d));
}

}  // namespace

int projected_inside_ordinary_sface(position p, ENODE *node) {
    phl_hdn::state &st = current();
    par_pos const q = par_pos_on_projection_plane(p);
    par_vec const diag = st.sface->xy_box.high() - st.sface->xy_box.low();
    double const size = sqrt(dot(diag, diag));
    double const near = view_tol * size;
    double const tie = tie_at(picture_size_about(size, p), q);
    bool tied = false;
    int w = 0;
    for (LOOP_OF_MEDGES *l = st.loops; l; l = l->next) {
        if (!loop_has_curve(l))
            continue;
        MEDGE *first = l->medges, *m = first;
        do {
            par_pos const s = m->xy_start, t = m->xy_end;
            double const dy = t.v - s.v;
            double const tie_m = tie_by_chord(tie, q, s, t);
            tied = tied || on_the_chord(q, s, t, tie_m);
            // An end on the ray's height counts for one of its two mini-edges only.
            if (fabs(dy) >= resabs && (s.v <= q.v) != (t.v <= q.v)) {
                double const x = crossing_x(m, q);
                if (fabs(q.u - x) < near) {
                    if (node) {
                        if (coincidence_of_node_and_sedge(node, m->sedge) == 1)
                            return 0;
                    } else {
                        parameter actual;
                        if (m->sedge->hedge->test_point(p, m->u_start, actual))
                            return 0;
                    }
                }
                tied = tied || fabs(q.u - x) < tie_m;
                if (q.u < x)
                    w += dy > 0 ? 1 : -1;
            }
            m = m->next;
        } while (m && m != first);
    }
    // A curved mini-edge's crossing above is the chord's or the arc's, near the curve only:
    // whether the point lies on the curve itself is asked of the curve.
    tie_kind const kind = tie_in_view(st.sface, st.loops, q, tie, near);
    if (!tied && kind == no_tie) {
        // A node's line of sight passing within resabs of the outline grazes it as far as the
        // model can tell (a face seen nearly edge-on, as where blocks touch and the eye lies a
        // little off their contact plane): the count stands, but the lines leaving the node are
        // tested at their middles.
        if (node) {
            double const loose = resabs_in_picture(p);
            if (loose > tie && tie_in_view(st.sface, st.loops, q, loose, near, false) == outline_tie)
                grazed = true;
        }
        return w != 0 ? 1 : 0;
    }

    // The point projects onto the boundary without lying on it: it lies behind or before an
    // edge, a corner or an arc (a grid seen along a diagonal, a circle behind another). On the
    // outline the line of sight only grazes: not inside. Behind a node the faces around it may
    // have decided. Elsewhere decide in the turned frame, straight and curved mini-edges alike,
    // so that one of the sub-faces that meet there counts it.
    if (kind == outline_tie)
        grazed = true;
    if (kind == outline_tie || kind == seen_behind_node)
        return 0;
    if (kind == hidden_behind_node)
        return 1;
    return turned_crossings(st.loops, tie_par_pos(p)) != 0 ? 1 : 0;
}

int projected_inside_special_sface(position p, ENODE *node, SEDGE *S) {
    phl_hdn::state &st = current();
    if (st.silhouette_point && !node) {
        if (level(30))
            obri_fprintf(debug_file_ptr, "point_of_silhouette && !node in projected_inside_special_sface at sedge %d\n",
                         S && S->node_start ? S->node_start->number : -1);
        return 0;
    }
    par_pos const q = par_pos_on_projection_plane(p);
    // A point off this sub-face's boundary that projects onto it (exactly behind or before an
    // edge or an arc of it) makes one angle of the sum ±π by rounding alone: as for the
    // crossing count, not inside on the outline, behind a node as the faces around it decide,
    // else decided by the crossings of the turned frame.
    if (!node) {
        bool own = false;
        for (LOOP_OF_MEDGES *l = st.loops; l && !own; l = l->next) {
            MEDGE *first = l->medges, *m = first;
            if (!first)
                continue;
            do {
                own = own || m->sedge == S;
                m = m->next;
            } while (m && m != first && !own);
        }
        par_vec const diag = st.sface->xy_box.high() - st.sface->xy_box.low();
        double const size = sqrt(dot(diag, diag));
        tie_kind const kind =
            own ? no_tie : tie_in_view(st.sface, st.loops, q, tie_at(picture_size_about(size, p), q), view_tol * size);
        if (kind == outline_tie)
            grazed = true;
        if (kind == outline_tie || kind == seen_behind_node)
            return 0;
        if (kind == hidden_behind_node)
            return 1;
        if (kind == inner_tie) {
            int const w = turned_crossings(st.loops, tie_par_pos(p));
            return w < 0 ? -w : w;
        }
    }
    double const r2 = resabs * resabs;
    double sum = 0;
    for (LOOP_OF_MEDGES *l = st.loops; l; l = l->next) {
        if (!loop_has_curve(l))
            continue;
        MEDGE *first = l->medges, *m = first;
        do {
            MEDGE *next = m->next ? m->next : m;
            if (m->sedge != S) {
                par_vec a = m->xy_start - q, b = m->xy_end - q;
                bool skip = false;
                if (node) {
                    if (m->node_start() == node) {
                        skip = true;
                    } else if (m->node_end() == node) {
                        b = next->xy_end - q;
                    } else if (dot(a, a) < r2 || dot(b, b) < r2) {
                        if (coincidence_of_node_and_sedge(node, m->sedge) == 1)
                            return 0;
                        if (dot(a, a) < r2)
                            skip = true;
                        else
                            b = next->xy_end - q;
                    }
                }
                if (!skip) {
                    if (dot(a, a) < r2 && dot(b, b) < r2 && level(40))
                        obri_fprintf(debug_file_ptr, "projected_inside_special_sface: atan2 error in hdn_pts\n");
                    double alpha = atan2(cross(a, b), dot(a, b));
                    par_pos c;
                    double rho = 0;
                    if (fabs(alpha) > half_pi && parameters_of_circle(m, c, rho)) {
                        par_vec const cq = q - c;
                        par_pos const s = m->xy_start, t = m->xy_end;
                        if (dot(cq, cq) <= rho * rho && cross(t - s, c - s) * cross(t - s, q - s) <= 0)
                            alpha += alpha > 0 ? -two_pi : two_pi;
                    }
                    sum += alpha;
                }
            }
            m = m->next;
        } while (m && m != first);
    }
    if (level(30)) {
        double const turns = sum / two_pi;
        double const k = fmax(-1000.0, fmin(1000.0, floor(turns + 0.5)));
        if (fabs(turns - k) > 0.0001)
            obri_fprintf(debug_file_ptr, "OH MY! The loop_index: %f is pretty far from %f!\n", turns, k);
    }
    for (int k = 0; k < 1000; ++k)
        if (fabs(sum) < 3.14159265358979323846 + k * two_pi)
            return k;
    return 0;
}

void points_from_the_node(SEDGE *X, ENODE const *N, position (&points)[2]) {
    double const from = X->node_start == N ? X->u_start : X->u_end;
    double const to = X->node_start == N ? X->u_end : X->u_start;
    int const approx = get_phl_evaluation_flag();
    points[0] = X->hedge->curve->eval_position(from + 0.01 * (to - from), 0, approx);
    points[1] = X->hedge->curve->eval_position(from + 0.5 * (to - from), 0, approx);
}

namespace {

// Whether p lies on the curve of a sub-edge of the loops, within its range.
bool on_the_boundary(LOOP_OF_MEDGES *loops, position const &p) {
    SEDGE const *last = nullptr;
    for (LOOP_OF_MEDGES *l = loops; l; l = l->next) {
        if (!loop_has_curve(l))
            continue;
        MEDGE *first = l->medges, *m = first;
        do {
            SEDGE *s = m->sedge;
            if (s != last && has_curve(s)) {
                last = s;
                parameter u = s->u_mid();
                if (s->hedge->test_point(p, u, u) && s->param_inside(u))
                    return true;
            }
            m = m->next;
        } while (m && m != first);
    }
    return false;
}

// Whether the sub-edge X runs from the node on the face's surface (a little from the node and at
// its middle): an edge of another body lying on the face, or along its boundary, where bodies
// touch, is not behind it.
bool runs_on_the_surface(HFACE *h, SEDGE *X, ENODE const *node) {
    if (!h || !h->surface || !has_curve(X))
        return false;
    position points[2];
    points_from_the_node(X, node, points);
    for (position const &p : points) {
        position const q = h->surface->eval_position(h->param(p, NULL_REF));
        if ((q - p).len() >= resabs)
            return false;
    }
    return true;
}

}  // namespace

int point_behind_surface(position p, ENODE *node, SEDGE *S, int turns) {
    phl_hdn::state &st = current();
    st.coincident = 0;
    if (turns == 0)
        return 0;
    double z = 0;
    par_pos_on_projection_plane(p, z);
    if (st.sface->z_int.start_pt() > z)
        return turns;
    int result = 0;
    switch (surface_type()) {
    case 1:
        result = hidden_by_the_plane(p);
        break;
    case 2:
        result = hidden_by_the_cone(p);
        break;
    case 3:
        result = hidden_by_the_sphere(p);
        break;
    case 4:
        result = st.torus_as_spline ? hidden_by_the_spline(p) : hidden_by_the_torus(p, turns);
        break;
    case 10:
        result = hidden_by_the_spline(p);
        break;
    default:
        return 0;
    }
    if (st.coincident) {
        if (!node) {
            // On the sub-face's boundary (an edge of another body lying along one of its edges,
            // where bodies touch) the face lies beside the point, never in front of it: which
            // side of it the point's own faces take says nothing.
            if (on_the_boundary(st.loops, p))
                return 0;
            par_pos const uv = param_with_guess(st.hface, p);
            unit_vector const n = st.hface->normal(uv);
            if (S && st.sface->sense * front_or_back_side_of_face(S, nullptr, n) < 0)
                ++result;
        } else {
            for (SEDGE_TO_NODE *e = node->sedges; e; e = e->next) {
                SEDGE *X = e->sedge;
                if (!X || X->state != 0 || !has_curve(X))
                    continue;
                if (!runs_on_the_surface(st.hface, X, node) && sedge_behind_the_loop(st.hface, X, node) == 1)
                    new INTER_OF_SEDGE(X, X->node_start == node ? X->u_start : X->u_end, nullptr, 0.0);
            }
        }
    }
    return result;
}

int hidden_by_the_sface(position p, ENODE *node, SEDGE *S) {
    phl_hdn::state &st = current();
    bool const special = surface_type() == 10 || st.hface->state == 3;
    // A sub-face bounded by the outlines does not lie over itself in the picture unless its face
    // has turning points: a point of its own boundary is not behind it, a spline's as another's
    // (the end circle of a skinned band seen through its open end, at its seam).
    if (st.on_sface && st.hface->state != 3)
        return 0;
    if (!st.loops)
        get_surface_datas();
    // A piece of a torus sub-face's own silhouette lies on the boundary of its picture, where
    // no angle sum decides; the line of sight from it, tangent there, says how often the
    // sub-face lies in front (the inner half of a tube behind its near side).
    if (special && st.silhouette_point && st.on_sface && surface_type() == 4 && !st.torus_as_spline)
        return hidden_by_the_torus(p, 1, 1);
    int const turns = special ? projected_inside_special_sface(p, node, S) : projected_inside_ordinary_sface(p, node);
    if (turns == 0)
        return 0;
    return point_behind_surface(p, node, S, turns);
}

int node_behind_an_outline(ENODE const *node) {
    std::vector<char> const &marks = grazing_nodes();
    return node && node->number >= 0 && (size_t)node->number < marks.size() && marks[(size_t)node->number];
}

void forget_nodes_behind_outlines() { grazing_nodes().clear(); }

int visibility_of_nodes(int (*hook)(void), HREGION *region) {
    phl_hook_in_use const in_use(last_hook, hook);
    if (!region || !region->sfaces)
        return 1;
    return trapped([&] {
        for (SFACE_OF_REGION *fr = region->sfaces; fr; fr = fr->next) {
            SFACE *F = fr->sface;
            set_current_sface(F);
            int c0, r0, c1, r1;
            par_box box = grown(F->xy_box);
            get_row_and_line_of_xy_box(box, c0, r0, c1, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    PCELL *cell = get_cell_with_row_and_line(c, r);
                    for (NODE_IN_PCELL *ni = cell ? cell->nodes : nullptr; ni; ni = ni->next) {
                        ENODE *N = ni->node;
                        double z = 0;
                        par_pos const xy = par_pos_on_projection_plane(N->position, z);
                        if (!in_reach(F, box, xy, z))
                            continue;
                        int const on_face = N->on_hface(F->hface);
                        int const on_sface = N->on_sface(F);
                        par_pos const uv = param_with_guess(F->hface, N->position);
                        unit_vector const e = direction_to_the_eye(N->position);
                        unit_vector const n = F->hface->normal(uv);
                        int const silh = on_face && fabs(n % e) < 0.001;
                        set_point_flags(on_face, on_sface, silh, silh && N->kind == 3);
                        grazed = false;
                        N->visibility += hidden_by_the_sface(N->position, N, nullptr);
                        if (grazed && N->number >= 0) {
                            std::vector<char> &marks = grazing_nodes();
                            if (marks.size() <= (size_t)N->number)
                                marks.resize((size_t)N->number + 1, 0);
                            marks[(size_t)N->number] = 1;
                        }
                    }
                }
            delete_mini_entities();
            if (stopped(hook))
                return 0;
        }
        return 1;
    });
}

namespace {

// Each part's middle and its projection, made when first asked for and kept for the other
// sub-faces.
struct part_middle {
    bool made = false;
    position M;
    par_pos xy;
    double z = 0;
    double at = 0.5;      // the fraction of the part tested
    bool grazed = false;  // the point lay exactly behind an outline
};

part_middle &middle_of(PART_OF_HEDGE const *p, part_middle &m, int approx) {
    if (!m.made) {
        m.M = p->sedge->hedge->curve->eval_position(p->u_start + m.at * (p->u_end - p->u_start), 0, approx);
        m.xy = par_pos_on_projection_plane(m.M, m.z);
        m.made = true;
    }
    return m;
}

// The sub-face made current and tried for every part not yet hidden whose middle it reaches.
void try_the_sface(SFACE *F, par_box const &box, PART_OF_HEDGE *first, std::vector<part_middle> &middles,
                   int approx) {
    set_current_sface(F);
    size_t k = 0;
    for (PART_OF_HEDGE *p = first; p; p = p->next, ++k) {
        if (p->visibility != 0 || !has_curve(p->sedge))
            continue;
        part_middle const &m = middle_of(p, middles[k], approx);
        if (!in_reach(F, box, m.xy, m.z))
            continue;
        int const on_face = p->sedge->on_hface(F->hface);
        par_pos const uv = param_with_guess(F->hface, m.M);
        int const silh = on_face && fabs(F->hface->normal(uv) % direction_to_the_eye(m.M)) < 0.001;
        set_point_flags(on_face, p->sedge->on_sface(F), silh, 0);
        grazed = false;
        p->visibility += hidden_by_the_sface(m.M, nullptr, p->sedge);
        if (grazed)
            middles[k].grazed = true;
    }
    delete_mini_entities();
}

// Through the grid: only the sub-faces whose cells hold a middle, in list order. A sub-face
// that reaches none would only be made current and left again, so at the end the last one is
// made current, as the plain walk leaves it. No hook is held here, so none is polled.
void try_through_the_grid(PART_OF_HEDGE *first, std::vector<part_middle> &middles, int approx) {
    if (grid == nullptr)
        grid = make_grid();
    sface_grid &g = *grid;
    if (g.faces.empty())
        return;
    if (++g.query == 0) {
        g.seen.assign(g.faces.size(), 0);
        g.query = 1;
    }
    std::vector<int> take;
    auto add = [&](int i) {
        if (g.seen[i] != g.query) {
            g.seen[i] = g.query;
            take.push_back(i);
        }
    };
    for (int i : g.everywhere)
        add(i);
    size_t k = 0;
    for (PART_OF_HEDGE *p = first; p; p = p->next, ++k) {
        if (!has_curve(p->sedge))
            continue;
        part_middle const &m = middle_of(p, middles[k], approx);
        if (!std::isfinite(m.xy.u) || !std::isfinite(m.xy.v)) {
            for (size_t i = 0; i < g.faces.size(); ++i)
                add((int)i);
            continue;
        }
        // Outside the union of the finite boxes none of them holds it.
        if (m.xy.u < g.u0 || m.xy.u > g.u1 || m.xy.v < g.v0 || m.xy.v > g.v1)
            continue;
        for (int i : g.cells[(size_t)g.row(m.xy.v) * g.nu + g.column(m.xy.u)])
            add(i);
    }
    std::sort(take.begin(), take.end());
    for (int i : take)
        try_the_sface(g.faces[i], g.boxes[i], first, middles, approx);
    if (take.empty() || take.back() + 1 != (int)g.faces.size())
        set_current_sface(g.faces.back());
}

}  // namespace

int new_visibility_of_parts(PART_OF_HEDGE *first) {
    for (PART_OF_HEDGE *p = first; p; p = p->next)
        p->visibility = 0;
    if (!first_sface_of_list())
        return 1;
    return trapped([&] {
        int const approx = get_phl_evaluation_flag();
        std::vector<part_middle> middles;
        for (PART_OF_HEDGE *p = first; p; p = p->next)
            middles.emplace_back();
        auto pass = [&] {
            if (grid_allowed && last_hook == nullptr) {
                try_through_the_grid(first, middles, approx);
                return 1;
            }
            for (SFACE *F = first_sface_of_list(); F; F = F->next) {
                if (!eligible(F))
                    continue;
                try_the_sface(F, grown(F->xy_box), first, middles, approx);
                if (stopped(last_hook))
                    return 0;
            }
            return 1;
        };
        if (!pass())
            return 0;
        // A middle left seen exactly behind an outline (the parts of a sphere's outline between
        // two of the points where a plate's outline touches it) is tried once more, a third
        // of the way along.
        bool again = false;
        size_t k = 0;
        for (PART_OF_HEDGE *p = first; p; p = p->next, ++k)
            if (p->visibility == 0 && middles[k].grazed) {
                middles[k] = part_middle();
                middles[k].at = 1.0 / 3;
                again = true;
            }
        return again ? pass() : 1;
    });
}
