#include "hidlines/phl_geo_func/geo_func.h"

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "kernel/kerngeom/curve/curve.h"

namespace {

curve const *curve_of(COSEDGE const *k) {
    return k && k->sedge && k->sedge->hedge ? k->sedge->hedge->curve : nullptr;
}

bool ends_at(COSEDGE const *k, ENODE const *node) {
    return k && k->sedge && (k->sedge->node_start == node || k->sedge->node_end == node);
}

}  // namespace

unit_vector direction_inside_the_face(HFACE *hface, COSEDGE *k, position const &p, ENODE *node) {
    unit_vector const none(0.0, 0.0, 0.0);
    if (k == nullptr)
        return none;
    if (hface == nullptr)
        hface = k->sloop && k->sloop->sface ? k->sloop->sface->hface : nullptr;
    if (hface == nullptr)
        return none;
    if (curve_of(k) == nullptr) {
        // A degenerate piece: the nearest piece with geometry on the node's side, each piece
        // visited once at most.
        bool forward = node && k->next_in_loop && k->next_in_loop->sedge &&
                       k->next_in_loop->sedge->node_start == node;
        bool backward = !forward && node && k->prev_in_loop && k->prev_in_loop->sedge &&
                        k->prev_in_loop->sedge->node_start == node;
        if (!forward && !backward)
            return none;
        COSEDGE *const start = k;
        do {
            k = forward ? k->next_in_loop : k->prev_in_loop;
        } while (k && k != start && curve_of(k) == nullptr);
        if (k == nullptr || curve_of(k) == nullptr)
            return none;
    }
    unit_vector const n = hface->normal(p, NULL_REF);
    unit_vector const t = curve_of(k)->point_direction(p);
    vector d = (double)(-hface->sense * k->sense) * (t * n);
    COSEDGE *neighbour = nullptr;
    if (node) {
        if (ends_at(k->next_in_loop, node))
            neighbour = k->next_in_loop;
        else if (ends_at(k->prev_in_loop, node))
            neighbour = k->prev_in_loop;
    }
    if (neighbour)
        d += direction_inside_the_face(hface, neighbour, p, nullptr);
    return unit_vector(d.x(), d.y(), d.z());
}

int front_or_back_side_of_face(SEDGE *s, ENODE *node, unit_vector const &d) {
    curve const *c = s && s->hedge ? s->hedge->curve : nullptr;
    if (c == nullptr)
        return 0;
    position const p = node ? node->position : c->eval_position(s->u_mid(), 0, get_phl_evaluation_flag());
    if (COSEDGE *const first = s->cosedge) {
        COSEDGE *k = first;
        do {
            if (k->sloop && k->sloop->sface && k->sloop->sface->hface) {
                double const cosine = d % direction_inside_the_face(nullptr, k, p, node);
                if (cosine > 0.001)
                    return 1;
                if (cosine < -0.001)
                    return -1;
            }
            k = k->partner;
        } while (k && k != first);
    }
    return 0;
}
