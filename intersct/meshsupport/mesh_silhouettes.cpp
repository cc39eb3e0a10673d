/*
 * Finds the sides where a triangle mesh turns between facing the viewer and facing away, and
 * returns them as curve records. mesh_silhouettes compares the normals of neighbouring elements,
 * hangs a straight segment on an element for each side where the sign changes, and links these
 * attributes in a ring that convert_int_atts turns into records. With a face, trim_to_face first
 * splits the curves at the face's boundary and only then tests the pieces, because one sample
 * point can speak for a piece only when no boundary crosses it. The registry entry passes no face
 * and so gets the curves uncut.
 */
#include "intersct/meshsupport/mesh_silhouettes.h"

#include <memory>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/cross_surface.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/mesh_face_trim.h"
#include "intersct/meshsupport/mesh_int_convert.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur.h"

namespace {

surf_surf_int *registered_mesh_sil(surface const &sf, view_spec const &view, box const &region, surface *&aux) {
    return mesh_silhouettes(static_cast<meshsurf const &>(sf), view, region, nullptr, aux);
}

silhouette_calculator const mesh_sil_entry(30, registered_mesh_sil);

// The crossings of one silhouette, sorted by composite-curve parameter; freed with the list.
struct crossings {
    curve_surf_int *head = nullptr;
    ~crossings() {
        while (head) {
            curve_surf_int *n = head->next;
            delete head;
            head = n;
        }
    }
    // The new crossings near e's curve, at composite-curve parameters, merged in.
    void merge(curve_surf_int *list, ELEM1D *e) {
        // Takes over the whole list: each record is either deleted here or linked into head, so
        // the caller must not use it afterwards.
        curve const &cu = e->equation();
        double const t = e->start() ? e->start()->t() : 0.0;
        double const s0 = cu.param_range().start_pt();
        while (list) {
            curve_surf_int *c = list;
            list = list->next;
            c->next = nullptr;
            position foot;
            parameter p;
            cu.point_perp(c->point, foot, NULL_REF, p);
            // The records are crossings with the surface through e's curve, not with the curve
            // itself, so one may lie away from e; a foot further off than resabs shows that.
            if ((foot - c->point).len() > resabs) {
                delete c;
                continue;
            }
            // Shifts from e's own parameter to that of the whole chain. With the start node at 5.0
            // and e's range starting at 2.0, a foot at 2.5 becomes 5.0 + (2.5 - 2.0) = 5.5.
            c->param = t + ((double)p - s0);
            curve_surf_int **at = &head;
            // Goes past equal parameters too, so the list stays ascending, which the splitting in
            // trim_to_face needs.
            while (*at && (*at)->param <= c->param)
                at = &(*at)->next;
            c->next = *at;
            *at = c;
        }
    }
};

// An open chain ends in null and a closed one comes back to first; both give null here, so the
// walk goes round a closed curve just once.
ELEM1D *next_in_chain(ELEM1D *e, ELEM1D *first) {
    auto *n = static_cast<ELEM1D *>(e->next());
    return n == first ? nullptr : n;
}

// Cuts the records at the face's boundary and keeps the pieces inside it.
surf_surf_int *trim_to_face(surf_surf_int *records, meshsurf const &surf, FACE *face) {
    msh_sur *mesh = surf.get_msh_sur();
    {
        // The marks tell this face's trimming pieces from others on the same elements; they are
        // read only inside this block.
        face_surfback_marks marks(face, 0);
        for (surf_surf_int **link = &records; *link;) {
            surf_surf_int *s = *link;
            crossings xs;
            // The cast is not checked: a record's int_curve must be a compcurv or null. A record
            // without one gets no crossings and is dropped by the second pass.
            com_cur *cc = s->int_curve ? static_cast<compcurv *>(s->int_curve)->get_com_cur() : nullptr;
            ELEM1D *first = cc ? cc->element() : nullptr;
            for (ELEM1D *e = first; e; e = next_in_chain(e, first)) {
                for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
                     a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE)) {
                    ELEM2D *T = static_cast<ATTRIB_CURSURF *>(a)->element();
                    if (T == nullptr)
                        continue;
                    std::unique_ptr<surface> X;
                    {
                        // ts is freed before X is intersected, so X must not refer to it.
                        std::unique_ptr<surface> ts(T->surf());
                        X.reset(cross_surface(e->equation(), *ts));
                    }
                    if (!X)
                        continue;
                    for (ATTRIB *b = find_attrib(T, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); b;
                         b = find_next_attrib(b, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
                        auto *back = static_cast<ATTRIB_SURFBACK *>(b);
                        if (!back->marked() || back->user() == nullptr)
                            continue;
                        auto *be = static_cast<ELEM1D *>(back->user()->entity());
                        if (be == nullptr || be->equation_ptr() == nullptr || !be->start() || !be->end())
                            continue;
                        interval const R = be->equation().param_range();
                        position const p0 = be->start()->coords(), p1 = be->end()->coords();
                        // The bounds hold the intersection to the boundary element's own stretch,
                        // from its start node to its end node.
                        curve_bounds bounds(&p0, R.start_pt(), &p1, R.end_pt());
                        xs.merge(int_cur_sur(be->equation(), *X, bounds, be->bound()), e);
                    }
                }
            }
            // Split at the crossings in ascending order; the parts go in front of s.
            for (curve_surf_int *c = xs.head; c; c = c->next) {
                // Each split leaves the remainder in s, so the next, larger parameter still falls
                // on it. A null or undefined part, as a crossing at an end may give, is passed
                // over and s stays as it is.
                curve *part = s->int_curve->split(c->param);
                if (part == nullptr)
                    continue;
                if (part->undef()) {
                    delete part;
                    continue;
                }
                auto *r = new surf_surf_int(part, s, nullptr, nullptr);
                *link = r;
                link = &r->next;
            }
            link = &s->next;
        }
    }
    // Two reversals cancel: a reversed face on a reversed surface gives 0, and just one of them
    // gives 1.
    int const reversed = (face->sense() != 0) != (surf.reversed() != 0);
    for (surf_surf_int **link = &records; *link;) {
        surf_surf_int *s = *link;
        bool keep = s->int_curve && !s->int_curve->undef();
        if (keep) {
            interval const R = s->int_curve->param_range();
            // The piece was cut at the crossings found, so its middle stands for all of it: a
            // range from 2 to 6 is tested at 4. An answer other than inside, on the boundary
            // included, drops the piece.
            position const M = s->int_curve->eval_position(0.5 * (R.start_pt() + R.end_pt()));
            keep = point_in_msh_sur_loop(mesh, M, face->loop(), 1, reversed) == point_face_inside;
        }
        if (keep) {
            link = &s->next;
        } else {
            *link = s->next;
            // Cut off before the delete, so that the rest of the list cannot be drawn into it.
            s->next = nullptr;
            delete s;
        }
    }
    return records;
}

}  // namespace

// A call to this function makes the linker take the unit from a static library, and with it the
// registering object mesh_sil_entry.
void mesh_silhouettes_anchor() {}

surf_surf_int *mesh_silhouettes(meshsurf const &surf, view_spec const &view, box const &region, FACE *face,
                                surface *&aux) {
    // Callers may pass a null reference for aux, which must not be written through.
    if (!is_null_ref(aux))
        aux = nullptr;
    msh_sur *mesh = surf.get_msh_sur();
    if (mesh == nullptr)
        return nullptr;
    ENTITY_LIST done;
    ATTRIB_INT *ring = nullptr;
    int count = 0;
    for (ELEM *x = mesh->element(); x; x = x->next()) {
        auto *E = static_cast<ELEM2D *>(x);
        // An element outside the region is skipped here but can still be the neighbour N of one
        // that reaches in, so a side at the region's rim is not lost.
        if (!(E->bound() && region))
            continue;
        for (int i = 0; i < E->element_count(); ++i) {
            ELEM2D *N = E->index_element(i);
            // An element in done has had its turn and reported the sides it found, so this side
            // would come out twice. Elements that found nothing are not in done; testing them
            // again gives no record either.
            if (N == nullptr || done.lookup(N) >= 0)
                continue;
            NODE *Na = E->previous_node(N), *Nb = E->next_node(N);
            if (Na == nullptr || Nb == nullptr)
                continue;
            vector v = view.direction;
            // A nonzero weight puts the eye at pos + direction / weight, e.g. two direction
            // lengths from pos for weight 0.5, and v runs from there to the side. Either end of
            // the side gives the same signs, since the side lies in the planes of both flat
            // elements.
            if (view.weight != 0)
                v = normalise(Na->coords() - view.pos - view.direction / view.weight);
            unit_vector const nE = E->point_normal(NULL_REF), nN = N->point_normal(NULL_REF);
            // Only strictly opposite signs count: 0.3 and -0.2 make a silhouette, while 0.3 and 0,
            // with one element seen edge-on, do not.
            if ((nE % v) * (nN % v) >= 0)
                continue;
            done.add(E);
            position const a = Na->coords(), b = Nb->coords();
            auto *line = new straight(a, normalise(b - a), 1.0);
            line->limit(interval(line->param(a), line->param(b)));
            auto *rec = new surf_surf_int(line, nullptr, nullptr, nullptr);
            rec->start_param = line->param(a);
            rec->end_param = line->param(b);
            rec->start_term = new surf_surf_term(a);
            rec->start_term->add();
            rec->end_term = new surf_surf_term(b);
            rec->end_term->add();
            auto *att = new ATTRIB_INT(E, rec);
            att->set_coincident_side(i);
            att->set_start_node(E->index_node(i));
            // Side i runs from node i to the next, wrapping round: side 2 of a triangle goes from
            // node 2 to node 0.
            att->set_end_node(E->index_node((i + 1) % E->node_count()));
            if (ring == nullptr) {
                att->set_next(att);
                att->set_previous(att);
                ring = att;
            } else {
                // Inserts behind the first attribute, so A, B, C are linked as A, C, B.
                // ring->next() must be read before the last line overwrites it.
                att->set_next(ring->next());
                att->set_previous(ring);
                ring->next()->set_previous(att);
                ring->set_next(att);
            }
            ++count;
        }
    }
    if (surface_module_header.level >= 20 && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "Found %d silhouette segments\n", count);
    // ring is still null here when no side qualified.
    surf_surf_int *records = convert_int_atts(ring, surf, NULL_REF);
    if (face == nullptr)
        return records;
    return trim_to_face(records, surf, face);
}
