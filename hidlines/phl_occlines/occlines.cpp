#include "hidlines/phl_occlines/occlines.h"

#include <math.h>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

extern module_debug phl_occlines_module_header;

namespace {

constexpr int straight_type = 1;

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
        vector const d = s->node_end->position - s->node_start->position;
        unit_vector const t = normalise(d);
        unit_vector const e = direction_to_the_eye(s->node_start->position);
        vector const x = e * t;
        if (x % x < 0.001 * 0.001)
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
                if (S && has_curve(S) && S->state < 2) {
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
