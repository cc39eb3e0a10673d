#include "hidlines/phl_occlines/occlines.h"

#include <math.h>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_hook.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_talloc/temp_allocator.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

extern module_debug phl_occlines_module_header;

namespace {

constexpr int straight_type = 1;
constexpr int ellipse_type = 2;

bool level(unsigned n) { return phl_occlines_module_header.level >= n; }

struct occluded_interval {
    double from, to;
};

// Storage for one more than the bound: the bound is checked before a slot is written.
constinit occluded_interval intervals[phl_max_occlusions + 1] = {};
constinit SEDGE *occluders[phl_max_occlusions + 1] = {};
constinit int n_intervals = 0;
typedef int (*hook_fn)(void);
constinit hook_fn occlusion_hook = nullptr;

bool stopped() { return occlusion_hook && occlusion_hook() != 0; }

bool has_curve(SEDGE const *s) { return s && s->hedge && s->hedge->curve; }

position point_at(SEDGE const *s, double u) { return s->hedge->curve->eval_position(u); }

bool overlap(occluded_interval const &a, occluded_interval const &b) { return a.from <= b.to && b.from <= a.to; }

ENODE *node_at(SEDGE *s, double u) { return new ENODE(point_at(s, u), 1); }

ellipse const *ellipse_of(SEDGE const *s) {
    return has_curve(s) && s->hedge->curve->type() == ellipse_type ? static_cast<ellipse const *>(s->hedge->curve)
                                                                    : nullptr;
}

// |n . e| of an ellipse's plane, e the direction to the eye at its centre; -1 for other curves.
double facing(SEDGE const *s) {
    ellipse const *c = ellipse_of(s);
    return c ? fabs(c->normal % direction_to_the_eye(c->centre)) : -1.0;
}

bool straight_projected(SEDGE const *s, bool filing) {
    if (!has_curve(s))
        return false;
    if (s->hedge->curve->type() == straight_type)
        return true;
    double const f = facing(s);
    if (f < 0)
        return false;
    return filing ? f < 0.001 : f <= 0.001;
}

bool is_occluder(SEDGE const *t) {
    for (int i = 0; i < n_intervals; ++i)
        if (occluders[i] == t)
            return true;
    return false;
}

par_pos unit_dir(par_pos const &a, par_pos const &b) {
    double const du = b.u - a.u, dv = b.v - a.v, l = sqrt(du * du + dv * dv);
    return l > 0 ? par_pos(du / l, dv / l) : par_pos(0, 0);
}

double cross2(par_pos const &a, par_pos const &b) { return a.u * b.v - a.v * b.u; }

// The point a sub-edge's end is tested at: a shared node is left a little along the curve.
position end_test_point(SEDGE *s, bool at_start, SEDGE *other) {
    ENODE *n = at_start ? s->node_start : s->node_end;
    if (n == other->node_start || n == other->node_end) {
        double const u = at_start ? s->u_start + 0.001 * (s->u_end - s->u_start) : s->u_end + 0.001 * (s->u_start - s->u_end);
        return point_at(s, u);
    }
    return n->position;
}

int model_sense(SEDGE const *s) { return s->hedge && s->hedge->edge ? s->hedge->edge->sense() : 0; }

// Where an occlusion that runs on to one end of the sub-edge stops: at the farther (or the
// nearer) of the two crossings c and d at w0 and w1 when both are found, else at the one found;
// false when neither is.
bool bounding_crossing(int c, int d, double w0, double w1, bool farther, double &w) {
    if (c >= 1 && d >= 1)
        w = farther ? fmax(w0, w1) : fmin(w0, w1);
    else if (c >= 1)
        w = w0;
    else if (d >= 1)
        w = w1;
    else
        return false;
    return true;
}

}  // namespace

void clear_occlusion_table() { n_intervals = 0; }
int occlusion_count() { return n_intervals; }
void occlusion_interval(int i, double &from, double &to) {
    from = intervals[i].from;
    to = intervals[i].to;
}
SEDGE *occluder_of_interval(int i) { return occluders[i]; }
void set_occlusion_hook(int (*hook)(void)) { occlusion_hook = hook; }

int null_projected_sedges() {
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (!has_curve(s) || s->hedge->curve->type() != straight_type || !s->node_start || !s->node_end)
            continue;
        // Seen end-on only when its picture is shorter than resabs: a fixed angle would drop
        // a long line seen just off its direction (a cylinder's silhouette seen near its axis).
        vector const d = s->node_end->position - s->node_start->position;
        unit_vector const e = direction_to_the_eye(s->node_start->position);
        vector const x = e * d;
        if (x % x < resabs * resabs)
            s->state = 2;
    }
    return stopped() ? 0 : 1;
}

int occluded_point_of_sedge(COSEDGE *c, double u, HFACE *H) {
    position const P = point_at(c->sedge, u);
    unit_vector const D = direction_inside_the_face(H, c, P, nullptr);
    double const x = D % direction_to_the_eye(P);
    if (x > 0.001)
        return 1;
    if (x < -0.001)
        return -1;
    return 0;
}

int occlusion_of_lines_of_null_sfaces() {
    int const on = get_occlusion_switch();
    for (SFACE *F = first_sface_of_list(); F; F = F->next) {
        if (!F->sloop || !F->hface || F->hface->state != 1)
            continue;
        int m = 1;
        if (on) {
            m = 3;
            for (SLOOP *L = F->sloop; L && m == 3; L = L->next_of_sface) {
                COSEDGE *c = L->cosedge;
                for (int guard = 0; c && guard < 1000000; ++guard) {
                    if (c->sedge && c->sedge->state == 4) {
                        m = 1;
                        break;
                    }
                    c = c->next_in_loop;
                    if (c == L->cosedge)
                        break;
                }
            }
        }
        for (SLOOP *L = F->sloop; L; L = L->next_of_sface) {
            COSEDGE *const first = L->cosedge;
            if (!first || !has_curve(first->sedge))
                continue;
            COSEDGE *c = first;
            for (int guard = 0; c && guard < 1000000; ++guard) {
                SEDGE *S = c->sedge;
                // The free circle of an open tube seen along its axis (its one co-sub-edge its
                // own partner) is seen through the tube: a line of sight along the wall from it,
                // turned by a tiny angle, never meets the wall again. Where the circle bounds
                // another face too, the wall keeps it, as it does a solid's; a plane seen
                // edge-on is one line in the picture and keeps its edges.
                bool const free_circle =
                    c->partner == c && F->hface->surface && F->hface->surface->type() == 2;  // a cone
                if (S && has_curve(S) && S->state < 2 && !free_circle) {
                    if (L->kind == 1) {
                        S->state = m;
                    } else {
                        int const a = occluded_point_of_sedge(c, S->u_start, F->hface);
                        int const b = occluded_point_of_sedge(c, S->u_end, F->hface);
                        if (a >= 0 && b >= 0) {
                            if (a == 0 && b == 0) {
                                if (occluded_point_of_sedge(c, S->u_mid(), F->hface) == 1)
                                    S->state = m;
                            } else {
                                S->state = m;
                            }
                        }
                    }
                }
                c = c->next_in_loop;
                if (c == first)
                    break;
            }
        }
        if (stopped())
            return 0;
    }
    return 1;
}

int put_occluded_interval(SEDGE *S, SEDGE *T, parameter a, parameter b) {
    if (b - a < 0.001)
        return 1;
    if (n_intervals >= phl_max_occlusions) {
        if (level(30))
            obri_fprintf(debug_file_ptr, " Too many occlusion intervals for the edge \n");
        return 0;
    }
    occluders[n_intervals] = T;
    double const lo = S->u_start, hi = S->u_end;
    double const need = 0.001 * (hi - lo);
    auto take = [&](double f, double t) {
        double const from = f > lo ? f : lo, to = t < hi ? t : hi;
        if (to - from > need) {
            intervals[n_intervals] = {from, to};
            ++n_intervals;
            return true;
        }
        return false;
    };
    if (take(a, b))
        return 1;
    curve const *c = has_curve(S) ? S->hedge->curve : nullptr;
    if (c && c->periodic()) {
        double const P = c->param_period();
        if (!take(a + P, b + P))
            take(a - P, b - P);
    }
    return 1;
}

int put_the_occlusions(SEDGE *S) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = 0; i < n_intervals; ++i)
            for (int j = i + 1; j < n_intervals;) {
                if (overlap(intervals[i], intervals[j])) {
                    intervals[i].from = fmin(intervals[i].from, intervals[j].from);
                    intervals[i].to = fmax(intervals[i].to, intervals[j].to);
                    intervals[j] = intervals[n_intervals - 1];
                    occluders[j] = occluders[n_intervals - 1];
                    --n_intervals;
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
    double const end = S->u_end;
    for (int i = 0; i < n_intervals; ++i) {
        occluded_interval const I = intervals[i];
        for (SEDGE *K = S; K;) {
            double const k0 = K->u_start, k1 = K->u_end;
            occluded_interval const J = {k0 + 0.001, k1 - 0.001};
            double const tol = 0.001 * (k1 - k0);
            if (overlap(J, I)) {
                if (J.from >= I.from && J.to <= I.to) {
                    K->state = 3;
                } else if (J.from <= I.from && J.to >= I.to) {
                    put_node_on_sedge(node_at(K, I.from), K, I.from);
                    if (SEDGE *K2 = K->next_of_hedge) {
                        put_node_on_sedge(node_at(K2, I.to), K2, I.to);
                        K2->state = 3;
                    }
                } else if (I.from - k0 <= tol) {
                    if (k1 - I.to > tol) {
                        put_node_on_sedge(node_at(K, I.to), K, I.to);
                        K->state = 3;
                    }
                } else {
                    put_node_on_sedge(node_at(K, I.from), K, I.from);
                    if (K->next_of_hedge)
                        K->next_of_hedge->state = 3;
                }
            }
            if (K->u_end >= end)
                break;
            K = K->next_of_hedge;
        }
    }
    return 1;
}

int print_occlusion() {
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (s->state != 3)
            continue;
        int const straight = has_curve(s) && s->hedge->curve->type() == straight_type;
        obri_fprintf(debug_file_ptr,
                     straight ? "\n The straight edge %d is occluded in the interval "
                              : "\n The curved edge %d is occluded in the interval ",
                     s->hedge ? (int)s->hedge->number : -1);
        obri_fprintf(debug_file_ptr, " %f %f \n", (double)s->u_start, (double)s->u_end);
        if (s->node_start && s->node_end) {
            position const a = s->node_start->position, b = s->node_end->position;
            obri_fprintf(debug_file_ptr, " between the coordinates %f %f %f  and  %f %f %f \n", a.x(), a.y(), a.z(),
                         b.x(), b.y(), b.z());
        }
    }
    return 1;
}

int occlusion_of_straight_projected_sedges(SEDGE *S, SEDGE *T) {
    double t = 0;
    int const a = intersection_view_sedge(end_test_point(S, true, T), T, t);
    int const b = intersection_view_sedge(end_test_point(S, false, T), T, t);
    if (a >= 1 && b >= 1)
        return 1;
    if (a < 0 && b < 0) {
        put_occluded_interval(S, T, S->u_start, S->u_end);
        return 1;
    }
    double w0 = 0, w1 = 0;
    int const c = intersection_view_sedge(end_test_point(T, true, S), S, w0);
    int const d = intersection_view_sedge(end_test_point(T, false, S), S, w1);
    if (T->node_start == S->node_start)
        w0 = S->u_start;
    else if (T->node_start == S->node_end)
        w0 = S->u_end;
    if (T->node_end == S->node_start)
        w1 = S->u_start;
    else if (T->node_end == S->node_end)
        w1 = S->u_end;
    double w = 0;
    if (a < 0) {
        if (!bounding_crossing(c, d, w0, w1, true, w))
            return 1;
        put_occluded_interval(S, T, S->u_start, w);
    } else if (b < 0) {
        if (!bounding_crossing(c, d, w0, w1, false, w))
            return 1;
        put_occluded_interval(S, T, w, S->u_end);
    } else if (a == 0 && b == 0 && c >= 1 && d >= 1) {
        put_occluded_interval(S, T, fmin(w0, w1), fmax(w0, w1));
    }
    return 1;
}

namespace {

// The work, with the sub-edges it files in the cells taken out again however it ends (an error
// goes on after). Answers 1.
template <class F>
int with_sedges_in_cells(F work) {
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    work();
    EXCEPTION_CATCH(true)
    delete_sedges_in_cells();
    EXCEPTION_END
    return 1;
}

}  // namespace

int occlusion_of_straight_projected_lines() {
    return with_sedges_in_cells([] {
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
            if (s->state < 2 && straight_projected(s, true))
                put_sedge_in_cells(s);
        for (SEDGE *S = first_sedge_of_list(); S; S = S->next) {
            if (S->state >= 2 || !straight_projected(S, false))
                continue;
            clear_occlusion_table();
            int c0, r0, c1, r1;
            get_row_and_line_of_xy_box(S->xy_box, c0, r0, c1, r1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    PCELL *cell = get_cell_with_row_and_line(c, r);
                    for (SEDGE_IN_PCELL *si = cell ? cell->sedges : nullptr; si; si = si->next) {
                        SEDGE *T = si->sedge;
                        if (T == S || T->state == 3)
                            continue;
                        if (!(S->xy_box && T->xy_box))
                            continue;
                        par_box const both = S->xy_box & T->xy_box;
                        par_pos const lo = both.low(), hi = both.high();
                        if (hypot(hi.u - lo.u, hi.v - lo.v) < resabs)
                            continue;
                        if (!S->node_start || !S->node_end || !T->node_start || !T->node_end)
                            continue;
                        par_pos const a0 = par_pos_on_projection_plane(S->node_start->position);
                        par_pos const a1 = par_pos_on_projection_plane(S->node_end->position);
                        par_pos const b0 = par_pos_on_projection_plane(T->node_start->position);
                        par_pos const b1 = par_pos_on_projection_plane(T->node_end->position);
                        par_pos const da = unit_dir(a0, a1);
                        if (fabs(cross2(unit_dir(b0, b1), da)) > 1e-12 ||
                            fabs(cross2(unit_dir(a0, b0), da)) > 1e-12)
                            continue;
                        if (!is_occluder(T))
                            occlusion_of_straight_projected_sedges(S, T);
                    }
                }
            if (n_intervals > 0)
                put_the_occlusions(S);
        }
    });
}

int occlusion_of_a_curve(SEDGE *S, SEDGE *T) {
    if (S == T || S->hedge->curve == T->hedge->curve)
        return 0;
    ellipse const *E1 = ellipse_of(S), *E2 = ellipse_of(T);
    if (!E1 || !E2)
        return 0;
    unit_vector const e = direction_to_the_eye(E1->centre);
    vector const dc = E2->centre - E1->centre;
    // Exactly behind only when the pictures of the centres are within resabs: a fixed angle
    // would shift a far circle of a long cylinder seen near its axis onto the near one.
    vector const across = dc * e;
    if (across % across >= resabs * resabs || dc % e < 0)
        return 0;
    // From an eye at a point the nearer curve's picture is the larger by the ratio of the
    // distances: the pictures are the same only where T, scaled about the eye to S's distance,
    // is S (two equal circles on one axis, the ends of a hole, are not).
    double scale = 1.0;
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    if (perspective) {
        double const d1 = (E1->centre - eye).len(), d2 = (E2->centre - eye).len();
        if (d2 < resabs)
            return 0;
        scale = d1 / d2;
    }
    if (fabs(scale * E2->major_axis.len() - E1->major_axis.len()) > resabs ||
        fabs(E1->radius_ratio - E2->radius_ratio) > resnor)
        return 0;
    if (E1->radius_ratio < 1 - resnor) {
        vector const x = normalise(E1->major_axis) * normalise(E2->major_axis);
        if (x % x > resabs * resabs)
            return 0;
    }
    if (S->node_start == S->node_end && T->node_start == T->node_end) {
        S->state = 3;
        return 1;
    }
    // The point of S on the line of sight of T's point at u.
    auto on_S = [&](double u) { return E1->centre + scale * (E2->eval_position(u) - E2->centre); };
    parameter w0 = E1->param(on_S(T->u_start));
    S->get_param_in_period(w0);
    parameter w1 = 0.0;
    if (T->node_start == S->node_end) {
        w1 = w0 + 2 * 3.1415926535898;
    } else if (T->node_start == T->node_end) {
        // A closed occluder covers the whole period: taken as wrapping from w0 round to w0, not
        // left to the rounding of its end's parameter.
        w1 = w0;
    } else {
        w1 = E1->param(on_S(T->u_end));
        S->get_param_in_period(w1);
    }
    int k = E1->normal % E2->normal < 0 ? -1 : 1;
    if (model_sense(S) != model_sense(T))
        k = -k;
    if (k < 0) {
        parameter const x = w0;
        w0 = w1;
        w1 = x;
    }
    if (w1 > w0) {
        put_occluded_interval(S, T, w0, w1);
    } else {
        put_occluded_interval(S, T, w0, E1->param_period());
        put_occluded_interval(S, T, 0.0, w1);
    }
    return 0;
}

int occlusion_of_curved_projected_lines() {
    return with_sedges_in_cells([] {
        for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
            if (s->state == 4 || !s->node_start || !s->node_end || facing(s) <= 1 - 0.001)
                continue;
            if (s->node_start != s->node_end) {
                par_pos const a = par_pos_on_projection_plane(s->node_start->position);
                par_pos const b = par_pos_on_projection_plane(s->node_end->position);
                if (hypot(b.u - a.u, b.v - a.v) < resabs)
                    continue;
            }
            put_sedge_in_cells(s);
        }
        for (PCELL *cell = first_cell_of_list(); cell && cell != last_cell_of_list(); ++cell)
            for (SEDGE_IN_PCELL *si = cell->sedges; si; si = si->next) {
                SEDGE *S = si->sedge;
                if (S->state == 3)
                    continue;
                clear_occlusion_table();
                for (SEDGE_IN_PCELL *ti = cell->sedges; ti; ti = ti->next) {
                    SEDGE *T = ti->sedge;
                    if (T == S || T->state == 3 || is_occluder(T))
                        continue;
                    if (occlusion_of_a_curve(S, T) == 1)
                        break;
                }
                if (n_intervals > 0)
                    put_the_occlusions(S);
            }
    });
}

int occlusion_of_lines() {
    if (stopped())
        return 0;
    occlusion_of_straight_projected_lines();
    if (stopped())
        return 0;
    occlusion_of_curved_projected_lines();
    if (stopped())
        return 0;
    return 1;
}

int get_occlusions(int (*hook)(void)) {
    phl_hook_in_use const in_use(occlusion_hook, hook);
    if (!null_projected_sedges())
        return 0;
    if (!occlusion_of_lines_of_null_sfaces())
        return 0;
    if (get_occlusion_switch()) {
        temp_allocator *const outer = phl_cell_allocator;
        phl_cell_allocator = new temp_allocator;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
        set_new_projection(0);
        set_view_limits_of_sedges();
        create_cells(nullptr);
        occlusion_of_lines();
        delete_list_of_cells();
        set_new_projection(1);
        set_view_limits_of_sedges();
        EXCEPTION_CATCH(false)
        delete_list_of_cells();
        EXCEPTION_END_NO_RESIGNAL
        delete phl_cell_allocator;
        phl_cell_allocator = outer;
        if (error_no != 0 || obri_interrupted())
            sys_error(error_no);
        }
    }
    if (level(40))
        print_occlusion();
    return 1;
}
