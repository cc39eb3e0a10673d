/*
 * Cuts intersection curves down to a face, and uses that to find a point inside the face. The
 * interior search slices the face's surface with a plane across an edge, trims the resulting
 * curves against the face, and takes the middle of the first stretch marked as inside. Curves and
 * headers are two lists walked in step, so trimming makes a header even for a record without a
 * curve. A guard frees the headers on the way out unless trimming has succeeded and left them to
 * the caller.
 */
#include "intersct/kerndata/makeint/trim_line.h"

#include <memory>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/cross_surface.h"
#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

namespace {

bool traced() { return geometry_module_header.level >= 30 && debug_file_ptr; }

transf const *as_pointer(transf const &tr) { return is_null_ref(tr) ? nullptr : &tr; }

// The middle of a range; an open end gives way to the bounded one, and a range open at both
// ends to 0.
double middle(interval const &i) {
    if (i.finite())
        return i.mid_pt();
    if (i.finite_below())
        return i.start_pt();
    if (i.finite_above())
        return i.end_pt();
    return 0.0;
}

// Holds a reference to the caller's pointer, so it frees the list as it stands at scope exit,
// however far it has grown, and leaves null behind. Clearing armed hands the headers over instead.
struct headers_owner {
    ff_header *&headers;
    bool armed = true;
    ~headers_owner() {
        if (armed) {
            zk_delete_ff_header(headers);
            headers = nullptr;
        }
    }
};

// Prefers a coedge whose edge has a curve, from the first loop that offers one. Failing that it
// answers the first loop's start, and null for a face without loops. The loop count ends the walk
// if the loops form a ring.
COEDGE *test_coedge(FACE *face) {
    int const loops = reachable_loops(face->loop());
    LOOP *l = face->loop();
    for (int n = 0; l && n < loops; ++n, l = l->next())
        for (coedge_walk w(l->start()); !w.done(); w.advance())
            if (w.current()->edge() && w.current()->edge()->geometry())
                return w.current();
    return face->loop() ? face->loop()->start() : nullptr;
}

}  // namespace

surf_surf_int *trim_line_to_face(FACE *face, transf const &tr, surface const &sf, surf_surf_int *curves,
                                 ff_header *&headers, surface const &sf2) {
    if (curves == nullptr)
        return nullptr;
    box const face_box = get_face_box(face, as_pointer(tr));
    if (is_null_ref(sf2)) {
        // Detached so that the trimming below sees a list of one; the remainder goes back to the
        // caller.
        surf_surf_int *rest = curves->next;
        curves->next = nullptr;
        headers = new ff_header();
        if (curves->int_curve == nullptr)
            return rest;
        headers_owner made{headers};
        std::unique_ptr<surface> X(cross_surface(*curves->int_curve, sf,
                                                 curves->pcurve1 ? *curves->pcurve1
                                                                 : static_cast<pcurve const &>(NULL_REF)));
        if (X) {
            box const region = curves->int_curve->bound(face_box) & face_box;
            int_face_surf(face, tr, *X, curves, headers, region);
        }
        made.armed = false;
        return rest;
    }
    headers = nullptr;
    headers_owner made{headers};
    box region;
    bool have_region = false;
    for (surf_surf_int *c = curves; c; c = c->next) {
        headers = new ff_header(headers);
        if (c->int_curve == nullptr)
            continue;
        box const b = c->int_curve->bound(face_box) & face_box;
        // The first box is taken as it is and later ones are united with it.
        region = have_region ? region | b : b;
        have_region = true;
    }
    int_face_surf(face, tr, sf2, curves, headers, have_region ? region : face_box);
    made.armed = false;
    return nullptr;
}

int find_interior_point(FACE *face, position &p, par_pos &uv) {
    if (traced()) {
        obri_fprintf(debug_file_ptr, "find_interior_point: face ");
        debug_pointer(face, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    if (face == nullptr || face->geometry() == nullptr)
        return 0;
    surface const &surf = face->geometry()->equation();
    COEDGE *c = test_coedge(face);
    if (c == nullptr) {
        par_box const range = surf.param_range();
        par_pos const mid(middle(range.u_range()), middle(range.v_range()));
        p = surf.eval_position(mid);
        if (!is_null_ref(uv))
            uv = mid;
        if (traced()) {
            obri_fprintf(debug_file_ptr, "find_interior_point: no loops, point ");
            p.debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
        return 1;
    }
    if (traced()) {
        obri_fprintf(debug_file_ptr, "find_interior_point: test coedge ");
        debug_pointer(c, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    std::unique_ptr<plane> P;
    if (c->edge() && c->edge()->geometry()) {
        // The plane stands square to the edge at its middle, so the cut curve crosses the edge
        // there instead of running along it.
        P.reset(new plane(coedge_mid_pos(c), coedge_mid_dir(c)));
    } else {
        position const root = c->start()->geometry()->coords();
        unit_vector const n = surf.point_outdir(root);
        // The cut's normal is perpendicular to the surface normal, so the plane contains that
        // normal. A length under 0.5 means n is within 30 degrees of the x axis; the cross product
        // with y is then at least 0.86 long.
        vector cut = n * x_axis;
        if (cut.len() < 0.5)
            cut = n * y_axis;
        P.reset(new plane(root, normalise(cut)));
    }
    // The face's surface first: the face-surface intersection reads the first entry of each
    // record's pairs as the face's side.
    surf_surf_list_owner curves{int_surf_surf(surf, nullptr, NULL_REF, *P, nullptr, NULL_REF, get_face_box(face))};
    // Turned after the curves are made, so they keep the direction given by the unturned plane
    // while the trimming sees the face's sense.
    if (face->sense() != 0)
        P->negate();
    ff_header *headers = nullptr;
    headers_owner held{headers};
    trim_line_to_face(face, NULL_REF, surf, curves.list, headers, *P);
    int found = 0;
    surf_surf_int *ci = curves.list;
    for (ff_header *h = headers; ci && h && !found; ci = ci->next, h = h->next) {
        curve const *ic = ci->int_curve;
        if (ic == nullptr)
            continue;
        for (face_face_int *r = h->ff_list; r && !found; r = r->next) {
            if (r->after_cont != cont_in)
                continue;
            // Parameters 2 and 6 give 4. The last record of a closed curve pairs with the first
            // one a period on: 5 and 1 with period 6.28 give 6.14. On an open curve nothing bounds
            // the last stretch, so it is passed over.
            double mid;
            if (r->next)
                mid = (r->param + r->next->param) / 2.0;
            else if (ic->periodic())
                mid = (r->param + h->ff_list->param + ic->param_period()) / 2.0;
            else
                continue;
            p = ic->eval_position(mid);
            found = 1;
            if (is_null_ref(uv))
                continue;
            pcurve const *pc = ci->pcurve1;
            std::unique_ptr<pcurve> supplied;
            // A pcurve supplied by the curve is owned here. Its value at mid serves as a guess for
            // the surface's inversion, which works from p alone when there is no pcurve.
            if (pc == nullptr && ic->pcur_present(1)) {
                supplied.reset(ic->pcur(1));
                pc = supplied.get();
            }
            uv = pc ? surf.param(p, pc->eval_position(mid)) : surf.param(p);
        }
    }
    if (traced()) {
        obri_fprintf(debug_file_ptr, "find_interior_point: ");
        if (found) {
            obri_fprintf(debug_file_ptr, "point ");
            p.debug(debug_file_ptr);
        } else {
            obri_fprintf(debug_file_ptr, "none found");
        }
        debug_newline(debug_file_ptr);
    }
    return found;
}
