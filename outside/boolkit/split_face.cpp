/*
 * Imprints a list of intersection curves on a face and puts vertices at a surface's poles on its
 * boundary. Both entry points take data in the surface's space and carry it back through the
 * inverse of the placement, so the face itself is not transformed. Curves and crossings are copied
 * before they are moved, which leaves the caller's lists as they were, and each copy lasts for one
 * imprint.
 */
#include "outside/boolkit/split_face.h"

#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/geomhusk/zk_surface_poles.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/boolkit/imprint_face.h"

namespace {

// The crossings carried into the face's space. The curve parameters stay: the transforms that
// place a face keep lengths.
face_face_int *moved_crossings(face_face_int const *list, transf const *inv) {
    face_face_int *head = nullptr, *last = nullptr;
    for (face_face_int const *r = list; r; r = r->next) {
        auto *c = new face_face_int(*r);
        // The copied pointer still leads into the source list; left in place on the last record,
        // it would make the freeing of the copy run on into the caller's records.
        c->next = nullptr;
        c->before_ef_int = c->after_ef_int = nullptr;
        if (inv)
            c->int_point = c->int_point * *inv;
        (last ? last->next : head) = c;
        last = c;
    }
    return head;
}

struct crossings_owner {
    face_face_int *list;
    ~crossings_owner() { delete_ff_int_list(list); }
};

struct curve_owner {
    curve *c;
    ~curve_owner() { delete c; }
};

}  // namespace

void zk_split_face(FACE *face, transf const &tr, surface const &, surface *, surf_surf_int *curve_list,
                   ff_header *crossings, ENTITY_LIST &pieces) {
    if (face == nullptr)
        return;
    // The null reference has to be ruled out before identity() is called on it.
    bool const moved = !is_null_ref(tr) && !tr.identity();
    transf const inv = moved ? tr.inverse() : transf();
    ENTITY_LIST made;
    ff_header *h = crossings;
    // A curve that is skipped still advances the header, which keeps the two lists in step. If the
    // headers run out first, the remaining curves are imprinted with no crossings.
    for (surf_surf_int *r = curve_list; r; r = r->next, h = h ? h->next : nullptr) {
        if (r->int_curve == nullptr)
            continue;
        curve_owner c{r->int_curve->make_copy()};
        if (moved)
            *c.c *= inv;
        crossings_owner ff{moved_crossings(h ? h->ff_list : nullptr, moved ? &inv : nullptr)};
        imprint_curve_on_face(face, *c.c, ff.list, made);
    }
    // With a null reference for the list the face is still cut; only the report of the pieces is
    // dropped.
    if (!is_null_ref(pieces)) {
        pieces.add(face);
        for (int i = 0; i < made.iteration_count(); ++i)
            pieces.add(made[i]);
    }
}

void zk_add_poles_to_boundary(surface const &surf, FACE *face, transf const &tr) {
    if (face == nullptr || is_null_ref(surf))
        return;
    position poles[4];
    int n = 0;
    zk_surface_get_poles(surf, n, poles);
    bool const moved = !is_null_ref(tr) && !tr.identity();
    transf const inv = moved ? tr.inverse() : transf();
    for (int i = 0; i < n && i < 4; ++i)
        boundary_vertex_at(face, moved ? poles[i] * inv : poles[i]);
}
