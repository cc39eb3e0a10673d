/*
 * Rebuilds the mesh around one element from its finished triangulation. The old element becomes
 * the first piece and the other faces become new elements, linked to each other as they are made.
 * Only then does the sewing walk the rim and join each piece to the old neighbours, merging
 * doubled nodes where a neighbour had already been refined. Curve attributes are handed to the
 * pieces last, when their nodes are final. The walks rely on consistently ordered corners, so that
 * two elements run along a shared side in opposite directions.
 */
#include <stdint.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/mesh/tri_list.h"

namespace {

bool tracing(unsigned level) { return triangulate_module_header.level >= level && debug_file_ptr != nullptr; }

long long address(void const *p) { return (long long)(intptr_t)p; }

// A walk of a boundary never takes more steps than this.
constexpr int step_limit = 100000;

// From E's side k about the node where it ends, to the next side whose neighbour is target.
bool step_along(ELEM2D *&E, int &k, ELEM2D const *target) {
    // Side k ends at the node where side k + 1 starts, so the search begins with the neighbour
    // across side k + 1.
    ELEM2D *N = E->index_element((k + 1) % 3);
    for (int guard = 0; N != target; ++guard) {
        if (N == nullptr || guard > step_limit)
            return false;
        // N runs along the shared side the other way, so its facing side ends at the same node,
        // and the turn goes on about that node.
        int const facing = N->lookup_element(E);
        if (facing < 0)
            return false;
        E = N;
        k = facing;
        N = E->index_element((k + 1) % 3);
    }
    // E and k are references and hold the side found. They may have moved even when false is
    // returned, so a caller must not go on with them as if they were unchanged.
    k = (k + 1) % 3;
    return true;
}

void replace_in_attributes(ELEM2D *E, NODE *x, NODE *m) {
    for (ATTRIB *a = find_attrib(E, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        ATTRIB_CURSURF *c = static_cast<ATTRIB_SURFBACK *>(a)->user();
        if (c == nullptr)
            continue;
        // The curve attributes name nodes themselves, so they have to follow when x gives way to
        // m.
        if (c->start() == x)
            c->set_start(m);
        else if (c->end() == x)
            c->set_end(m);
    }
}

void unlink_node(P2NODE *x) {
    P2NODE *prev = x->previous(), *next = x->next();
    // The two list neighbours are joined before x forgets them. x itself still exists afterwards.
    if (prev != nullptr)
        prev->set_next(next);
    if (next != nullptr)
        next->set_previous(prev);
    x->set_next(nullptr);
    x->set_previous(nullptr);
}

// The new inner elements along each old side face e's old neighbours; a neighbour refined
// before keeps one node at each point of the shared side.
void sew(TRI3_ELEM *e, ELEM2D *start, NODE *const old_node[3], ELEM2D *const old_neighbor[3]) {
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Sewing up starting w/ element %lld\n", address(start));
    if (start == nullptr)
        return;
    ELEM2D *I = start;
    // In slot order the side with number ki starts at old_node[0], which is where the rim walk
    // begins.
    int ki = I->lookup_node(old_node[0]);
    if (ki < 0)
        return;
    std::vector<P2NODE *> lost_nodes;
    for (int i = 0; i < 3; ++i) {
        if (tracing(10))
            obri_fprintf(debug_file_ptr, "sewing side %d\n", i);
        NODE *const from = old_node[i], *const to = old_node[(i + 1) % 3];
        ELEM2D *O = old_neighbor[i];
        bool unsplit = false;
        ELEM2D *Oc = nullptr;
        int ko = -1;
        if (O != nullptr) {
            if (tracing(10))
                obri_fprintf(debug_file_ptr, "outer side %lld\n", address(O));
            int const k = O->lookup_element(e);
            // The neighbour is unsplit if its facing side still spans the whole old side, run from
            // to back to from.
            unsplit = k >= 0 && O->index_node(k) == to && O->index_node((k + 1) % 3) == from;
            if (tracing(10))
                obri_fprintf(debug_file_ptr, "outer not split is %d\n", unsplit ? 1 : 0);
            if (k < 0) {
                O = nullptr;
            } else if (unsplit) {
                // An unsplit neighbour has one slot for this side and gets the first piece along
                // it, while every piece along the side is pointed at the neighbour below.
                O->set_element(k, I);
            } else {
                Oc = O;
                ko = k;
                // The outer elements run the other way, so their walk starts at the far end.
                // Stepping over the sides that still face e brings it to the element whose side
                // ends at from, beside the first inner piece.
                for (int guard = 0; Oc->index_node((ko + 1) % 3) != from; ++guard)
                    if (guard > step_limit || !step_along(Oc, ko, e)) {
                        Oc = nullptr;
                        break;
                    }
                if (tracing(10))
                    obri_fprintf(debug_file_ptr, "start outer is %lld\n", address(Oc));
            }
        }
        for (int guard = 0; guard <= step_limit; ++guard) {
            if (O != nullptr && unsplit) {
                I->set_element(ki, O);
            } else if (Oc != nullptr) {
                I->set_element(ki, Oc);
                Oc->set_element(ko, I);
                NODE *const m = I->index_node((ki + 1) % 3);
                if (m != to) {
                    // x is the outer node standing opposite m. They are paired by their order
                    // along the side, with no comparison of coordinates, so both refinements must
                    // have cut the side at the same points.
                    NODE *const x = Oc->index_node(ko);
                    if (x != m && is_P2NODE(x)) {
                        if (tracing(10))
                            obri_fprintf(debug_file_ptr, "deleting node %lld\n", address(x));
                        unlink_node(static_cast<P2NODE *>(x));
                        lost_nodes.push_back(static_cast<P2NODE *>(x));
                    }
                    if (tracing(10))
                        obri_fprintf(debug_file_ptr, "merge nodes %lld %lld\n", address(m), address(x));
                    ELEM2D *E = Oc;
                    int k = ko;
                    // Turns through the outer elements about x and puts m in its place. Crossing
                    // side k + 2, which ends at node k, leads to an element whose facing side
                    // starts there, so k again names the slot of x. The turn ends at the side
                    // facing e, which is the next outer side, or at the mesh boundary.
                    for (int turn = 0; turn <= step_limit; ++turn) {
                        if (E->index_node(k) != m) {
                            replace_in_attributes(E, x, m);
                            E->set_node(k, m);
                        }
                        ELEM2D *N = E->index_element((k + 2) % 3);
                        if (N == nullptr || N == e)
                            break;
                        int const facing = N->lookup_element(E);
                        if (facing < 0)
                            break;
                        E = N;
                        k = facing;
                    }
                    Oc = E;
                    ko = (k + 2) % 3;
                }
            }
            // The rim is closed. Another step would look for an unsewn side at old_node[0], but
            // side 0 has its neighbours by now.
            if (i == 2 && I->index_node((ki + 1) % 3) == old_node[0])
                break;
            // Rim sides not yet sewn have a null neighbour, so null is the target that leads to
            // the next one.
            if (!step_along(I, ki, nullptr))
                break;
            if (tracing(10))
                obri_fprintf(debug_file_ptr, "new in and out elems %lld %lld\n", address(I), address(Oc));
            if (I->index_node(ki) == to)
                break;
        }
    }
    // The merged nodes are only unlinked during the walk and lost once it is over, so no step
    // deals with a node already gone.
    for (P2NODE *x : lost_nodes)
        x->lose();
}

}  // namespace

void split_up_triangulated(TRI3_ELEM *e, tri_list *t, ENTITY_LIST &new_elements, ENTITY_LIST &) {
    // Takes ownership of t, so it is deleted on every return, including the early ones.
    std::unique_ptr<tri_list> owned(t);
    if (t == nullptr || e == nullptr)
        return;
    // Nothing is changed for a triangulation that left pieces unused.
    if (t->leftovers()) {
        // Freed before the error is raised, so that the release does not depend on sys_error()
        // coming back.
        owned.reset();
        sys_error(LEFTOVER_STUFF_IN_REMESH);
        return;
    }
    // The loop below empties e's slots, and the sewing needs the old corners and neighbours after
    // that.
    NODE *old_node[3];
    ELEM2D *old_neighbor[3];
    for (int i = 0; i < 3; ++i) {
        old_node[i] = e->index_node(i);
        old_neighbor[i] = e->index_element(i);
    }
    if (tracing(10)) {
        obri_fprintf(debug_file_ptr, "Splitting up element %lld\n", address(e));
        obri_fprintf(debug_file_ptr, "inserting after node %lld\n", address(old_node[0]));
    }
    // The parameters of the new points, from the element as it was.
    for (tri_face *f = t->faces; f; f = f->next)
        for (tri_edge *edge : f->edge)
            for (tri_vertex *v : {edge->start, edge->end})
                if (v->mesh_node == nullptr)
                    v->uv = e->mesh_parameters(e->param(v->where()));
    // New nodes are chained in straight after old corner 0, so they stand in reverse order of
    // creation. If that corner is not a P2NODE they are left out of the chain.
    P2NODE *const after = is_P2NODE(old_node[0]) ? static_cast<P2NODE *>(old_node[0]) : nullptr;
    ELEM2D *sew_start = nullptr;
    bool first = true;
    for (tri_face *f = t->faces; f; f = f->next) {
        TRI3_ELEM *el = nullptr;
        if (first) {
            el = e;
            for (int i = 0; i < 3; ++i) {
                // The old element is reused as the first piece. Its neighbours must be cleared,
                // since a null neighbour is what marks a side as lying on the rim when it is sewn.
                e->set_element(i, nullptr);
                e->set_node(i, nullptr);
            }
            first = false;
        } else {
            el = new TRI3_ELEM();
            ELEM *next = e->next();
            el->set_next(next);
            if (next != nullptr)
                next->set_previous(el);
            el->set_previous(e);
            e->set_next(el);
            new_elements.add(el);
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "Creating new element %lld\n", address(el));
        }
        f->element = el;
        for (int i = 0; i < 3; ++i) {
            tri_edge *edge = f->edge[i];
            for (tri_vertex *v : {edge->start, edge->end}) {
                if (v->mesh_node != nullptr) {
                    // A node shared by several faces ends up naming the last one handled. This
                    // also frees the old corners from naming e, which may no longer contain them.
                    v->mesh_node->set_element(el);
                    continue;
                }
                P2NODE *n = new P2NODE(v->where(), v->uv);
                if (after != nullptr) {
                    P2NODE *next = after->next();
                    n->set_next(next);
                    if (next != nullptr)
                        next->set_previous(n);
                    n->set_previous(after);
                    after->set_next(n);
                }
                n->set_element(el);
                // Stored on the vertex, so that the later faces which share it reuse the node and
                // do not make a second one at the same point.
                v->mesh_node = n;
            }
            el->set_node(i, f->from(i)->mesh_node);
            tri_face *other = edge->forward_face == f ? edge->backward_face : edge->forward_face;
            // A pair of faces is linked when the second of them is handled, in both directions at
            // once; for the first one, the other face has no element yet.
            if (other != nullptr && other->element != nullptr) {
                int const j = other->slot_of(edge);
                el->set_element(i, other->element);
                other->element->set_element(j, el);
            } else if (other == nullptr && el->index_node(i) == old_node[0]) {
                // A side with no face beyond it lies on the rim, and the one that starts at old
                // corner 0 is where the sewing begins.
                sew_start = el;
            }
        }
    }
    // Must wait until every face is linked, because the walk turns from piece to piece through the
    // inner neighbours.
    sew(e, sew_start, old_node, old_neighbor);
    for (tri_face *f = t->faces; f; f = f->next)
        for (int k = 0; k < 3; ++k) {
            tri_edge *edge = f->edge[k];
            ATTRIB_CURSURF *c = edge->curve;
            if (c == nullptr)
                continue;
            ATTRIB_CURSURF *target = c;
            // A curve along an edge between two faces needs an attribute on each. The face that
            // runs along the edge in its own sense gets a new one, and the original moves to the
            // other face. On the rim there is one face, and the original moves to it.
            if (f->sense[k] && edge->forward_face != nullptr && edge->backward_face != nullptr) {
                target = new ATTRIB_CURSURF(c->entity());
                if (c->surf() != nullptr)
                    target->set_surf(c->surf());
                else
                    target->set_sur(c->sur());
                ATTRIB_SURFBACK *back = new ATTRIB_SURFBACK(f->element);
                back->set_user(target);
                back->set_curve(c->surf_attrib() ? c->surf_attrib()->curve() : nullptr);
                target->set_surf_attrib(back);
            } else if (ATTRIB_SURFBACK *back = c->surf_attrib()) {
                back->move(f->element);
            }
            // Start and end follow the direction of the curve, not that of the edge, so both
            // attributes of an inner edge agree on them.
            NODE *const s = (edge->curve_reversed ? edge->end : edge->start)->mesh_node;
            NODE *const n = (edge->curve_reversed ? edge->start : edge->end)->mesh_node;
            target->set_start(s);
            target->set_end(n);
            // k is a side of this face, and the element's slots were filled in the same order, so
            // each of the two attributes records its own number.
            target->set_coincident_side(k);
        }
}
