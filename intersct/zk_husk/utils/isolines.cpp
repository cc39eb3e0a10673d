/*
 * Makes parameter lines on the face's transformed surface, cuts them at the boundary and turns the
 * inside pieces into edges. One holder carries the curves and headers from step to step and frees
 * them even when a later step raises.
 */
#include "intersct/zk_husk/utils/isolines.h"

#include <memory>

#include "intersct/kernint/makesil/taper_sil.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/face_curve_edges.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

// The lines and their crossings, freed on every path.
struct face_curves {
    surf_surf_int *curves = nullptr;
    ff_header *headers = nullptr;
    ~face_curves() {
        zk_delete_ff_header(headers);
        zk_delete_ss_list(curves);
    }
};

}  // namespace

void zk_face_nu_nv_isolines(int nu, int nv, FACE *face, transf const &tr, ENTITY_LIST *edges) {
    if (face == nullptr || face->geometry() == nullptr || edges == nullptr || (nu <= 0 && nv <= 0))
        return;
    // Declared before fc, so the surface is destroyed only after the curves made on it.
    std::unique_ptr<surface> sf(face->geometry()->trans_surface(tr));
    box const region = get_face_box(face, is_null_ref(tr) ? nullptr : &tr);
    face_curves fc;
    fc.curves = make_surf_par(*sf, nu, nv, region);
    // NULL_REF has each line cut against its own cross surface.
    zk_trim_curves_to_face(face, tr, *sf, NULL_REF, fc.curves, fc.headers);
    zk_edges_of_trimmed_curves(face, tr, fc.curves, fc.headers, edges);
}
