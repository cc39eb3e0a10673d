// What the mesh attributes and the core's radial order need of the two mesh geometry
// entities, installed at load.

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/radial_order.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"

namespace {

msh_sur *mesh_surface_def(ENTITY *e) {
    return is_MESHSURF(e) ? static_cast<meshsurf const &>(static_cast<MESHSURF *>(e)->equation()).get_msh_sur()
                          : nullptr;
}

com_cur *mesh_curve_def(ENTITY *e) {
    return is_COMPCURV(e) ? static_cast<compcurv const &>(static_cast<COMPCURV *>(e)->equation()).get_com_cur()
                          : nullptr;
}

// A composite edge curve evaluates from below the parameter (side 1) next.
void curve_side_from_below(EDGE *edge) {
    CURVE *g = edge ? edge->geometry() : nullptr;
    if (!is_COMPCURV(g))
        return;
    static_cast<compcurv &>(g->equation_for_update()).set_neighborhood(evaluate_curve_below);
}

// A mesh face's surface answers its next evaluation from the element beside the coedge.
void surface_beside_coedge(COEDGE *coedge, double t) {
    EDGE *edge = coedge ? coedge->edge() : nullptr;
    CURVE *g = edge ? edge->geometry() : nullptr;
    LOOP *loop = coedge ? coedge->loop() : nullptr;
    FACE *face = loop ? loop->face() : nullptr;
    SURFACE *s = face ? face->geometry() : nullptr;
    if (!is_COMPCURV(g) || !is_MESHSURF(s))
        return;
    MESHSURF *m = static_cast<MESHSURF *>(s);
    neighborhood const nb = static_cast<COMPCURV *>(g)->get_neighborhood(
        t, m, coedge->sense() != edge->sense(), face->sense(), evaluate_curve_below, NULL_REF);
    static_cast<meshsurf &>(m->equation_for_update()).set_neighborhood(nb);
}

struct mesh_entity_links_at_load {
    mesh_entity_links_at_load() {
        set_mesh_entity_hooks({is_MESHSURF, mesh_surface_def, is_COMPCURV, mesh_curve_def});
        set_radial_curve_side_hook(curve_side_from_below);
        set_radial_surface_neighborhood_hook(surface_beside_coedge);
    }
} const links_installed;

}  // namespace
