// The driver's own stages between the view model and the visibility: outline sums, smooth
// sub-edges, sub-edges filed at their nodes, and the view limits.

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "kernel/kerngeom/curve/curve.h"

namespace {

// Without a hook, nothing stops the stage.
bool stopped() {
    int (*hook)() = get_phl_interrupted();
    return hook && hook() != 0;
}

// Once true, the path from co-edge to hface can be followed without further null checks.
bool in_sface(COSEDGE const *c) { return c && c->sloop && c->sloop->sface && c->sloop->sface->hface; }

}  // namespace

int get_silhouettes_of_sedges() {
    if (!first_sloop_of_list())
        return 1;
    for (SLOOP *l = first_sloop_of_list(); l; l = l->next) {
        SFACE *F = l->sface;
        COSEDGE *first = l->cosedge;
        if (!F || F->sense == 0 || !F->hface || !first || !first->sedge->hedge || !first->sedge->hedge->curve)
            continue;
        COSEDGE *c = first;
        // Bounds the walk should the ring never lead back to its first co-edge.
        int guard = 0;
        do {
            // With senses of 1 and -1, opposite co-edges on two faces turned alike sum to 0;
            // turning one face makes it 2 or -2, marking an outline. The sums must be complete
            // before get_smooth_sedges reads them.
            c->sedge->silhouette += c->sense * F->hface->sense * F->sense;
            c = c->next_in_loop;
        } while (c && c != first && ++guard < 10000000);
    }
    return stopped() ? 0 : 1;
}

int get_smooth_sedges() {
    double const cosine = get_smooth_cosine();
    // A cosine of 1 means a smooth angle of 0, so no edge can qualify.
    if (cosine == 1.0 || !first_sedge_of_list())
        return 1;
    int const approx = get_phl_evaluation_flag();
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (!s->hedge || !s->hedge->curve || s->silhouette != 0)
            continue;
        COSEDGE *a = s->cosedge;
        COSEDGE *b = a ? a->partner : nullptr;
        // Requires two co-edges that are each other's partner, both on faces; borders and longer
        // partner rings are passed over.
        if (!a || !b || b == a || b->partner != a || !in_sface(a) || !in_sface(b))
            continue;
        HFACE *fa = a->sloop->sface->hface, *fb = b->sloop->sface->hface;
        if ((fa->state == 1) != (fb->state == 1))
            continue;
        position const p = s->hedge->curve->eval_position(s->u_mid(), 0, approx);
        // The normals are compared at the middle parameter only. For a 20 degree limit the cosine
        // is about 0.940, so normals 10 degrees apart, about 0.985, make the edge smooth.
        if (fa->normal(p, NULL_REF) % fb->normal(p, NULL_REF) > cosine)
            s->state = 4;
    }
    return stopped() ? 0 : 1;
}

int assign_sedges_to_nodes() {
    // Sub-edges marked smooth have state 4 and so are not filed.
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        if (s->state == 0) {
            if (s->node_start)
                new SEDGE_TO_NODE(s->node_start, s);
            if (s->node_end)
                new SEDGE_TO_NODE(s->node_end, s);
        }
    return 1;
}

int set_view_limits_of_sedges() {
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        s->set_view_limits();
    return 1;
}

int set_view_limits_of_sfaces() {
    for (SFACE *f = first_sface_of_list(); f; f = f->next)
        f->set_view_limits();
    return 1;
}
