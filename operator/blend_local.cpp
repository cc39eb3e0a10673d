/*
 * Applies the blend on one edge of a body that may be open around the edge's ends.
 * local_manifold_blend walks the faces around each end vertex, and where the walk meets a free
 * edge a temporary face is built in a body of its own and stitched on. That face is a planar cover
 * or a sweep of one edge copy along another. Its SURFACE pointer is the only thing remembered
 * about it: after api_fix_blends the face is found again by that pointer and deleted. The order is
 * therefore walk, stitch, blend, remove, and last the double-sided flags.
 */
#include "operator/blend_local.h"

#include <stdio.h>

#include "intersct/zk_husk/utils/copy_edge.h"
#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/api/api_history.h"
#include "offset/zk_husk/cur_off/planar_offset.h"
#include "operator/operator_debug.h"
#include "outside/boolkit/stitch.h"
#include "outside/buildkit/reversal.h"
#include "outside/buildkit/vertex_edges.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/pathkit/wire_sweep.h"
#include "outside/roundkit/blending_errmod.h"
#include "outside/roundkit/fix_blends.h"
#include "outside/topokit/apex_coedge.h"

namespace {

using stitch_fn = outcome (*)(BODY *, BODY *, int);
// While this is null, api_stitch does the joining. A replacement is called with the same
// arguments, including the final 0, and its outcome is read the same way.
constinit stitch_fn stitch_hook = nullptr;

outcome stitch(BODY *b1, BODY *b2) { return stitch_hook ? stitch_hook(b1, b2, 0) : api_stitch(b1, b2, 0); }

bool traced(unsigned level) { return blend_local_module_header.level >= level; }

void trace(unsigned level, char const *text) {
    if (traced(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// The coordinates are those stored with the vertex, without the transform of the body applied.
position const &coedge_start_pos(COEDGE *c) { return c->start()->geometry()->coords(); }
position const &coedge_end_pos(COEDGE *c) { return c->end()->geometry()->coords(); }

// Looks only in the first shell of the first lump, and gives null when any level down to the shell
// is empty.
FACE *first_face(BODY *body) {
    if (body == nullptr || body->lump() == nullptr || body->lump()->shell() == nullptr)
        return nullptr;
    return body->lump()->shell()->face();
}

// A single-coedge ring, in a wire of a body of its own.
BODY *ring_body(COEDGE *c) {
    c->set_next(c);
    c->set_previous(c);
    WIRE *w = new WIRE(c, nullptr);
    c->set_wire(w);
    return new BODY(w);
}

// Where the walk around the vertex ended.
enum walk_result { walk_closed, walk_added, walk_failed };

// Walks around v from cur; at a free edge builds and stitches the temporary face. The body's
// transform is off while the face is built and joined, and back on every way out.
walk_result walk_vertex(BODY *body, EDGE *edge, COEDGE *c, COEDGE *cur, VERTEX *v, SURFACE *&added) {
    // Cleared first, so the caller finds a surface here only when walk_added is returned.
    added = nullptr;
    int steps = 0;
    // Each turn crosses an edge to the partner coedge, then moves to the other coedge of that face
    // at v. With three faces closed around the start vertex, the walk begins on c->previous(),
    // crosses into the second face, then into the third, and the third crossing lands on c.
    for (;;) {
        // Kept because cur becomes null at a free edge, and the coedge left behind is the one the
        // temporary face must be joined to.
        COEDGE *last = cur;
        cur = last->partner();
        if (cur == nullptr) {
            walk_result done = walk_failed;
            TRANSFORM *saved = nullptr;
            bool transform_off = false;
            EXCEPTION_BEGIN
                ENTITY_LIST edges;
            EXCEPTION_TRY
                api_q_edges_around_vertex(v, &edges);
                // One face can close the gap between two free edges only. With three edges at the
                // vertex these are the edge of last and the one remaining beside the blended edge;
                // from four on the choice is not unique, so an error is raised instead of
                // walk_failed being returned.
                if (edges.count() >= 4) {
                    trace(30, "Too Complicated to make it Manifold.\n");
                    sys_error(RK_VERTEX_BLEND);
                }
                COEDGE *other = nullptr;
                for (int i = 0; i < edges.count() && other == nullptr; ++i) {
                    EDGE *e = static_cast<EDGE *>(edges[i]);
                    if (e != edge && e != last->edge())
                        other = e->coedge();
                }
                FACE *face = nullptr;
                if (other != nullptr) {
                    saved = body->transform();
                    // A separate flag is needed because a body without a transform has null here
                    // too, so saved alone cannot tell the cleanup whether anything was taken off.
                    transform_off = true;
                    // The new face is built from stored vertex coordinates in a body that has no
                    // transform, so both bodies must be in that same space when they are stitched.
                    body->set_transform(nullptr);
                    face = zk_make_manifold_face(body, edge, last, other, v);
                }
                if (face == nullptr) {
                    // Without a third edge at the vertex there is nothing to close it with.
                    trace(30, "Cannot Find Surface to make the body locally manifold\n");
                } else {
                    BODY *piece = face->shell()->lump()->body();
                    // Fetched before the join, since this pointer is the key by which
                    // zk_remove_added_face later picks the face out of the body.
                    SURFACE *surf = face->geometry();
                    outcome joined = stitch(body, piece);
                    if (!joined.ok()) {
                        // The face may have come out facing against its neighbours, so a refused
                        // stitch is tried once more with the piece reversed.
                        api_reverse_body(piece);
                        joined = stitch(body, piece);
                    }
                    if (!joined.ok())
                        trace(30, "Cannot make the body manifold locally for blend\n");
                    else {
                        added = surf;
                        done = walk_added;
                    }
                }
            EXCEPTION_CATCH(true)
                if (transform_off)
                    body->set_transform(saved);
            EXCEPTION_END
            return done;
        }
        // Tested right after the crossing and before the move within the face, because c itself is
        // reached as a partner.
        if (cur == c)
            return walk_closed;
        // A coedge that starts at v has its neighbour at v behind it, one that ends at v has it
        // ahead.
        cur = cur->start() == v ? cur->previous() : cur->next();
        // Bounds the walk when the links never lead back to c: the sixteenth crossing that neither
        // closes the ring nor meets a free edge ends it as failed.
        if (++steps > 15) {
            trace(30, "Some Logical Error\n");
            return walk_failed;
        }
    }
}

}  // namespace

// The hook stays in force for later calls until it is set again; null brings api_stitch back.
void set_blend_local_stitch(outcome (*hook)(BODY *, BODY *, int)) { stitch_hook = hook; }

// Gives 1 when the blend was made and the temporary faces are gone, 0 when the input or a step is
// refused. An apex at an end of the edge, or too many edges at an open vertex, raises an error
// instead.
int local_manifold_blend(BODY *&body, EDGE *edge) {
    if (body == nullptr || edge == nullptr)
        return 0;
    COEDGE *c = edge->coedge();
    // The edge must belong to this very body. A null coedge passes here and is caught by the next
    // test, which also traces it.
    if (c != nullptr && (c->loop() == nullptr || c->loop()->face() == nullptr ||
                         c->loop()->face()->shell() == nullptr || c->loop()->face()->shell()->lump() == nullptr ||
                         c->loop()->face()->shell()->lump()->body() != body))
        return 0;
    if (c == nullptr || c->partner() == nullptr) {
        trace(30, "No Partner for the coedge.\n");
        return 0;
    }
    COEDGE *partner = c->partner();
    // The partners must form a pair. With three faces on the edge the partner's partner is a third
    // coedge, and the edge is refused.
    if (partner->partner() != c)
        return 0;
    // The start of next() is the end of the coedge before it, so these four calls test both ends
    // of the edge from both of its faces.
    if (coedge_start_at_apex(c) || coedge_start_at_apex(c->next()) || coedge_start_at_apex(partner) ||
        coedge_start_at_apex(partner->next()))
        sys_error(RK_VERTEX_BLEND);

    FACE *f1 = c->loop()->face();
    FACE *f2 = partner->loop()->face();
    // Partners of equal sense run the same way along the edge, so the two faces do not agree in
    // orientation; this is refused only when both are double-sided.
    if (f1->sides() == 1 && f2->sides() == 1 && c->sense() == partner->sense()) {
        trace(30, "Double sided faces with bad compatibility cannot be blended\n");
        return 0;
    }
    // Read before the flags are cleared, as the values are needed again for the blend and for the
    // decision on double-sidedness at the end.
    int const sides1 = f1->sides(), sides2 = f2->sides();
    f1->set_sides(0);
    f2->set_sides(0);

    SURFACE *added[2] = {};
    // The walk must begin on the neighbour of c that touches the vertex: previous() ends at the
    // start of c, next() starts at its end.
    walk_result const at_start = walk_vertex(body, edge, c, c->previous(), c->start(), added[0]);
    if (at_start == walk_failed)
        return 0;
    VERTEX *end_vertex = c->end();
    walk_result const at_end = walk_vertex(body, edge, c, c->next(), end_vertex, added[1]);
    if (at_end == walk_failed)
        return 0;

    outcome blended(0);
    EXCEPTION_BEGIN
        ENTITY_LIST edges;
    EXCEPTION_TRY
        if (traced(40)) {
            // The body as it goes into the blend; without the file the blend goes on.
            if (FILE *fp = fopen("debug.qtx", "w")) {
                ENTITY_LIST saved;
                saved.add(body);
                save_entity_list_on_file(fp, 1, saved);
                fclose(fp);
            }
        }
        f1->set_sides(sides1);
        f2->set_sides(sides2);
        edges.add(edge);
        blended = api_fix_blends(edges);
    EXCEPTION_CATCH(false)
    EXCEPTION_END

    for (SURFACE *surf : added)
        if (surf != nullptr && !zk_remove_added_face(surf, body)) {
            trace(30, "Cannot delete the added faces\n");
            return 0;
        }
    // Tested only after the removal above, so a blend that was refused still has its temporary
    // faces taken off the body.
    if (!blended.ok()) {
        trace(30, "Cannot Fix blends\n");
        return 0;
    }
    if (sides1 == 1 && sides2 == 1)
        (void)zk_make_face_double_sided(first_face(body));
    return 1;
}

// Works on copies of the two coedges, so the body is not touched until the caller stitches. The
// face returned lives in a body of its own, reached through its shell and lump; null means no face
// could be made.
FACE *zk_make_manifold_face(BODY *body, EDGE *edge, COEDGE *free_coedge, COEDGE *other, VERTEX *vertex) {
    if (body == nullptr || edge == nullptr)
        return nullptr;
    COEDGE *path = nullptr, *shape = nullptr;
    // Whichever role it gets, the copy of the free coedge ends up starting at the vertex: if it
    // starts there already it becomes the path, otherwise it becomes the shape, whose sense is
    // flipped below.
    if (free_coedge->start() == vertex) {
        zk_copy_coedge_to_coedge(path, free_coedge, blend_local_module_header);
        zk_copy_coedge_to_coedge(shape, other, blend_local_module_header);
    } else {
        zk_copy_coedge_to_coedge(path, other, blend_local_module_header);
        zk_copy_coedge_to_coedge(shape, free_coedge, blend_local_module_header);
    }
    shape->set_sense(shape->sense() ? 0 : 1);
    BODY *shape_body = ring_body(shape);
    // Needed only as the path of the sweep and deleted before the return, whereas the shape body
    // receives the face.
    BODY *path_body = ring_body(path);

    FACE *face = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (traced(30)) {
            obri_fprintf(debug_file_ptr, "SHAPE_BODY :****\n");
            debug_entity(shape_body, debug_file_ptr);
            obri_fprintf(debug_file_ptr, "PATH_BODY :****\n");
            debug_entity(path_body, debug_file_ptr);
        }
        // A result of 1 means the shape body has been worked on, not that it has a face;
        // first_face still gives null if none came out. Any other result leaves the chain sweep to
        // be tried.
        if (zk_make_simple_geom(shape, path) == 1) {
            face = first_face(shape_body);
        } else {
            ENTITY_LIST shapes;
            shapes.add(shape);
            if (api_sw_chain_wire(shapes, path_body, 0.0, 0).ok())
                face = first_face(shape_body);
            else {
                api_del_entity(shape_body);
                shape_body = nullptr;
            }
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    api_del_entity(path_body);
    return face;
}

namespace blend_local {

// Gives 1 with the normal for a curve that fixes a plane, and -1 with a zero normal for a null
// curve or a type not handled here, such as a straight. For an intcurve the answer of
// bs3_curve_planar is passed on.
int zk_curve_plane_normal(curve const *c, unit_vector &normal) {
    normal = unit_vector(0, 0, 0);
    if (c != nullptr && c->type() == 2) {
        normal = static_cast<ellipse const *>(c)->normal;
        return 1;
    }
    if (c != nullptr && c->type() == 11) {
        intcurve const *ic = static_cast<intcurve const *>(c);
        bs3_curve const bs = ic->cur();
        int const planar = bs3_curve_planar(bs, normal);
        // The bs3 curve does not carry the reversal of the intcurve around it, so its normal (0,
        // 0, 1) becomes (0, 0, -1) for a reversed one.
        if (planar == 1 && ic->reversed())
            normal = -normal;
        return planar;
    }
    return -1;
}

}  // namespace blend_local

namespace {

VERTEX *new_vertex(position const &p) { return new VERTEX(new APOINT(p)); }

// The one planar face bounded by the shape, two copies of the path carried to its ends and a
// closing straight, as the shape body's only face.
void cover(BODY *shape_body, COEDGE *shape, COEDGE *path, curve const &shape_curve, curve const &path_curve,
           position const &ps, position const &pe, position const &qs, position const &qe, unit_vector const &n) {
    // Declared outside the block so that the cleanup can delete them on success and on error
    // alike; the edges use the entities made from them by make_curve.
    curve *first = nullptr, *second = nullptr, *closing = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        auto *plane = new PLANE(ps, n);
        // A and B are the far corners beyond ps and pe. For a straight shape from (0,0,0) to
        // (2,0,0) and a path from (0,0,0) to (0,3,0), the first side is the path itself and A is
        // (0,3,0); the second is the path carried by (2,0,0) and B is (2,3,0).
        position A = qe, B = qe;
        if ((ps - qs).len() > resabs) {
            first = zk_offset_planar_coedge(path, ps - qs, n, 1, resabs);
            if (first != nullptr)
                A = first->eval_position(first->param_range().end_pt());
        } else
            first = path_curve.make_copy();
        if ((pe - qs).len() > resabs) {
            second = zk_offset_planar_coedge(path, pe - qs, n, 1, resabs);
            B = second ? second->eval_position(second->param_range().end_pt()) : pe;
        } else
            second = path_curve.make_copy();
        // Directed from B to A, the way the boundary runs there, so its edge needs no reversal.
        closing = new straight(B, normalise(A - B), 1.0);

        VERTEX *v_ps = new_vertex(ps), *v_pe = new_vertex(pe);
        // Without a second curve B is pe, and the side becomes an edge from that vertex to itself
        // with no geometry.
        VERTEX *v_b = second ? new_vertex(B) : v_pe;
        VERTEX *v_a = new_vertex(A);
        EDGE *e1 = new EDGE(v_ps, v_pe, make_curve(shape_curve), 0);
        EDGE *e2 = new EDGE(v_pe, v_b, second ? make_curve(*second) : nullptr, 0);
        EDGE *e3 = new EDGE(v_b, v_a, make_curve(*closing), 0);
        // The curve runs from ps out to A while the boundary comes back from A to ps, hence the
        // reversed sense on this edge alone.
        EDGE *e4 = new EDGE(v_a, v_ps, first ? make_curve(*first) : nullptr, 1);
        COEDGE *c1 = new COEDGE(e1, 0, nullptr, nullptr);
        COEDGE *c2 = new COEDGE(e2, 0, c1, nullptr);
        COEDGE *c3 = new COEDGE(e3, 0, c2, nullptr);
        // Given c3 before it and c1 after it, this coedge closes the ring of four.
        new COEDGE(e4, 0, c3, c1);

        WIRE *wire = shape_body->wire();
        // Body and wire are unhooked in both directions before the wire is deleted, since the body
        // is kept to take the lump. The shape coedge goes with its wire and must not be used
        // afterwards.
        shape_body->set_wire(nullptr);
        if (wire != nullptr) {
            wire->set_body(nullptr);
            api_del_entity(wire);
        }
        (void)shape;
        auto *lump = new LUMP(new SHELL(new FACE(new LOOP(c1, nullptr), nullptr, plane, 0), nullptr, nullptr), nullptr);
        shape_body->set_lump(lump);
        // walk_vertex follows this link from the new face back to the body it has to stitch.
        lump->set_body(shape_body);
    EXCEPTION_CATCH(true)
        delete first;
        delete second;
        delete closing;
    EXCEPTION_END
}

}  // namespace

// Chooses between a planar cover and a sweep of the shape's wire along the path. It gives 0 when
// neither curve is known to be non-planar but the two do not fit one common plane, and the shape
// body is then left as it was.
int zk_make_simple_geom(COEDGE *shape, COEDGE *path) {
    int made = 0;
    curve *cs = nullptr, *cp = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        trace(20, "zk_make_simple_geom is called.\n");
        cs = zk_coedge_curve(shape);
        cp = zk_coedge_curve(path);
        unit_vector ns, np;
        int const rs = blend_local::zk_curve_plane_normal(cs, ns);
        int const rp = blend_local::zk_curve_plane_normal(cp, np);
        // A result of -1 counts as planar, because a straight lies in many planes and can still
        // fit that of the other curve.
        bool const both_planar = (rs == 1 || rs == -1) && (rp == 1 || rp == -1);
        position const ps = coedge_start_pos(shape), pe = coedge_end_pos(shape);
        position const qs = coedge_start_pos(path), qe = coedge_end_pos(path);
        // The cross product of the two chords: (2,0,0) and (0,3,0) give (0,0,6), so n is (0,0,1).
        vector const across = (pe - ps) * (qe - qs);
        // Parallel or closed shape and path span no plane: no cover.
        bool const spans = across.len() >= resabs;
        unit_vector const n = spans ? normalise(across) : unit_vector(0, 0, 0);
        // When just one curve has a plane, its normal must be parallel to n, or the other chord
        // leaves that plane. With np (0,0,1) and chords (1,0,1) and (0,3,0), n lies 45 degrees
        // off, the product has length 0.71, and there is no cover.
        bool const inconsistent = (rp == 1 && rs == -1 && (np * n).len() > resnor) ||
                                  (rs == 1 && rp == -1 && (ns * n).len() > resnor);
        if (both_planar) {
            // Two real normals must be parallel, either way round. A zero normal always passes
            // this product, which is why the mixed case needs the flag computed above.
            if (spans && cs && cp && (ns * np).len() < resnor && !inconsistent) {
                if (traced(30) && (qe - pe).len() <= resabs)
                    obri_fprintf(debug_file_ptr, "zk_make_simple_geom : COVER case.\n");
                BODY *shape_body = shape->wire() ? shape->wire()->body() : nullptr;
                cover(shape_body, shape, path, *cs, *cp, ps, pe, qs, qe, n);
                made = 1;
            }
        } else {
            api_rsw_wire_path(shape->wire()->body(), path);
            made = 1;
        }
    EXCEPTION_CATCH(true)
        delete cs;
        delete cp;
    EXCEPTION_END
    return made;
}

// Gives 1 when the face on this surface was found and deleted, 0 when the first lump has no such
// face or the deletion fails.
int zk_remove_added_face(SURFACE *surface, BODY *&body) {
    int removed = 0;
    EXCEPTION_BEGIN
        ENTITY_LIST faces;
        ENTITY_LIST lost;
    EXCEPTION_TRY
        LUMP *lump = body ? body->lump() : nullptr;
        for (SHELL *s = lump ? lump->shell() : nullptr; s; s = s->next())
            for (FACE *f = s->face(); f; f = f->next())
                faces.add(f);
        FACE *face = nullptr;
        // Compares pointers, not shapes: a face on an equal but separate surface is left alone.
        for (int i = 0; i < faces.count() && face == nullptr; ++i)
            if (static_cast<FACE *>(faces[i])->geometry() == surface)
                face = static_cast<FACE *>(faces[i]);
        if (face != nullptr) {
            SHELL *shell = face->shell();
            // The shell's faces form a singly linked list, so the face is cut out either at the
            // head or by finding the one before it.
            if (shell->face_list() == face)
                shell->set_face(face->next_in_list());
            else
                for (FACE *f = shell->face_list(); f; f = f->next_in_list())
                    if (f->next_in_list() == face) {
                        f->set_next(face->next_in_list());
                        break;
                    }
            // With these links cleared, the deletion below cannot run on from this face to its
            // siblings or the shell.
            face->set_next(nullptr);
            face->set_shell(nullptr);
            COEDGE *start = face->loop() ? face->loop()->start() : nullptr;
            COEDGE *co = start;
            do {
                if (co == nullptr)
                    break;
                EDGE *e = co->edge();
                if (COEDGE *p = co->partner()) {
                    // The edge survives with the neighbour, so it must not go on naming a coedge
                    // that is about to be deleted.
                    if (e && e->coedge() == co)
                        e->set_coedge(p);
                    p->set_partner(nullptr);
                    co->set_partner(nullptr);
                    // Taken off the coedge so that deleting the face does not take along an edge
                    // the neighbour still uses.
                    co->set_edge(nullptr);
                } else if (e) {
                    // An edge without a partner belongs to this face alone and goes with it. Its
                    // vertices are let go first and only noted; whether they are lost is decided
                    // after the whole loop has been taken apart.
                    VERTEX *ends[2] = {e->start(), e->end()};
                    e->set_start(nullptr);
                    e->set_end(nullptr);
                    for (VERTEX *v : ends)
                        if (v && v->edge_linked(e)) {
                            v->delete_edge(e);
                            lost.add(v);
                        }
                }
                co->set_geometry(nullptr);
                co = co->next();
            } while (co != start);
            // A free end vertex the body still uses (the blend's spring points, the corners of
            // the faces kept) stays, naming an edge of the body; only one no kept edge reaches
            // is lost.
            for (int i = 0; i < lost.count(); ++i) {
                VERTEX *v = static_cast<VERTEX *>(lost[i]);
                EDGE *kept = nullptr;
                for (int k = 0; k < faces.count() && kept == nullptr; ++k) {
                    FACE *f = static_cast<FACE *>(faces[k]);
                    if (f == face)
                        continue;
                    for (LOOP *l = f->loop(); l && kept == nullptr; l = l->next()) {
                        COEDGE *k0 = l->start();
                        // Turns null on coming back to k0, so each ring is searched once and an
                        // open chain ends as well.
                        for (COEDGE *k1 = k0; k1 && kept == nullptr; k1 = k1->next() == k0 ? nullptr : k1->next())
                            if (EDGE *ke = k1->edge(); ke && (ke->start() == v || ke->end() == v))
                                kept = ke;
                    }
                }
                if (kept == nullptr)
                    v->lose();
                else if (v->edge() == nullptr && v->count_edges() == 0)
                    v->set_edge(kept);
            }
            removed = api_del_entity(face).ok() ? 1 : 0;
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return removed;
}

// Takes the containment of the first neighbour across the outer edges and reports whether the
// others agree. It also gives 1 when there is nothing to compare, as with a null face or one
// without partners.
int zk_make_face_double_sided(FACE *face) {
    int all = 1;
    EXCEPTION_BEGIN
        ENTITY_LIST neighbours;
    EXCEPTION_TRY
        COEDGE *start = face && face->loop() ? face->loop()->start() : nullptr;
        COEDGE *co = start;
        do {
            if (co == nullptr)
                break;
            if (co->partner() && co->partner()->loop())
                neighbours.add(co->partner()->loop()->face());
            co = co->next();
        } while (co != start);
        if (neighbours.count() > 0) {
            int const cont = static_cast<FACE *>(neighbours[0])->cont();
            // Set before the comparison, so the face stays double-sided even when 0 is returned.
            face->set_sides(1);
            face->set_cont(cont);
            if (traced(30))
                obri_fprintf(debug_file_ptr, "Setting the new face to DOUBLE_SIDED %s",
                             cont == 1 ? "BOTH_INSIDE\n" : "BOTH_OUTSIDE\n");
            // Stops at the first disagreement: with containments 1, 1, 0 on double-sided
            // neighbours, the third is traced and the result is 0.
            for (int i = 0; i < neighbours.count() && all; ++i) {
                FACE *f = static_cast<FACE *>(neighbours[i]);
                if (f->sides() != 1) {
                    trace(30, "Not all the adjacent faces were DOUBLE_SIDED\n");
                    all = 0;
                } else if (f->cont() != cont) {
                    if (traced(30))
                        obri_fprintf(debug_file_ptr, "Not all the adjacent faces were %s",
                                     f->cont() == 1 ? "BOTH_INSIDE\n" : "BOTH_OUTSIDE\n");
                    all = 0;
                }
            }
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return all;
}
