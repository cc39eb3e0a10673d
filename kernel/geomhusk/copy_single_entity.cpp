/*
 * Chooses a way to copy by the entity's kind and runs it inside one api frame, so an error raised
 * on the way ends up in the returned outcome. A top-level entity goes whole to api_copy_entity;
 * for a vertex, edge or face the owner's transform is read and applied to the copy. Vertices and
 * edges are built anew from their geometry, while a face is gathered, copied entity by entity,
 * relinked, cut loose and only then transformed.
 */
#include "kernel/geomhusk/copy_single_entity.h"

#include <memory>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/geomhusk/transform_any.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/savres/entity_array.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

VERTEX *vertex_copy(VERTEX *v, transf const &t) {
    // A missing vertex or point counts as the origin, which t then moves like a stored position.
    position p = v && v->geometry() ? v->geometry()->coords() : position(0.0, 0.0, 0.0);
    return new VERTEX(new APOINT(p * t));
}

EDGE *edge_copy(EDGE *edge, transf const &t) {
    VERTEX *s = vertex_copy(edge->start(), t);
    // A closed edge must keep one shared vertex; two vertices at one place would leave the copy
    // open.
    VERTEX *e = edge->end() == edge->start() ? s : vertex_copy(edge->end(), t);
    CURVE *c = nullptr;
    if (edge->geometry()) {
        std::unique_ptr<curve> moved(edge->geometry()->trans_curve(t));
        if (moved)
            c = make_curve(*moved);
    }
    return new EDGE(s, e, c, edge->sense());
}

// The face and what hangs below it, never reaching the partners or the rest of the body.
void gather_face(FACE *face, ENTITY_LIST &list) {
    // The face must go in first: face_copy takes entry 0 as the new face, and the walk below
    // starts at 1 to skip it.
    list.add(face);
    list.add(face->loop());
    list.add(face->geometry());
    // The qualified call runs the base class scan instead of FACE's own, which keeps links not
    // listed here out of the copy.
    face->ENTITY::copy_scan(list);
    // count() is read afresh on each pass because the list grows during the walk; the ring of
    // coedges ends only because an entity already listed is not added again.
    for (int i = 1; i < list.count(); ++i) {
        ENTITY *e = list[i];
        if (is_COEDGE(e)) {
            COEDGE *c = static_cast<COEDGE *>(e);
            list.add(c->next());
            list.add(c->previous());
            list.add(c->edge());
            c->ENTITY::copy_scan(list);
            list.add(c->geometry());
        } else if (is_EDGE(e)) {
            EDGE *ed = static_cast<EDGE *>(e);
            list.add(ed->start());
            list.add(ed->end());
            list.add(ed->geometry());
            ed->ENTITY::copy_scan(list);
        } else if (is_VERTEX(e)) {
            VERTEX *v = static_cast<VERTEX *>(e);
            list.add(v->geometry());
            v->ENTITY::copy_scan(list);
        } else {
            e->copy_scan(list);
        }
    }
}

// Each coedge its edge's coedge and no partner; each vertex between two coedges lists one of
// their edges.
void repair_loops(FACE *face) {
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        COEDGE *c = first;
        while (c) {
            c->set_partner(nullptr);
            EDGE *edge = c->edge();
            if (edge) {
                edge->set_coedge(c);
                VERTEX *v = c->start();
                EDGE *prev_edge = c->previous() ? c->previous()->edge() : nullptr;
                if (v && !v->edge_linked(edge) && !(prev_edge && v->edge_linked(prev_edge)))
                    v->add_edge(edge);
                // In an open loop no next coedge treats this end vertex as its start, so it is
                // linked here.
                if (c->next() == nullptr) {
                    VERTEX *w = c->end();
                    if (w && !w->edge_linked(edge))
                        w->add_edge(edge);
                }
            }
            c = c->next();
            if (c == first)
                break;
        }
    }
}

FACE *face_copy(FACE *face, transf const &t) {
    ENTITY_LIST list;
    gather_face(face, list);
    int n = list.count();
    ENTITY_ARRAY array;
    array.extend((unsigned)n);
    // All copies must exist before the first fix_pointers: until then a copied pointer is an index
    // into the list, and it may name a later entry.
    for (int i = 0; i < n; ++i)
        array[i] = list[i]->copy_data(list);
    ENTITY **ents = array.ents();
    for (int i = 0; i < n; ++i)
        ents[i]->fix_pointers(ents);
    FACE *made = static_cast<FACE *>(ents[0]);
    repair_loops(made);
    // These links lead out of what was gathered, so they are cleared before the copy is used
    // alone.
    made->set_shell(nullptr);
    made->set_subshell(nullptr);
    made->set_next(nullptr);
    check_outcome(transform_any_entity(made, t));
    return made;
}

outcome copy_work(ENTITY *entity, ENTITY *&copy) {
    if (entity == nullptr)
        return outcome(NOT_VALID_ENTITY);
    if (is_toplevel(entity)) {
        check_outcome(api_copy_entity(entity, copy));
        return outcome(0);
    }
    transf t = get_owner_transf(entity);
    if (is_VERTEX(entity))
        copy = vertex_copy(static_cast<VERTEX *>(entity), t);
    else if (is_EDGE(entity))
        copy = edge_copy(static_cast<EDGE *>(entity), t);
    else if (is_FACE(entity))
        copy = face_copy(static_cast<FACE *>(entity), t);
    else
        return outcome(NOT_VALID_ENTITY);
    return outcome(0);
}

}  // namespace

outcome copy_single_entity(ENTITY *entity, ENTITY *&copy) {
    copy = nullptr;
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        result = copy_work(entity, copy);
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    // An error can come after copy was set, for instance when check_outcome raises once
    // api_copy_entity has filled it.
    if (!result.ok())
        copy = nullptr;
    return result;
}
