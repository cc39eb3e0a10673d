#include "hidlines/phl_hdn_line/hdn_line.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_hook.h"
#include "hidlines/phl_compute/stage_timer.h"
#include "hidlines/phl_func/phl_entities.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_line/through_faces.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_occlines/occlines.h"
#include "hidlines/phl_pt_model/pt_model.h"
#include "hidlines/phl_region/regions.h"
#include "hidlines/phl_talloc/temp_allocator.h"
#include "hidlines/phl_viewplan/view_plan.h"
#include "hidlines/phl_viewspac/eye_plane.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr int straight_type = 1;
constexpr int spline_type = 10;
constexpr int intcurve_type = 11;

typedef int (*hook_fn)(void);
constinit hook_fn line_hook = nullptr;
constinit ENTITY_LIST *results_list = nullptr;
constinit MEDGE *mini_silhouettes = nullptr;
constinit int crossings = 0;
constinit int coverings = 3;
stage_timer timer;

bool level(unsigned n) { return phl_hdn_line_module_header.level >= n; }

bool stopped() { return line_hook && line_hook() != 0; }

bool has_curve(SEDGE const *s) { return s && s->hedge && s->hedge->curve; }

void delete_mini_silhouettes() {
    delete_medges(mini_silhouettes);
    mini_silhouettes = nullptr;
}

// The cells of one region, their arena and its mini-silhouettes, freed on every path.
struct region_work {
    temp_allocator *outer;
    region_work() : outer(phl_cell_allocator) { phl_cell_allocator = new temp_allocator; }
    ~region_work() { release(); }
    region_work(region_work const &) = delete;
    region_work &operator=(region_work const &) = delete;
    void release() {
        delete_mini_silhouettes();
        delete_list_of_cells();
        if (phl_cell_allocator != outer) {
            delete phl_cell_allocator;
            phl_cell_allocator = outer;
        }
    }
};

// The region grid from create_regions to the end of the stage.
struct region_grid {
    int count;
    region_grid() : count(create_regions()) {}
    ~region_grid() { delete_regions(); }
    region_grid(region_grid const &) = delete;
    region_grid &operator=(region_grid const &) = delete;
};

// The mini-edges of one line, freed on every path.
struct medge_chain {
    MEDGE *first = nullptr;
    ~medge_chain() { clear(); }
    void clear() {
        delete_medges(first);
        first = nullptr;
    }
};

// The parts of one hidden-line edge.
struct part_chain {
    PART_OF_HEDGE *first = nullptr;
    ~part_chain() { clear(); }
    void clear() {
        delete_part_of_hedge(first);
        first = nullptr;
    }
};

MEDGE *last_of(MEDGE *m) {
    while (m && m->next)
        m = m->next;
    return m;
}

template <class F>
void for_each_cosedge(SEDGE *s, F f) {
    COSEDGE *first = s ? s->cosedge : nullptr;
    COSEDGE *c = first;
    int guard = 0;
    while (c && guard++ < 1000000) {
        if (f(c))
            return;
        c = c->partner;
        if (c == first)
            break;
    }
}

SFACE *sface_of(COSEDGE const *c) { return c && c->sloop ? c->sloop->sface : nullptr; }

// A crossing already held between the sub-edges inside both mini-edges.
bool crossing_known(SEDGE *L, MEDGE const *m, MEDGE const *o) {
    for (INTER_OF_SEDGE *x = L->inters; x; x = x->next)
        if (x->other == o->sedge && x->u > m->u_start && x->u < m->u_end && x->u_other > o->u_start &&
            x->u_other < o->u_end)
            return true;
    return false;
}

// A crossing at a node of the line exactly behind the inside of the outline: the node's count
// grazes the outline, so the count changes there only when the line runs from the node to the
// side where the outline's hiding faces lie; and it changes once.
bool dropped_at_a_node(MEDGE const *m, parameter u, MEDGE const *o, parameter u_o) {
    SEDGE const *L = m->sedge, *O = o->sedge;
    if (fabs(u_o - O->u_start) < resabs || fabs(u_o - O->u_end) < resabs)
        return false;
    bool const at_start = m->node_start() && fabs(u - m->u_start) < resabs;
    bool const at_end = m->node_end() && fabs(u - m->u_end) < resabs;
    if (at_start == at_end)
        return false;
    // Found once, though the outline's mini-edge lies in more than one cell.
    for (INTER_OF_SEDGE const *x = L->inters; x; x = x->next)
        if (x->other == O && fabs(x->u - u) < resabs && fabs(x->u_other - u_o) < resabs)
            return true;
    int const j = PART_OF_HEDGE::jump_at(L, u, O, u_o);
    return at_start ? j < 0 : j > 0;
}

// Whether the sub-edge X runs from the node N along the sub-edge Y (an edge of another body lying
// on Y, as where bodies touch): its points a little from N, and at its middle, lie on Y's curve
// within Y. A face bounded by Y lies beside X, never in front of it.
bool runs_along(SEDGE *X, SEDGE *Y, ENODE const *N) {
    if (!has_curve(X) || !has_curve(Y) || (X->node_start != N && X->node_end != N))
        return false;
    position points[2];
    points_from_the_node(X, N, points);
    for (position const &p : points) {
        parameter u = Y->u_mid();
        if (!Y->hedge->test_point(p, u, u) || !Y->param_inside(u))
            return false;
    }
    return true;
}

bool boxes_overlap(par_box const &a, par_box const &b) {
    return a.low().u <= b.high().u && b.low().u <= a.high().u && a.low().v <= b.high().v && b.low().v <= a.high().v;
}

// The edge's range as the hidden-line edge runs (negated for a reversed edge); without a model
// edge, the range of its sub-edges.
interval range_of(HEDGE const *h) {
    if (h->edge) {
        double const s = h->edge->start_param(), e = h->edge->end_param();
        return h->edge->sense() == 1 ? interval(-e, -s) : interval(s, e);
    }
    double lo = h->sedge->u_start, hi = h->sedge->u_end;
    for (SEDGE *s = h->sedge; s; s = s->next_of_hedge)
        hi = s->u_end;
    return interval(lo, hi);
}

// Moves [a, b] by whole periods until its end lies within a quarter period past the range's end
// and its start within a quarter period before the range's start; the count of periods comes
// from a division, so a piece any number of periods off comes back at once.
void shift_into_range(double &a, double &b, interval const &r, double T) {
    if (!(T > 0) || !isfinite(a) || !isfinite(b))
        return;
    if (b > r.end_pt() + T / 4) {
        double const k = ceil((b - r.end_pt() - T / 4) / T);
        a -= k * T;
        b -= k * T;
    }
    if (a < r.start_pt() - T / 4) {
        double const k = ceil((r.start_pt() - T / 4 - a) / T);
        a += k * T;
        b += k * T;
    }
}

}  // namespace

int set_number_of_coverings(int n) {
    coverings = n;
    return 1;
}

int get_number_of_coverings() { return coverings; }

void set_phl_results(ENTITY_LIST *results) { results_list = results; }

int phl_crossing_count() { return crossings; }

int delete_part_of_hedge(PART_OF_HEDGE *p) {
    while (p) {
        PART_OF_HEDGE *const following = p->next;
        delete p;
        p = following;
    }
    return 1;
}

int put_silhouettes_in_cells(HREGION *region, int index) {
    if (level(20))
        obri_fprintf(debug_file_ptr, "hdn_line - Entering: put_silhouettes_in_cells \n");
    delete_mini_silhouettes();
    int n_sedges = 0;
    MEDGE *tail = nullptr;
    for (SEDGE_OF_REGION *e = region ? region->sedges : nullptr; e; e = e->next) {
        ++n_sedges;
        SEDGE *s = e->sedge;
        if (!has_curve(s) || s->silhouette == 0)
            continue;
        MEDGE *m = medges_of_sedge(s);
        if (!m)
            continue;
        if (tail) {
            tail->next = m;
            m->prev = tail;
        } else {
            mini_silhouettes = m;
        }
        tail = last_of(m);
    }
    int filed = 0;
    for (MEDGE *m = mini_silhouettes; m; m = m->next) {
        put_medge_in_cells(m);
        ++filed;
    }
    if (level(30))
        obri_fprintf(debug_file_ptr, " %d sub-edges and %d mini-silhouettes in the region %d \n", n_sedges, filed,
                     index);
    return stopped() ? 0 : 1;
}

int possible_intersection_of_sedges(SEDGE *L, SEDGE *O) {
    if (L->hedge && O->hedge && L->hedge->curve && L->hedge->curve == O->hedge->curve &&
        L->hedge->curve->type() != intcurve_type)
        return 0;
    if (!L->cosedge || !O->cosedge)
        return 1;
    int result = 1;
    for_each_cosedge(L, [&](COSEDGE *c) {
        SFACE *F = sface_of(c);
        if (!F || !F->hface || F->hface->state == 3)
            return false;
        if (F->hface->surface && F->hface->surface->type() == spline_type)
            return false;
        for_each_cosedge(O, [&](COSEDGE *d) {
            if (sface_of(d) == F)
                result = 0;
            return result == 0;
        });
        return result == 0;
    });
    return result;
}

int line_under_silhouette(MEDGE *m, MEDGE *o, parameter u, parameter u_o) {
    int const approx = get_phl_evaluation_flag();
    curve const *Lc = m->sedge->hedge->curve;
    curve const *Oc = o->sedge->hedge->curve;
    position const P = Lc->eval_position(u, 0, approx);
    position const Q = Oc->eval_position(u_o, 0, approx);
    unit_vector e = direction_to_the_eye(P);
    double const s = (Q - P) % e;
    parameter t1 = u, t2 = u_o;
    // Curves that meet in space (edges of bodies that touch) are told apart by their faces; ones
    // that only pass close by (an edge of a body running into another near one of its edges), by
    // depth.
    if ((Q - P).len() > 0.1 * (m->len() + o->len()) || m->sedge->hedge->face || o->sedge->hedge->face ||
        !intersection_of_medges_in_space(m, o, &t1, &t2) ||
        (Lc->eval_position(t1, 0, approx) - Oc->eval_position(t2, 0, approx)).len() > 10 * resabs)
        return s > 0 ? 1 : 0;
    parameter actual = 0;
    if (o->sedge->hedge->test_point(Lc->eval_position(m->u_start, 0, approx), u_o, actual))
        return 0;
    e = direction_to_the_eye(Q);
    vector T = Lc->eval_direction(u, 0, approx);
    unit_vector const N = normalise(e * T);
    int answer = -1;
    for_each_cosedge(o->sedge, [&](COSEDGE *c) {
        SFACE *F = sface_of(c);
        if (!F || !F->hface || !F->hface->face)
            return false;
        unit_vector const D = direction_inside_the_face(F->hface, c, Q, nullptr);
        unit_vector const Dp = normalise(D - (D % N) * N);
        if ((e * T) % (e * Dp) < 0)
            T = -T;
        double const a = Dp % e, b = T % e;
        if (a - b > 0.001)
            answer = 1;
        else if (a - b < -0.001)
            answer = 0;
        return answer >= 0;
    });
    if (answer >= 0)
        return answer;
    if (level(30))
        obri_fprintf(debug_file_ptr, "Undefined mutual position of the silhouette and the line \n");
    return 0;
}

int get_intersections_of_sedges(HREGION *region) {
    int result = 1;
    medge_chain line;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    for (SEDGE_OF_REGION *e = region ? region->sedges : nullptr; e; e = e->next) {
        SEDGE *L = e->sedge;
        if (L->state != 0 || !has_curve(L))
            continue;
        line.clear();
        line.first = medges_of_sedge(L);
        for (MEDGE *m = line.first; m; m = m->next) {
            par_box mb = m->xy_box();
            interval const mz = m->z_int();
            int c0, r0, c1, r1;
            get_row_and_line_of_xy_box(mb, c0, r0, c1, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    PCELL *cell = get_cell_with_row_and_line(c, r);
                    for (MEDGE_IN_PCELL *mi = cell ? cell->medges : nullptr; mi; mi = mi->next) {
                        MEDGE *o = mi->medge;
                        if (!has_curve(o->sedge))
                            continue;
                        if (!boxes_overlap(mb, o->xy_box()) || !possible_intersection_of_sedges(L, o->sedge))
                            continue;
                        if (mz.start_pt() > o->z_int().end_pt())
                            continue;
                        if (adjacent_medges(m, o) || crossing_known(L, m, o))
                            continue;
                        parameter u = 0, u_o = 0;
                        if (intersection_of_projected_medges(m, o, u, u_o) && line_under_silhouette(m, o, u, u_o) &&
                            !dropped_at_a_node(m, u, o, u_o)) {
                            new INTER_OF_SEDGE(L, u, o->sedge, u_o);
                            ++crossings;
                        }
                    }
                }
        }
        line.clear();
    }
    EXCEPTION_CATCH(false)
    print_error_mess(error_no, stdout);
    line.clear();
    result = 0;
    phl_stage_error(error_no);
    EXCEPTION_END_NO_RESIGNAL
    if (result && (error_no != 0 || obri_interrupted()))
        sys_error(error_no);
    }
    return result;
}

int get_jumps_of_visibility_at_nodes() {
    for (SLOOP *l = first_sloop_of_list(); l; l = l->next) {
        SFACE *F = l->sface;
        if (!F || F->sense == 0 || !F->hface || F->hface->state == 1 || !l->cosedge || !has_curve(l->cosedge->sedge))
            continue;
        COSEDGE *K = l->cosedge;
        int guard = 0;
        do {
            SEDGE *ks = K->sedge;
            ENODE *N = ks->state == 2 ? nullptr : (K->sense > 0 ? ks->node_start : ks->node_end);
            COSEDGE *P = K->prev_in_loop;
            if (N && P && P->sedge->state != 2) {
                SEDGE *ps = P->sedge;
                if (level(30)) {
                    obri_fprintf(debug_file_ptr, "cosedge_prev->sedge->hedge->number,  is: %d \n", ps->hedge->number);
                    if (ps->node_start)
                        obri_fprintf(debug_file_ptr, "coord_start     is: %f, %f, %f \n", ps->node_start->position.x(),
                                     ps->node_start->position.y(), ps->node_start->position.z());
                    if (ps->node_end)
                        obri_fprintf(debug_file_ptr, "coord_end       is: %f, %f, %f \n", ps->node_end->position.x(),
                                     ps->node_end->position.y(), ps->node_end->position.z());
                }
                for (SEDGE_TO_NODE *x = N->sedges; x; x = x->next) {
                    SEDGE *X = x->sedge;
                    if (!X || X == ks || X == ps || X->state != 0 || !has_curve(X))
                        continue;
                    if (runs_along(X, ks, N) || runs_along(X, ps, N))
                        continue;
                    int r = sedge_projected_inside_the_face(X, N, K);
                    if (r == 0)
                        continue;
                    if (r == -1 && sedge_projected_inside_the_face(X, N, l) == 0)
                        continue;
                    SEDGE *silhouette = nullptr;
                    if (ps->hedge->face && X->hedge == ks->hedge) {
                        silhouette = ps;
                        if (level(30))
                            obri_fprintf(debug_file_ptr, " silh = cosedge_prev->sedge \n");
                    } else if (ks->hedge->face && X->hedge == ps->hedge) {
                        silhouette = ks;
                        if (level(30))
                            obri_fprintf(debug_file_ptr, " silh = cosedge_next->sedge \n");
                    }
                    int const b = silhouette ? sedge_behind_the_loop_at_silhouette(X, N, silhouette)
                                             : sedge_behind_the_loop(F->hface, X, N);
                    if (b == 1)
                        new INTER_OF_SEDGE(X, N == X->node_start ? X->u_start : X->u_end, nullptr, 0.0);
                }
            }
            K = K->next_in_loop;
        } while (K && K != l->cosedge && ++guard < 1000000);
        if (stopped())
            return 0;
    }
    return 1;
}

int visibility_of_parts(PART_OF_HEDGE *first) {
    if (level(24))
        obri_fprintf(debug_file_ptr, "hdn_line - Entering: visibility_of_parts \n");
    SEDGE *S = first->sedge;
    int start_jumps = 0, end_jumps = 0;
    for (INTER_OF_SEDGE *x = S->inters; x; x = x->next) {
        if (x->other)
            continue;
        if (x->u < S->u_start + resabs)
            ++start_jumps;
        else if (x->u > S->u_end - resabs)
            ++end_jumps;
    }
    auto of_s = [S](PART_OF_HEDGE *p) { return p && p->sedge == S; };
    int const v_start = S->node_start ? S->node_start->visibility : 0;
    int c = v_start + start_jumps;
    bool all = true;
    for (PART_OF_HEDGE *p = first; of_s(p); p = p->next) {
        if (c < 0) {
            all = false;
            break;
        }
        p->visibility = c;
        c += p->jump;
    }
    if (all && (!S->node_end || c - end_jumps == S->node_end->visibility))
        return 1;

    if (level(40)) {
        obri_fprintf(debug_file_ptr, "\n The visibility of the head-edge %d is to determine again \n", S->hedge->number);
        if (S->node_start) {
            obri_fprintf(debug_file_ptr, "Visibility of the start node %d ( u = %f): %d ", S->node_start->number,
                         first->u_start, S->node_start->visibility);
            if (start_jumps)
                obri_fprintf(debug_file_ptr, "Jump of visibility at the start = %d", start_jumps);
            obri_fprintf(debug_file_ptr, "\n");
        }
        PART_OF_HEDGE *p = first;
        while (of_s(p) && p->jump != 0) {
            obri_fprintf(debug_file_ptr, " Intersection at u = %f jump = %d \n", p->u_end, p->jump);
            if (!of_s(p->next))
                break;
            p = p->next;
        }
        if (S->node_end) {
            obri_fprintf(debug_file_ptr, "Visibility of the end node %d ( u = %f): %d ", S->node_end->number, p->u_end,
                         S->node_end->visibility);
            if (end_jumps)
                obri_fprintf(debug_file_ptr, "  jump of visibility at the end = %d", end_jumps);
            obri_fprintf(debug_file_ptr, "\n\n");
        }
    }

    bool const start_covered = !S->node_start || S->node_start->visibility >= coverings;
    bool const end_covered = !S->node_end || S->node_end->visibility >= coverings;
    if (!start_covered || !end_covered)
        return 0;
    c = v_start + start_jumps;
    for (PART_OF_HEDGE *p = first; of_s(p); p = p->next) {
        if (c < coverings)
            return 0;
        p->visibility = c;
        c += p->jump;
    }
    return 1;
}

int displacement_on_the_curve(position const &A, vector const &e, position const &B, vector const &T, double &du) {
    vector const n = normalise((B - A) * T);
    vector const w = e - (e % n) * n;
    if (w % w < resabs * resabs)
        return 0;
    vector const a = w * (A - B);
    vector const b = w * T;
    if (b % b <= resabs * resabs)
        return 0;
    du = (a % b) / (b % b);
    return 1;
}

namespace {

// The shooting again from the crossing's first parameters, each round's two steps shortened
// until the error falls: near a turn of one curve its tangent runs along the line of sight and
// a whole step overshoots. True when it came within the precision.
bool damped_shooting(curve const *C1, curve const *C2, double &u1, double &u2, double precision) {
    int const approx = get_phl_evaluation_flag();
    position P1, P2;
    vector T1, T2;
    auto error_at = [&](double a, double b) {
        C1->eval(a, P1, T1, NULL_REF, 0, approx);
        C2->eval(b, P2, T2, NULL_REF, 0, approx);
        unit_vector const d = normalise(P2 - P1);
        unit_vector const e = direction_to_the_eye(P1);
        return d % e < 0 ? 1e33 : (e - d).len();
    };
    double err = error_at(u1, u2);
    for (int i = 0; i < 100 && err >= 1e-12; ++i) {
        double du1 = 0, du2 = 0;
        if (!displacement_on_the_curve(P2, direction_to_the_eye(P1), P1, T1, du1))
            break;
        position const Q1 = C1->eval_position(u1 + du1, 0, approx);
        if (!displacement_on_the_curve(Q1, direction_to_the_eye(Q1), P2, T2, du2))
            du2 = 0;
        double next = 1e33;
        for (int k = 0; k < 40; ++k, du1 *= 0.5, du2 *= 0.5)
            if ((next = error_at(u1 + du1, u2 + du2)) < err)
                break;
        if (!(next < err))
            break;
        u1 += du1;
        u2 += du2;
        err = next;
    }
    error_at(u1, u2);
    return err < precision;
}

// The crossing of the pictures of C1 over [a1, b1] and C2 over [a2, b2] nearest (u1, u2), from
// the pictures sampled finely: where a curve turns back in the picture (a torus's inner outline
// at its cusps) the mini-edges' crossing may lie a tenth of the range off, and a shooting from
// there runs to the wrong branch. False when none is found.
bool crossing_of_sampled_pictures(curve const *C1, double a1, double b1, curve const *C2, double a2, double b2,
                                  double &u1, double &u2) {
    int const approx = get_phl_evaluation_flag();
    int const n = 512;
    std::vector<par_pos> q1(n + 1), q2(n + 1);
    for (int i = 0; i <= n; ++i) {
        q1[i] = par_pos_on_projection_plane(C1->eval_position(a1 + (b1 - a1) * i / n, 0, approx));
        q2[i] = par_pos_on_projection_plane(C2->eval_position(a2 + (b2 - a2) * i / n, 0, approx));
    }
    bool found = false;
    double best = 0, w1 = u1, w2 = u2;
    for (int i = 0; i < n; ++i) {
        double const ax = q1[i].u, ay = q1[i].v, bx = q1[i + 1].u - ax, by = q1[i + 1].v - ay;
        for (int j = 0; j < n; ++j) {
            double const cx = q2[j].u, cy = q2[j].v, dx = q2[j + 1].u - cx, dy = q2[j + 1].v - cy;
            double const den = bx * dy - by * dx;
            if (den == 0)
                continue;
            double const s = ((cx - ax) * dy - (cy - ay) * dx) / den;
            double const t = ((cx - ax) * by - (cy - ay) * bx) / den;
            if (s < 0 || s >= 1 || t < 0 || t >= 1)
                continue;
            double const v1 = a1 + (b1 - a1) * (i + s) / n, v2 = a2 + (b2 - a2) * (j + t) / n;
            if (C1 == C2 && fabs(v1 - v2) < 2 * fabs(b1 - a1) / n)
                continue;
            double const far = fabs(v1 - u1) / fabs(b1 - a1) + fabs(v2 - u2) / fabs(b2 - a2);
            if (!found || far < best) {
                found = true;
                best = far;
                w1 = v1;
                w2 = v2;
            }
        }
    }
    if (found) {
        u1 = w1;
        u2 = w2;
    }
    return found;
}

}  // namespace

int precise_position_of_the_intersection(PART_OF_HEDGE *p) {
    INTER_OF_SEDGE *x = p ? p->inter : nullptr;
    if (!x || !x->other || !p->next || !has_curve(p->sedge) || !has_curve(x->other))
        return 1;
    curve const *C1 = p->sedge->hedge->curve;
    curve const *C2 = x->other->hedge->curve;
    if (C1->type() == straight_type && C2->type() == straight_type)
        return 1;
    int const approx = get_phl_evaluation_flag();
    double u1 = x->u, u2 = x->u_other;
    position P1, P2;
    vector T1, T2;
    C1->eval(u1, P1, T1, NULL_REF, 0, approx);
    C2->eval(u2, P2, T2, NULL_REF, 0, approx);
    double const precision = get_shooting_precision();
    double previous = 1e33, err = 1e33;
    bool converged = false;
    auto not_found = [] {
        if (level(30))
            obri_fprintf(debug_file_ptr, "Shooting not found \n");
        return 1;
    };
    // Accepted within the shooting precision, but refined on while the error falls: the
    // crossing is where a line's visibility changes, and a stop at the precision would put it
    // up to about the precision times the depth between the curves off. From an eye at a
    // point the line of sight is the one through the farther point.
    double const enough = 1e-12;
    for (int i = 0; i < 100; ++i) {
        unit_vector e = direction_to_the_eye(P1);
        unit_vector d = normalise(P2 - P1);
        if (d % e < 0)
            break;
        err = (e - d).len();
        if (err < precision)
            converged = true;
        if (err < enough || !(err < previous))
            break;
        previous = err;
        double du = 0;
        if (!displacement_on_the_curve(P2, e, P1, T1, du))
            break;
        double const u1_last = u1;
        u1 += du;
        C1->eval(u1, P1, T1, NULL_REF, 0, approx);
        e = direction_to_the_eye(P1);
        d = normalise(P2 - P1);
        double const err1 = (e - d).len();
        if (err1 < precision)
            converged = true;
        if (converged && !(err1 < err)) {
            u1 = u1_last;
            break;
        }
        err = err1;
        if (err < enough)
            break;
        if (!displacement_on_the_curve(P1, e, P2, T2, du))
            break;
        u2 += du;
        C2->eval(u2, P2, T2, NULL_REF, 0, approx);
    }
    if (!converged) {
        u1 = x->u;
        u2 = x->u_other;
        // From the crossing of the finely sampled pictures, within the part and the outline's
        // sub-edge, where the mini-edges' crossing does not lead the shooting home.
        double w1 = u1, w2 = u2;
        if (crossing_of_sampled_pictures(C1, p->u_start, p->next->u_end, C2, x->other->u_start, x->other->u_end, w1,
                                         w2) &&
            damped_shooting(C1, C2, w1, w2, precision)) {
            u1 = w1;
            u2 = w2;
        } else if (!damped_shooting(C1, C2, u1, u2, precision)) {
            return not_found();
        }
    }
    // The boundary stays between its neighbours: a refinement that ran off the part keeps the
    // crossing where the view plane put it.
    if (!(u1 > p->u_start && u1 < p->next->u_end))
        return 1;
    p->next->u_start = u1;
    p->u_end = u1;
    return 1;
}

int construct_one_phl_edge(PART_OF_HEDGE *first) {
    if (!first)
        return 1;
    HEDGE *h = first->sedge->hedge;
    interval const range = range_of(h);
    bool const reversed = h->edge && h->edge->sense() == 1;
    double const period = h->curve && h->curve->periodic() ? h->curve->param_period() : 0.0;
    PHL_SEGMENT *chain = nullptr;
    for (PART_OF_HEDGE *q = first; q;) {
        PART_OF_HEDGE *p = q;
        while (p->next && p->next->sedge->hedge == h && p->next->visibility == p->visibility &&
               p->next->sedge->silhouette == p->sedge->silhouette && p->next->sedge->state == p->sedge->state)
            p = p->next;
        double a = q->u_start, b = p->u_end;
        shift_into_range(a, b, range, period);
        a = fmax(a, range.start_pt());
        b = fmin(b, range.end_pt());
        if (b - a >= resabs) {
            if (reversed) {
                double const t = a;
                a = -b;
                b = -t;
            }
            SEDGE const *s = p->sedge;
            PHL_SEGMENT::PhlSegSta const state =
                s->silhouette == 0 ? PHL_SEGMENT::PHL_SEG_EDGE : PHL_SEGMENT::PHL_SEG_SILHOUETTE;
            PHL_SEGMENT::PhlSegVis vis = PHL_SEGMENT::PHL_SEG_VISIBLE;
            if (s->state == 3)
                vis = get_occlusion_switch() ? PHL_SEGMENT::PHL_SEG_OCCLUDED : PHL_SEGMENT::PHL_SEG_HIDDEN;
            if (s->state == 4)
                vis = PHL_SEGMENT::PHL_SEG_SMOOTH;
            else if (s->state == 1 || p->visibility != 0)
                vis = PHL_SEGMENT::PHL_SEG_HIDDEN;
            PHL_SEGMENT *seg = new PHL_SEGMENT(interval(a, b), state, vis);
            chain = seg->hook(chain);
        }
        q = p->next;
        if (q && q->sedge->hedge != h)
            break;
    }
    if (chain) {
        PHL_EDGE *r = new PHL_EDGE(h->edge, h->body, chain, h->face);
        if (results_list)
            results_list->add(r);
    }
    return 1;
}

int lose_unowned_silhouette_edges(ENTITY_LIST const *results) {
    std::unordered_set<EDGE const *> owned;
    for (int i = 0; results && i < results->count(); ++i)
        if (ENTITY *e = (*results)[i]; is_PHL_EDGE(e))
            owned.insert(static_cast<PHL_EDGE *>(e)->edge());
    int n = 0;
    for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
        if (h->face && h->edge && !owned.count(h->edge)) {
            lose_silhouette_edge(h->edge);
            h->edge = nullptr;
            ++n;
        }
    return n;
}

namespace {

// Cuts the part (a whole sub-edge) at u, the rest following with the answer given; the rest
// is returned.
PART_OF_HEDGE *cut_part(PART_OF_HEDGE *p, double u, int visibility) {
    PART_OF_HEDGE *rest = new PART_OF_HEDGE(p->sedge);
    rest->u_start = u;
    rest->u_end = p->u_end;
    rest->next = p->next;
    rest->visibility = visibility;
    p->u_end = u;
    p->next = rest;
    return rest;
}

// Between lo, answered h_lo, and hi, answered otherwise: where the answer changes, to rounding.
double change_between(double lo, double hi, int h_lo, double rounding, curve const *C, int approx) {
    for (int k = 0; k < 200 && hi - lo > rounding; ++k) {
        double const m = 0.5 * (lo + hi);
        if (m <= lo || m >= hi)
            break;
        (hidden_on_the_line_of_sight(C->eval_position(m, 0, approx)) == h_lo ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
}

// Where no outline bounds what may hide: from samples along the sub-edge, each change bisected
// to rounding. The last part made is returned.
PART_OF_HEDGE *parts_by_samples(PART_OF_HEDGE *whole) {
    SEDGE *S = whole->sedge;
    curve const *C = S->hedge->curve;
    int const approx = get_phl_evaluation_flag();
    double const a = S->u_start, b = S->u_end;
    auto hidden_at = [&](double t) { return hidden_on_the_line_of_sight(C->eval_position(t, 0, approx)); };
    // Close to both ends and at the middles of equal steps, no longer than the faces need.
    double const along = C->length(a, b), most = line_of_sight_step();
    int const steps = most > 0 && std::isfinite(along) ? (int)fmin(4096.0, fmax(32.0, ceil(along / most))) : 32;
    std::vector<double> t{a + 1e-6 * (b - a)};
    for (int i = 0; i < steps; ++i)
        t.push_back(a + (b - a) * (i + 0.5) / steps);
    t.push_back(b - 1e-6 * (b - a));
    std::vector<int> h;
    for (double x : t)
        h.push_back(hidden_at(x));
    double const rounding = 1e-14 * (fabs(a) + fabs(b) + 1.0);
    PART_OF_HEDGE *p = whole;
    p->visibility = h[0];
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (h[i] != h[i + 1])
            p = cut_part(p, change_between(t[i], t[i + 1], h[i], rounding, C, approx), h[i + 1]);
    return p;
}

// The answers of the sub-edges judged by the lines of sight: the ends of their pieces, and
// whether each piece is hidden.
struct sight_answer {
    std::vector<double> ends;
    std::vector<int> hidden;
};
constinit std::unordered_map<SEDGE const *, sight_answer> *answers = nullptr;

// Hidden about v, clear of the ends of its pieces: from its answer, when known.
bool known_hidden_about(SEDGE const *s, double v) {
    auto const found = answers->find(s);
    if (found == answers->end())
        return false;
    sight_answer const &a = found->second;
    double const margin = 1e-9 * (fabs(s->u_start) + fabs(s->u_end) + 1.0);
    for (size_t i = 0; i < a.hidden.size(); ++i)
        if (v > a.ends[i] + margin && v < a.ends[i + 1] - margin)
            return a.hidden[i] != 0;
    return false;
}

// The sub-edge cut where the answer of its lines of sight changes. It can change only where
// the line passes behind an outline nearer the eye, runs through a face, or crosses the eye
// plane: cut there, each piece is judged once, at its middle. Behind an outline that is itself
// hidden there the line is hidden on both sides (what hides the outline is nearer still), and
// no cut is needed.
sight_answer answer_by_lines_of_sight(SEDGE const *S) {
    curve const *C = S->hedge->curve;
    int const approx = get_phl_evaluation_flag();
    double const a = S->u_start, b = S->u_end;
    double const rounding = 1e-14 * (fabs(a) + fabs(b) + 1.0);
    std::vector<line_of_sight_cut> cuts;
    for (line_of_sight_cut const &c : line_of_sight_cuts(S))
        if (!c.behind || !known_hidden_about(c.behind, c.at))
            cuts.push_back(c);
    std::vector<double> ends{a};
    for (line_of_sight_cut const &c : cuts)
        ends.push_back(c.u);
    ends.push_back(b);
    size_t const n = ends.size() - 1;
    std::vector<double> middle(n);
    std::vector<int> h(n);
    for (size_t i = 0; i < n; ++i) {
        middle[i] = 0.5 * (ends[i] + ends[i + 1]);
        h[i] = hidden_on_the_line_of_sight(C->eval_position(middle[i], 0, approx));
    }
    sight_answer r;
    r.ends.push_back(a);
    r.hidden.push_back(h[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (h[i] == h[i + 1])
            continue;
        // A cut placed only within its slack: the rays place the change, between the middles.
        r.ends.push_back(cuts[i].slack > 0 ? change_between(middle[i], middle[i + 1], h[i], rounding, C, approx)
                                           : ends[i + 1]);
        r.hidden.push_back(h[i + 1]);
    }
    r.ends.push_back(b);
    return r;
}

// The answers of every sub-edge to be judged, the nearest the eye first (so that the outlines
// in front of a line are mostly answered before it).
void answer_all_by_lines_of_sight() {
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    int const approx = get_phl_evaluation_flag();
    std::vector<std::pair<double, SEDGE *>> order;
    for (HEDGE *E = first_hedge_of_list(); E; E = E->next) {
        if (!E->curve || !E->sedge || E->sedge->state == 2)
            continue;
        for (SEDGE *S = E->sedge; S; S = S->next_of_hedge)
            if (S->state == 0) {
                double nearest = 1e300;
                for (double f : {0.0, 0.5, 1.0})
                    nearest = fmin(nearest,
                                   (E->curve->eval_position(S->u_start + f * (S->u_end - S->u_start), 0, approx) - eye)
                                       .len());
                order.push_back({nearest, S});
            }
    }
    std::stable_sort(order.begin(), order.end(), [](auto const &x, auto const &y) { return x.first < y.first; });
    for (auto const &[d, S] : order) {
        (*answers)[S] = answer_by_lines_of_sight(S);
        if (stopped())
            return;
    }
}

// The answers while the sub-edges are judged, dropped on every path.
struct answers_in_use {
    answers_in_use() { answers = new std::unordered_map<SEDGE const *, sight_answer>; }
    ~answers_in_use() {
        delete answers;
        answers = nullptr;
    }
    answers_in_use(answers_in_use const &) = delete;
    answers_in_use &operator=(answers_in_use const &) = delete;
};

// The parts of one sub-edge, from first to last, cut at each of the parameters (ascending) that
// lies inside one of them; the cut part's crossing goes with its second piece. The last part is
// returned.
PART_OF_HEDGE *cut_parts_at(PART_OF_HEDGE *first, PART_OF_HEDGE *last, std::vector<double> const &at) {
    PART_OF_HEDGE *p = first;
    for (double u : at) {
        while (p != last && p->u_end <= u)
            p = p->next;
        double const margin = 1e-12 * (fabs(p->u_start) + fabs(p->u_end) + 1.0);
        if (!(u > p->u_start + margin && u < p->u_end - margin))
            continue;
        PART_OF_HEDGE *rest = new PART_OF_HEDGE(p->sedge);
        rest->u_start = u;
        rest->u_end = p->u_end;
        rest->next = p->next;
        rest->inter = p->inter;
        rest->jump = p->jump;
        p->u_end = u;
        p->next = rest;
        p->inter = nullptr;
        p->jump = 0;
        if (p == last)
            last = rest;
        p = rest;
    }
    return last;
}

// The part (a whole sub-edge) cut as its answer says. The last part made is returned.
PART_OF_HEDGE *parts_by_lines_of_sight(PART_OF_HEDGE *whole) {
    if (lines_of_sight_need_samples())
        return parts_by_samples(whole);
    auto const found = answers->find(whole->sedge);
    sight_answer const r = found != answers->end() ? found->second : answer_by_lines_of_sight(whole->sedge);
    PART_OF_HEDGE *p = whole;
    p->visibility = r.hidden[0];
    for (size_t i = 1; i < r.hidden.size(); ++i)
        p = cut_part(p, r.ends[i], r.hidden[i]);
    return p;
}

}  // namespace

int visibility_of_hedges() {
    // From an eye inside a closed surface (in a sphere's material or in its void) no line may
    // show: nothing to give is then the answer.
    if (!first_hedge_of_list())
        return lines_of_sight_in_use() ? 1 : 0;
    int result = 1;
    int corrected = 0;
    part_chain parts;
    sface_grid_in_use const grid;
    faces_crossed_in_use const crossed;
    bool const by_sight = lines_of_sight_in_use();
    EXCEPTION_BEGIN
    answers_in_use in_use;
    EXCEPTION_TRY
    if (by_sight && !lines_of_sight_need_samples())
        answer_all_by_lines_of_sight();
    for (HEDGE *E = first_hedge_of_list(); E && result; E = E->next) {
        if (!E->curve || !E->sedge || E->sedge->state == 2)
            continue;
        PART_OF_HEDGE *tail = nullptr;
        for (SEDGE *S = E->sedge; S; S = S->next_of_hedge) {
            PART_OF_HEDGE *const head = new PART_OF_HEDGE(S);
            if (tail)
                tail->next = head;
            else
                parts.first = head;
            tail = head;
            if (S->state != 0)
                continue;
            if (by_sight) {
                tail = parts_by_lines_of_sight(head);
                continue;
            }
            for (INTER_OF_SEDGE *x = S->inters; x; x = x->next)
                if (x->other) {
                    tail->part(x);
                    tail = tail->next;
                }
            // Where the line runs through a face of another body (into its material, or through
            // a sheet) the count changes with no outline crossed in the picture: the parts are
            // cut there and tested at their middles.
            std::vector<double> const through = where_the_sedge_runs_through_faces(S);
            if (!through.empty())
                tail = cut_parts_at(head, tail, through);
            // A node exactly behind an outline grazes the body: its count says nothing of the
            // lines leaving it (a sphere's outline touching a plate's in front of it), and the
            // parts are tested at their middles.
            bool const grazing = node_behind_an_outline(S->node_start) || node_behind_an_outline(S->node_end);
            if (!through.empty() || !visibility_of_parts(head) || grazing) {
                // Tested at their middles, the parts are cut too where the sub-edge passes onto a
                // face of another body lying in that face's plane (blocks face to face seen
                // nearly along the face): the answer may change there unseen by the picture.
                std::vector<double> const onto = where_the_sedge_meets_faces_it_lies_in(S);
                if (!onto.empty())
                    tail = cut_parts_at(head, tail, onto);
                new_visibility_of_parts(head);
                // A face turned away or seen edge-on hides nothing in the picture: a middle lying
                // on one whose body its line of sight runs into would be left to faces in front
                // that its line of sight may only graze.
                int const approx = get_phl_evaluation_flag();
                for (PART_OF_HEDGE *p = head; p; p = p == tail ? nullptr : p->next)
                    if (p->visibility == 0 &&
                        sight_runs_into_a_face_it_lies_on(
                            S, E->curve->eval_position(0.5 * (p->u_start + p->u_end), 0, approx)))
                        p->visibility = 1;
                ++corrected;
            }
            for (PART_OF_HEDGE *p = head; p->next && p->next->sedge == S; p = p->next)
                if (p->visibility == 0 || p->next->visibility == 0)
                    precise_position_of_the_intersection(p);
        }
        construct_one_phl_edge(parts.first);
        parts.clear();
        if (stopped())
            result = 0;
    }
    EXCEPTION_CATCH(false)
    parts.clear();
    result = 0;
    phl_stage_error(error_no);
    EXCEPTION_END_NO_RESIGNAL
    if (result && (error_no != 0 || obri_interrupted()))
        sys_error(error_no);
    }
    lose_unowned_silhouette_edges(results_list);
    if (result && corrected > 0 && level(30))
        obri_fprintf(debug_file_ptr, " The visibility of %d sub-edges have been corrected \n", corrected);
    return result;
}

int visibility_of_lines(int (*hook)(void), ENTITY_LIST *results) {
    phl_hook_in_use const in_use(line_hook, hook);
    results_list = results;
    crossings = 0;
    forget_nodes_behind_outlines();
    timer.start();
    int r = 1;
    {
        region_grid grid;
        if (level(30))
            obri_fprintf(debug_file_ptr, " The model is divided in %d regions \n", grid.count);
        bool some = false;
        EXCEPTION_BEGIN
        region_work *work = nullptr;
        EXCEPTION_TRY
        // Judged by the lines of sight, the picture's regions have nothing to add.
        for (int i = 0; i < grid.count && !lines_of_sight_in_use(); ++i) {
            HREGION *region = region_with_number(i);
            work = new region_work;
            r = create_cells(region);
            if (r)
                r = put_nodes_in_cells(region);
            if (r)
                r = visibility_of_nodes(hook, region);
            timer.line("     time for visibility_of_nodes = ");
            if (r)
                r = put_silhouettes_in_cells(region, i);
            timer.line("     time for put_silhouettes_in_cells = ");
            if (r)
                some = true;
            if (r && mini_silhouettes) {
                int x, y, z;
                region->coordinates(x, y, z);
                for (int k = 0; k <= z; ++k)
                    if (HREGION *behind = region_with_coordinates(x, y, k))
                        get_intersections_of_sedges(behind);
                delete_mini_silhouettes();
            }
            timer.line("     time for get_intersections_of_sedges = ");
            delete work;
            work = nullptr;
        }
        if (level(30))
            obri_fprintf(debug_file_ptr, "  %d intersections edge-silhouette \n", crossings);
        if (some)
            r = get_jumps_of_visibility_at_nodes();
        timer.line("     time for get_jumps_of_visibility_at_nodes = ");
        if (r)
            r = visibility_of_hedges();
        timer.line("     time for visibility_of_hedges = ");
        EXCEPTION_CATCH(true)
        delete work;
        work = nullptr;
        EXCEPTION_END
    }
    results_list = nullptr;
    return r;
}
