/*
 * Finds the topology that belongs to or touches a given entity, and reads geometry from faces and
 * vertices. The list functions branch on the kind of entity, walk down its chains or round its
 * rings, and append to the caller's list without clearing it; a null entity adds nothing. Kinds
 * without a direct route are mostly answered through get_edges, edge by edge. Points and
 * directions are returned with the transform of the owning body applied, which is found by
 * climbing the owners with get_owner.
 */
#include "kernel/geomhusk/topology_enquiry.h"

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

namespace {

// Removed entries still occupy a slot that count() covers, so they are skipped here along with
// nulls.
template <class F>
void each(ENTITY_LIST const &list, F f) {
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY *e = list[i]; e && e != LIST_ENTRY_DELETED)
            f(e);
}

// Each walk round a ring or along a chain stops at the first coedge met again, so that a
// damaged ring cannot hang it.
void edge_ring(EDGE *ed, ENTITY_LIST &ring) {
    // A free edge's single coedge ends the walk with a null partner. A partner that names a
    // different edge ends it too, so the ring holds only coedges of ed.
    for (COEDGE *c = ed->coedge(); c && ring.lookup(c) < 0; c = c->partner()) {
        if (c->edge() == ed)
            ring.add(c);
        else
            break;
    }
}

void loop_ring(LOOP *l, ENTITY_LIST &ring) {
    for (COEDGE *c = l->start(); c && ring.lookup(c) < 0; c = c->next())
        ring.add(c);
}

// The coedges of an edge's ring (a loop's ring), each given to f.
template <class F>
void each_of_edge_ring(EDGE *ed, F f) {
    // The whole ring is collected before f runs, so f sees a fixed set whatever it does to its own
    // list.
    ENTITY_LIST ring;
    edge_ring(ed, ring);
    each(ring, f);
}

template <class F>
void each_of_loop_ring(LOOP *l, F f) {
    ENTITY_LIST ring;
    loop_ring(l, ring);
    each(ring, f);
}

// The edges of a wire in order along it: an open wire from its first coedge on, a closed one
// whole. Coedges met on the far side of a branch wait in a queue, taken up only after the walk
// has come back to a coedge it has visited.
void wire_edges(WIRE *w, ENTITY_LIST &list) {
    ENTITY_LIST visited;
    std::vector<COEDGE *> waiting;
    size_t next_waiting = 0;
    COEDGE *c = w->coedge();
    // left is the coedge the walk has just come from; it is kept so that the way back is not
    // queued as a branch.
    COEDGE *left = nullptr;
    bool forward = true;
    while (c) {
        if (visited.lookup(c) < 0) {
            visited.add(c);
            // An edge may be met through several coedges; listing it only at the coedge it points
            // to itself enters it once.
            if (c->edge() && c->edge()->coedge() == c)
                list.add(c->edge());
            // Going forward leaves a coedge at its end, through next; going backward leaves it at
            // its start, through previous. The neighbour on the side not taken is queued if it is
            // new.
            COEDGE *onward = forward ? c->next() : c->previous();
            COEDGE *other = forward ? c->previous() : c->next();
            if (other && other != left && visited.lookup(other) < 0)
                waiting.push_back(other);
            if (onward == nullptr)
                return;
            VERTEX *far = forward ? c->end() : c->start();
            // Neighbouring coedges of a wire may run in opposite senses, so the direction is
            // settled anew at each step. After a coedge from A to B, one from C to B does not
            // start at B and is walked backward, leaving at C.
            forward = onward->start() == far;
            left = c;
            c = onward;
        } else {
            if (next_waiting >= waiting.size())
                return;
            left = c;
            c = waiting[next_waiting++];
            // A queued coedge is walked toward next if that side is still new, otherwise toward
            // previous.
            forward = visited.lookup(c->next()) < 0;
        }
    }
}

// Every edge meeting the vertex: its own list, then round the coedges at it, each coedge's
// partners and its neighbour through the vertex.
void vertex_edges(VERTEX *v, ENTITY_LIST &list) {
    ENTITY_LIST work;
    for (int i = 0, n = v->count_edges(); i < n; ++i)
        if (EDGE *e = v->edge(i)) {
            list.add(e);
            work.add(e->coedge());
        }
    // The list grows while it is walked, so count() must be read afresh each time. The loop ends
    // only because a coedge already in the list is not entered again.
    for (int k = 0; k < work.count(); ++k) {
        auto *c = static_cast<COEDGE *>(work[k]);
        if (c == nullptr || c == LIST_ENTRY_DELETED)
            continue;
        if (EDGE *e = c->edge()) {
            list.add(e);
            each_of_edge_ring(e, [&](ENTITY *p) { work.add(p); });
        }
        // This picks the neighbour on the side of v: a coedge starting at v is met there by its
        // previous, one ending at v by its next.
        work.add(c->start() == v ? c->previous() : c->next());
    }
}

// Each of a chain (lumps of a body, shells of a lump, a face's loops, wires) given to f.
template <class T, class F>
void each_in_chain(T *first, F f) {
    // There is no test for a repeat here, unlike the ring walks, so the chain must end in null.
    for (T *t = first; t; t = t->next())
        f(t);
}

// The first face and the first wire of a shell or subshell.
FACE *first_face_of(ENTITY *shell) {
    // The caller must pass a SHELL or SUBSHELL, since whatever is not a SHELL is cast to SUBSHELL
    // unchecked.
    return is_SHELL(shell) ? static_cast<SHELL *>(shell)->first_face() : static_cast<SUBSHELL *>(shell)->first_face();
}

WIRE *first_wire_of(ENTITY *shell) {
    return is_SHELL(shell) ? static_cast<SHELL *>(shell)->wire() : static_cast<SUBSHELL *>(shell)->wire();
}

// The loop or wire that owns a coedge, null when its owner is of the other kind.
LOOP *owning_loop(ENTITY *coedge) {
    ENTITY *o = coedge->owner();
    return o && is_LOOP(o) ? static_cast<LOOP *>(o) : nullptr;
}

WIRE *owning_wire(ENTITY *coedge) {
    ENTITY *o = coedge->owner();
    return o && is_WIRE(o) ? static_cast<WIRE *>(o) : nullptr;
}

// The loop of each coedge round an edge that lies in one, given to f.
template <class F>
void each_loop_round(EDGE *ed, F f) {
    // A loop that uses the edge twice, as along a seam, is given to f twice.
    each_of_edge_ring(ed, [&](ENTITY *c) {
        if (LOOP *l = owning_loop(c))
            f(l);
    });
}

// What gather finds from each edge of the entity, added to the list.
void gather_from_edges(ENTITY *e, ENTITY_LIST &list, void (*gather)(ENTITY *, ENTITY_LIST &)) {
    // The recursion is one level deep: the functions passed as gather answer an edge directly and
    // do not come back here for it.
    ENTITY_LIST edges;
    get_edges(e, edges);
    each(edges, [&](ENTITY *ed) { gather(ed, list); });
}

void face_loops(FACE *f, ENTITY_LIST &list) {
    each_in_chain(f->loop(), [&](LOOP *l) { list.add(l); });
}

// f is passed by value at each level, so it has to keep its results through references.
template <class F>
void each_face_of(ENTITY *e, F f) {
    if (is_BODY(e))
        each_in_chain(static_cast<BODY *>(e)->lump(), [&](LUMP *l) { each_face_of(l, f); });
    else if (is_LUMP(e))
        each_in_chain(static_cast<LUMP *>(e)->shell(), [&](SHELL *s) { each_face_of(s, f); });
    else if (is_SHELL(e) || is_SUBSHELL(e))
        each_in_chain(first_face_of(e), f);
}

// The owning body's placement applied to the face's surface, reversed with the face.
std::unique_ptr<surface> transformed_surface(FACE *f) {
    SURFACE *s = f->geometry();
    if (s == nullptr)
        return nullptr;
    // The placed surface is a new object owned by the caller. Callers here cast it to a definite
    // surface type, so they must test the kind of face first.
    transf const t = get_owner_transf(f);
    return std::unique_ptr<surface>(s->trans_surface(t, f->sense() == 1));
}

}  // namespace

ENTITY *get_owner(ENTITY *e) {
    // A bound on the climb keeps a damaged owner cycle from hanging the caller.
    for (int steps = 0; e && steps < 1000000; ++steps) {
        // The top is an entity with no owner or one that is its own owner; is_toplevel uses the
        // same test. An entity already at the top is returned itself, and null gives null.
        ENTITY *o = e->owner();
        if (o == nullptr || o == e)
            break;
        e = o;
    }
    return e;
}

int is_toplevel(ENTITY const *e) { return e != nullptr && (e->owner() == nullptr || e->owner() == e); }

// Null means that e is null, that its topmost owner is not a body, or that the body has no
// transform. The pointer is borrowed and must not be deleted.
transf const *get_owner_transf_ptr(ENTITY const *e) {
    ENTITY *top = get_owner(const_cast<ENTITY *>(e));
    if (top == nullptr || !is_BODY(top))
        return nullptr;
    TRANSFORM *tr = static_cast<BODY *>(top)->transform();
    return tr ? &tr->transform() : nullptr;
}

transf get_owner_transf(ENTITY const *e) {
    transf const *t = get_owner_transf_ptr(e);
    // A default transf stands in for a missing one, so callers can multiply by the result without
    // a test.
    return t ? *t : transf();
}

void get_lumps(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_LUMP(e)) {
        list.add(e);
        return;
    }
    // Anything other than a lump climbs to its body and gets all of that body's lumps: a face of a
    // body with three lumps lists three, not only its own.
    ENTITY *body = is_BODY(e) ? e : get_owner(e);
    if (body && is_BODY(body))
        each_in_chain(static_cast<BODY *>(body)->lump(), [&](LUMP *l) { list.add(l); });
}

void get_wires(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    auto add = [&](ENTITY *found) { list.add(found); };
    if (is_BODY(e)) {
        BODY *b = static_cast<BODY *>(e);
        // A body can hold wires directly as well as in its shells, so both places are searched.
        each_in_chain(b->wire(), add);
        each_in_chain(b->lump(), [&](LUMP *l) { get_wires(l, list); });
    } else if (is_LUMP(e)) {
        each_in_chain(static_cast<LUMP *>(e)->shell(), [&](SHELL *s) { get_wires(s, list); });
    } else if (is_SHELL(e) || is_SUBSHELL(e)) {
        each_in_chain(first_wire_of(e), add);
    } else if (is_WIRE(e)) {
        list.add(e);
    } else if (is_COEDGE(e)) {
        if (WIRE *w = owning_wire(e))
            list.add(w);
    } else if (is_EDGE(e)) {
        // Only the coedge that the edge points to is asked for its owner; the rest of the ring is
        // not walked.
        if (COEDGE *c = static_cast<EDGE *>(e)->coedge())
            if (WIRE *w = owning_wire(c))
                list.add(w);
    } else if (is_VERTEX(e)) {
        gather_from_edges(e, list, get_wires);
    }
}

void get_shells(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_BODY(e)) {
        each_in_chain(static_cast<BODY *>(e)->lump(), [&](LUMP *l) { get_shells(l, list); });
    } else if (is_LUMP(e)) {
        each_in_chain(static_cast<LUMP *>(e)->shell(), [&](SHELL *s) { list.add(s); });
    } else if (is_SHELL(e)) {
        list.add(e);
    } else if (is_FACE(e)) {
        list.add(static_cast<FACE *>(e)->shell());
    } else {
        // Loops, coedges, edges, vertices and subshells reach their shells through the faces found
        // for them. A wire has no faces in get_faces and so adds no shell.
        ENTITY_LIST faces;
        get_faces(e, faces);
        each(faces, [&](ENTITY *f) { list.add(static_cast<FACE *>(f)->shell()); });
    }
}

void get_faces(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_SUBSHELL(e)) {
        each_face_of(e, [&](FACE *f) { list.add(f); });
    } else if (is_FACE(e)) {
        list.add(e);
    } else if (is_LOOP(e)) {
        list.add(static_cast<LOOP *>(e)->face());
    } else if (is_COEDGE(e)) {
        // A coedge gives just the face of its own loop, while an edge gives the faces all round
        // its ring: two where two faces meet.
        if (LOOP *l = owning_loop(e))
            list.add(l->face());
    } else if (is_EDGE(e)) {
        each_loop_round(static_cast<EDGE *>(e), [&](LOOP *l) { list.add(l->face()); });
    } else if (is_VERTEX(e)) {
        gather_from_edges(e, list, get_faces);
    }
}

void get_loops(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_FACE(e)) {
        face_loops(static_cast<FACE *>(e), list);
    } else if (is_EDGE(e)) {
        each_loop_round(static_cast<EDGE *>(e), [&](LOOP *l) { list.add(l); });
    } else if (is_LOOP(e)) {
        list.add(e);
    } else if (is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_SUBSHELL(e)) {
        each_face_of(e, [&](FACE *f) { face_loops(f, list); });
    } else if (is_COEDGE(e)) {
        if (LOOP *l = owning_loop(e))
            list.add(l);
    } else {
        // Wires and vertices arrive here and get the loops round each of their edges.
        gather_from_edges(e, list, get_loops);
    }
}

void get_coedges(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_EDGE(e)) {
        each_of_edge_ring(static_cast<EDGE *>(e), [&](ENTITY *c) { list.add(c); });
    } else if (is_LOOP(e)) {
        each_of_loop_ring(static_cast<LOOP *>(e), [&](ENTITY *c) { list.add(c); });
    } else if (is_FACE(e)) {
        each_in_chain(static_cast<FACE *>(e)->loop(), [&](LOOP *l) { get_coedges(l, list); });
    } else {
        // A coedge also comes this way, so it yields the whole ring of its edge and not just
        // itself.
        gather_from_edges(e, list, get_coedges);
    }
}

// The other list functions and get_vertices build on this one. Edges of a loop or wire are added
// in walking order, which get_vertices uses to pair neighbours. A kind without a branch adds
// nothing, which also ends the searches that fall back on it.
void get_edges(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    auto wire = [&](WIRE *w) { wire_edges(w, list); };
    if (is_BODY(e)) {
        BODY *b = static_cast<BODY *>(e);
        each_in_chain(b->lump(), [&](LUMP *l) { get_edges(l, list); });
        each_in_chain(b->wire(), wire);
    } else if (is_LUMP(e)) {
        each_in_chain(static_cast<LUMP *>(e)->shell(), [&](SHELL *s) { get_edges(s, list); });
    } else if (is_SHELL(e) || is_SUBSHELL(e)) {
        each_face_of(e, [&](FACE *f) { get_edges(f, list); });
        each_in_chain(first_wire_of(e), wire);
    } else if (is_FACE(e)) {
        each_in_chain(static_cast<FACE *>(e)->loop(), [&](LOOP *l) { get_edges(l, list); });
    } else if (is_LOOP(e)) {
        each_of_loop_ring(static_cast<LOOP *>(e), [&](ENTITY *c) { list.add(static_cast<COEDGE *>(c)->edge()); });
    } else if (is_COEDGE(e)) {
        list.add(static_cast<COEDGE *>(e)->edge());
    } else if (is_EDGE(e)) {
        list.add(e);
    } else if (is_WIRE(e)) {
        wire_edges(static_cast<WIRE *>(e), list);
    } else if (is_VERTEX(e)) {
        vertex_edges(static_cast<VERTEX *>(e), list);
    }
}

void get_vertices(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (is_VERTEX(e)) {
        list.add(e);
        return;
    }
    if (is_EDGE(e)) {
        list.add(static_cast<EDGE *>(e)->start());
        list.add(static_cast<EDGE *>(e)->end());
        return;
    }
    ENTITY_LIST edges;
    get_edges(e, edges);
    std::vector<EDGE *> chain;
    each(edges, [&](ENTITY *ed) { chain.push_back(static_cast<EDGE *>(ed)); });
    if (chain.empty())
        return;
    // Each step adds what joins the previous edge to the next; a break in the chain adds both
    // ends of the edge before it.
    EDGE *prev = chain[0];
    // open means that the vertices of prev have not been added yet. It starts true, so a chain of
    // one edge skips the loop and gets both its ends from the block after it.
    bool open = true;
    for (size_t i = 1; i < chain.size(); ++i) {
        EDGE *cur = chain[i];
        VERTEX *ps = prev->start(), *pe = prev->end();
        VERTEX *cs = cur->start(), *ce = cur->end();
        bool shared = true;
        // The local pointers are swapped until pe and cs are the shared vertex and ce is the new
        // one; the edges themselves are not changed. Edges AB, CB, CD first add A and B, then C,
        // then D. In a closed loop the last ce is the first vertex again.
        if (pe == cs) {
        } else if (pe == ce) {
            std::swap(cs, ce);
        } else if (ps == cs) {
            std::swap(ps, pe);
        } else if (ps == ce) {
            std::swap(ps, pe);
            std::swap(cs, ce);
        } else {
            shared = false;
        }
        if (open) {
            list.add(ps);
            list.add(pe);
        }
        if (shared)
            list.add(ce);
        // After a break the next edge counts as a new start: with AB followed by EF, A and B are
        // added here and E and F after the loop.
        open = !shared;
        prev = cur;
    }
    if (open) {
        list.add(prev->start());
        list.add(prev->end());
    }
}

// Returns the first loop, in the order found for a, that b also has, such as the loop shared by
// two edges of a face. The result is null when there is none, or when either entity is null.
ENTITY *find_loop(ENTITY *a, ENTITY *b) {
    ENTITY_LIST la, lb;
    get_loops(a, la);
    get_loops(b, lb);
    for (int i = 0; i < la.count(); ++i)
        if (ENTITY *l = la[i]; l && l != LIST_ENTRY_DELETED && lb.lookup(l) >= 0)
            return l;
    return nullptr;
}

int get_spherical_face_center(FACE *f, position &centre) {
    if (!is_spherical_face(f))
        return 0;
    std::unique_ptr<surface> s = transformed_surface(f);
    if (!s)
        return 0;
    centre = static_cast<sphere const *>(s.get())->centre;
    return 1;
}

int get_face_radius(FACE *f, double &radius) {
    if (is_spherical_face(f)) {
        radius = static_cast<sphere const &>(f->geometry()->equation()).radius;
        return 1;
    }
    if (is_cylindrical_face(f)) {
        // The base of a cylinder is held as an ellipse, so its radius is the length of the major
        // axis.
        radius = static_cast<cone const &>(f->geometry()->equation()).base.major_axis.len();
        return 1;
    }
    return 0;
}

int get_face_axis(FACE *f, position &root, unit_vector &axis) {
    if (!is_conical_face(f))
        return 0;
    std::unique_ptr<surface> s = transformed_surface(f);
    if (!s)
        return 0;
    cone const *c = static_cast<cone const *>(s.get());
    // root is the centre of the base, a point on the axis, not the apex of the cone.
    root = c->base.centre;
    axis = c->base.normal;
    return 1;
}

// The half angle in radians, negative when the cone is not expanding: a cosine of 0.5 gives about
// 1.047 or -1.047. A cylinder gives 0. On a return of 0, angle is left as it was.
int get_cone_angle(FACE *f, double &angle) {
    if (!is_conical_face(f))
        return 0;
    std::unique_ptr<surface> s = transformed_surface(f);
    if (!s)
        return 0;
    cone const *c = static_cast<cone const *>(s.get());
    if (c->cylinder()) {
        angle = 0.0;
        return 1;
    }
    // Rounding can push the cosine just past 1, where acos would return NaN, so it is clamped
    // first.
    double const cosine = c->cosine_angle > 1.0 ? 1.0 : c->cosine_angle < -1.0 ? -1.0 : c->cosine_angle;
    angle = acos(cosine);
    if (!c->expanding())
        angle = -angle;
    return 1;
}

int get_face_plane(FACE *f, position &root, unit_vector &normal) {
    if (!is_planar_face(f))
        return 0;
    plane const &p = static_cast<plane const &>(f->geometry()->equation());
    transf const t = get_owner_transf(f);
    // The plane is read straight from the stored equation and not through transformed_surface, so
    // a reversed face has to flip the normal here.
    unit_vector n = f->sense() == 1 ? -p.normal : p.normal;
    root = p.root_point * t;
    normal = n * t;
    return 1;
}

int get_face_normal(FACE *f, unit_vector &normal) {
    position root;
    return get_face_plane(f, root, normal);
}

surface *get_surface_from_face(FACE *f) {
    if (f == nullptr)
        return nullptr;
    // release hands the surface over, so the caller must delete it. Null is returned for a null
    // face or one without geometry.
    return transformed_surface(f).release();
}

position get_vertex_position(VERTEX *v) {
    if (v == nullptr || v->geometry() == nullptr)
        return position(0.0, 0.0, 0.0);
    return v->geometry()->coords() * get_owner_transf(v);
}
