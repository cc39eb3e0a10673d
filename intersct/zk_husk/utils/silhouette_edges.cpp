#include "intersct/zk_husk/utils/silhouette_edges.h"

#include <memory>

#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/meshsupport/mesh_silhouettes.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "intersct/zk_husk/utils/face_curve_edges.h"
#include "intersct/zk_husk/utils/trim_curves.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/surface/meshsurf.h"

void (*zk_silhouette_edge_probe)(int) = nullptr;

namespace {

// The silhouette curves with their crossings and the plane that holds them, freed on every path.
struct face_silhouette {
    surf_surf_int *curves = nullptr;
    ff_header *headers = nullptr;
    surface *plane = nullptr;
    ~face_silhouette() {
        zk_delete_ff_header(headers);
        zk_delete_ss_list(curves);
        delete plane;
    }
};

// A mesh trims its silhouette to the face itself, in the face's own coordinates: the view is
// taken there and the pieces brought out by tr.
surf_surf_int *mesh_face_silhouette(FACE *face, transf const &tr, position const &eye, position const &target,
                                    int perspective) {
    transf const back = is_null_ref(tr) ? transf() : tr.inverse();
    position const e = eye * back, t = target * back;
    vector const d = e - t;
    if (!perspective && !(d.len() >= resabs))
        return nullptr;
    view_spec const view = perspective ? view_spec(e) : view_spec(normalise(d));
    meshsurf const &mesh = static_cast<meshsurf const &>(face->geometry()->equation());
    surface *aux = nullptr;
    surf_surf_int *out = mesh_silhouettes(mesh, view, get_face_box(face), face, aux);
    if (!is_null_ref(tr))
        for (surf_surf_int *r = out; r; r = r->next)
            if (r->int_curve)
                *r->int_curve *= tr;
    return out;
}

}  // namespace

void zk_make_silhouette_edges(FACE *face, transf const &tr, position const &eye, position const &target,
                              int perspective, ENTITY_LIST *edges) {
    if (face == nullptr || face->geometry() == nullptr || edges == nullptr)
        return;
    face_silhouette fs;
    if (face->geometry()->equation().type() == 30) {
        fs.curves = mesh_face_silhouette(face, tr, eye, target, perspective);
    } else {
        vector const d = eye - target;
        if (!perspective && !(d.len() >= resabs))
            return;
        // The surface as the face looks, so that the curves and their plane run the way the
        // trimming reads the face's coedges.
        std::unique_ptr<surface> sf(face->geometry()->trans_surface(tr, face->sense() != 0));
        box const region = get_face_box(face, is_null_ref(tr) ? nullptr : &tr);
        fs.curves = perspective ? make_surf_persp_sil(*sf, eye, region, fs.plane)
                                : make_surf_parallel_sil(*sf, d, region, fs.plane);
        // The plane that holds every curve cuts the boundary for them all at once.
        zk_trim_curves_to_face(face, tr, *sf, fs.plane ? *fs.plane : static_cast<surface const &>(NULL_REF),
                               fs.curves, fs.headers);
    }
    zk_edges_of_trimmed_curves(face, tr, fs.curves, fs.headers, edges, zk_silhouette_edge_probe);
}

outcome api_silhouette_edges(FACE *face, transf const &tr, position const &eye, position const &target,
                             int perspective, ENTITY_LIST *edges) {
    API_BEGIN
        if (api_check_on()) {
            check_face(face);
            check_pos_length((eye - target).len(), "direction");
        }
        zk_make_silhouette_edges(face, tr, eye, target, perspective, edges);
    API_END
    return result;
}
