#include "hidlines/phl_hidden_turned/hidden_turned.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_hook.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

typedef int (*hook_fn)(void);
constinit hook_fn turned_hook = nullptr;
constinit HFACE *current_face = nullptr;

constexpr int torus_type = 4;
constexpr int spline_type = 10;
constexpr int intcurve_type = 11;

bool in_sface(COSEDGE const *c) { return c && c->sloop && c->sloop->sface; }

// The mini-edges of the sub-edge being examined, freed on every path.
struct medge_chain {
    MEDGE *first = nullptr;
    ~medge_chain() { clear(); }
    void clear() {
        if (first)
            delete_medges(first);
        first = nullptr;
    }
};

}  // namespace

int get_turning_points_of_hedge(HEDGE *E) {
    int result = 1;
    medge_chain chain;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    [&] {
        SEDGE *S = E->sedge;
        COSEDGE *K = S ? S->cosedge : nullptr;
        COSEDGE *K2 = K ? K->partner : nullptr;
        if (!in_sface(K) || !E->curve || !in_sface(K2))
            return;
        bool both = true;
        if (K->sloop->sface->sense == 0 || K2->sloop->sface->sense == 0) {
            both = false;
            if (K->sloop->sface->sense == 0)
                K = K2;
        }
        int const approx = get_phl_evaluation_flag();
        curve const *c = E->curve;
        HFACE *face = current_face ? current_face : K->sloop->sface->hface;
        position const P0 = S->node_start ? S->node_start->position : c->eval_position(S->u_start, 0, approx);
        unit_vector const D = direction_inside_the_face(face, K, P0, nullptr);
        int sigma = direction_to_the_eye(P0) % D > 0 ? 1 : -1;
        for (; S; S = S->next_of_hedge) {
            chain.clear();
            chain.first = medges_of_sedge(S);
            MEDGE *const m0 = chain.first;
            if (!m0)
                continue;
            // The picture's tangent is e x T = b n along a silhouette (T = a e + b (n x e), n the
            // face's normal): the silhouette turns back where b changes sign. e x T itself
            // turns with the normal, by half a turn round a tube, so its own sign says nothing.
            position P;
            unit_vector T, e;
            // (0 where the picture's tangent is too short to say.)
            auto across = [&](double u, bool sure) {
                P = c->eval_position(u, 0, approx);
                T = c->eval_direction(u, 0, approx);
                e = direction_to_the_eye(P);
                vector const W = e * T;
                return !sure || W % W > 0.0001 ? W % face->normal(P, NULL_REF) : 0.0;
            };
            // b at eight points of each mini-edge: two turns may lie within one (a torus's inner
            // silhouette seen obliquely turns back and forth within a tenth of its length). A
            // turning node at an end is left out, as the turn there is known.
            bool const turn_at_start = S->node_start && S->node_start->kind == 3;
            bool const turn_at_end = S->node_end && S->node_end->kind == 3;
            std::vector<double> at;
            for (MEDGE *m = m0; m; m = m->next) {
                for (int j = m == m0 && turn_at_start ? 1 : 0; j < 8; ++j)
                    at.push_back(m->u_start + j / 8.0 * (m->u_end - m->u_start));
                if (!m->next && !turn_at_end)
                    at.push_back(m->u_end);
            }
            double const near_end = 1e-6 * (S->u_end - S->u_start);
            size_t i = 0;
            double b = 0;
            for (; i < at.size(); ++i)
                if ((b = across(at[i], true)) != 0)
                    break;
            if (i >= at.size())
                continue;
            double u_sure = at[i];
            bool turned = false;
            double u = 0;
            for (++i; i < at.size(); ++i) {
                double const b_prev = b;
                b = across(at[i], true);
                if (b == 0) {
                    b = b_prev;
                    continue;
                }
                double const from = u_sure;
                u_sure = at[i];
                if (b_prev * b > 0)
                    continue;
                // Halved to the double's precision: the turn is where the line's visibility
                // changes.
                u = from;
                double h = 0.5 * (at[i] - from);
                double const eps = 1e-13 * (fabs(from) + fabs(at[i]) + 1);
                double ba = b_prev;
                while (fabs(h) > eps) {
                    u += h;
                    double const bn = across(u, false);
                    if (bn * ba < 0) {
                        h = -h;
                        ba = bn;
                    }
                    h /= 2;
                }
                turned = true;
                break;
            }
            if (turned && u > S->u_start + (turn_at_start ? near_end : 0.0) &&
                u < S->u_end - (turn_at_end ? near_end : 0.0)) {
                P = c->eval_position(u, 0, approx);
                T = c->eval_direction(u, 0, approx);
                e = direction_to_the_eye(P);
                put_node_on_sedge(new ENODE(P, 3), S, u);
                if (T % e <= 0) {
                    if ((both || sigma > 0) && S->next_of_hedge)
                        new INTER_OF_SEDGE(S->next_of_hedge, u, nullptr, 0.0);
                } else if (both || sigma < 0) {
                    new INTER_OF_SEDGE(S, u, nullptr, 0.0);
                }
                sigma = -sigma;
                if (in_sface(S->cosedge))
                    S->cosedge->sloop->sface->hface->state = 3;
            }
            chain.clear();
            if (turned_hook && turned_hook() != 0) {
                result = 0;
                return;
            }
        }
    }();
    EXCEPTION_CATCH(false)
    chain.clear();
    result = 0;
    EXCEPTION_END_NO_RESIGNAL
    }
    return result;
}

int visibility_of_turned_hedges(int (*hook)(void)) {
    phl_hook_in_use const in_use(turned_hook, hook);
    for (HEDGE *E = first_hedge_of_list(); E; E = E->next) {
        SEDGE *S = E->sedge;
        COSEDGE *K = S ? S->cosedge : nullptr;
        if (!in_sface(K))
            continue;
        current_face = K->sloop->sface->hface;
        int const st = current_face->surface ? current_face->surface->type() : 0;
        if ((st == torus_type || st == spline_type) && E->curve && E->curve->type() == intcurve_type && E->face)
            get_turning_points_of_hedge(E);
    }
    current_face = nullptr;
    return 1;
}
