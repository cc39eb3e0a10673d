/*
 * Finds the triangles of a mesh that lie in a face, and draws them or moves them into a mesh of
 * their own. The boundary is reached from the topology: coedge, edge, composite curve, curve
 * element, then the ATTRIB_CURSURF records on that element, whose paired ATTRIB_SURFBACK sits on
 * the crossed triangle. In or out is decided by point tests at centroids. The walk_mark bits are
 * shared state, so a routine depends on how the one before left them. Trimming must run in order:
 * classify, copy, stitch, hand over nodes, relink, record the boundary.
 */
#include "intersct/meshsupport/mesh_face_trim.h"

#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/scan_list.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur.h"

namespace {

// Set on a triangle once it has been dealt with. In trim_mesh_to_face, after classification, a set
// bit means that the triangle is outside the face.
int const walk_mark = 1;

// The composite curve of an edge, or null.
com_cur *edge_com_cur(EDGE *e) {
    if (e == nullptr || e->geometry() == nullptr || !is_COMPCURV(e->geometry()))
        return nullptr;
    return static_cast<compcurv const &>(e->geometry()->equation()).get_com_cur();
}

// Each element of a composite curve's chain once (until null or back at the first).
template <typename F> void each_curve_element(com_cur *cc, F f) {
    if (cc == nullptr)
        return;
    ELEM1D *first = cc->element();
    // Stops a chain that runs back into itself somewhere other than at its first element. The next
    // link is read after f returns, so f must leave the element linked.
    int guard = 0;
    for (ELEM1D *e = first; e && guard < (1 << 30); ++guard) {
        f(e);
        e = static_cast<ELEM1D *>(e->next());
        if (e == first)
            break;
    }
}

// The next record is looked up from the current one after f returns, so f must not lose it. A
// caller that adds records to the same element has to collect the old ones first, as
// attach_copied_cursurfs does.
template <typename F> void each_cursurf(ELEM1D *e, F f) {
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE))
        f(static_cast<ATTRIB_CURSURF *>(a));
}

// Each coedge of every loop of the face.
template <typename F> void each_face_coedge(FACE *face, F f) {
    // The count taken up front bounds the walk along next().
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        for (coedge_walk w(l->start()); !w.done(); w.advance())
            f(w.current());
}

// Goes from a record on a curve element to the triangle it crosses, which is the owner of the
// paired ATTRIB_SURFBACK. Null when the record has no pair.
ELEM2D *back_triangle(ATTRIB_CURSURF *a) {
    ATTRIB_SURFBACK *b = a->surf_attrib();
    return b ? static_cast<ELEM2D *>(b->entity()) : nullptr;
}

// Averages the midpoints of sides 0 to 2, which for straight sides equals the average of the
// corners: corners at 0, 3 and 6 along an axis have midpoints 1.5, 4.5 and 3, and 9 / 3 = 3.
position centroid(ELEM2D *t) {
    vector sum(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        sum += t->side_mid_pos(i) - position(0, 0, 0);
    return position(0, 0, 0) + sum / 3.0;
}

void unmark_all(msh_sur *mesh) {
    for (ELEM *e = mesh->element(); e; e = e->next())
        static_cast<ELEM2D *>(e)->set_unmark(walk_mark);
}

}  // namespace

// The two flags cancel: a face of sense 1 on a reversed mesh surface gives 0, and a face of sense
// 1 on an unreversed one gives 1. A surface that is not a MESHSURF counts as unreversed.
int mesh_face_reversed(FACE *face) {
    int rev = 0;
    if (face->geometry() && is_MESHSURF(face->geometry()))
        rev = static_cast<meshsurf const &>(face->geometry()->equation()).reversed();
    return (face->sense() != 0) != (rev != 0);
}

// mark_loop_surfbacks adds what it marks to the one list, so the destructor can undo the marks
// without walking the loops again.
face_surfback_marks::face_surfback_marks(FACE *face, int reversed) : marked_(new ENTITY_LIST) {
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        mark_loop_surfbacks(l, *marked_, face->geometry(), reversed);
}

face_surfback_marks::~face_surfback_marks() {
    for (int i = 0; i < marked_->count(); ++i) {
        ENTITY *e = (*marked_)[i];
        // Removed list entries stay in place as LIST_ENTRY_DELETED, which is not an entity and
        // must not be dereferenced.
        if (e && e != LIST_ENTRY_DELETED)
            static_cast<ATTRIB_SURFBACK *>(e)->unmark();
    }
    delete marked_;
}

// A triangle that already carries the mark is neither added nor counted, so the marks have to be
// cleared before the call for a full answer. The mark also keeps a triangle crossed by several
// curve elements from being added twice.
int boundary_elements_of_face(FACE *face, large_ptr_array &out) {
    int count = 0;
    SURFACE *sf = face->geometry();
    each_face_coedge(face, [&](COEDGE *c) {
        each_curve_element(edge_com_cur(c->edge()), [&](ELEM1D *e) {
            each_cursurf(e, [&](ATTRIB_CURSURF *a) {
                // A curve element can carry records for several surfaces; those of other surfaces
                // refer to triangles of other meshes.
                if (a->surf() != sf)
                    return;
                ELEM2D *t = back_triangle(a);
                if (t && !t->marked(walk_mark)) {
                    out.add(t);
                    t->set_mark(walk_mark);
                    ++count;
                }
            });
        });
    });
    return count;
}

// Boundary triangles go in without a point test. The remaining triangles are gathered into
// connected regions, with one test for each region: 1000 triangles with 60 on the boundary and the
// rest in two regions take two tests, not 940.
int elements_in_face(FACE *face, msh_sur *mesh, large_ptr_array &out, int reversed, ENTITY_LIST *boundary) {
    mesh->boxes();
    // A previous run leaves the triangles marked, and a stale mark would hide a triangle from both
    // passes below.
    unmark_all(mesh);
    int count = boundary_elements_of_face(face, out);
    if (boundary)
        for (int i = 0; i < count; ++i)
            boundary->add(static_cast<ELEM2D *>(out[i]));
    for (ELEM *e = mesh->element(); e; e = e->next()) {
        auto *seed = static_cast<ELEM2D *>(e);
        if (seed->marked(walk_mark))
            continue;
        // The seed's answer holds for the whole region, because getting from inside to outside
        // means passing through a boundary triangle, and those are already marked.
        bool const in = point_in_msh_sur_loop(mesh, centroid(seed), face->loop(), 1, reversed) == point_face_inside;
        // Grown breadth first; a region never crosses the marked boundary triangles.
        std::vector<ELEM2D *> region{seed};
        // Marked when queued rather than when visited; otherwise a triangle with two neighbours in
        // the region could be queued twice.
        seed->set_mark(walk_mark);
        // Walks by index because the vector grows, and may move its storage, during the loop.
        for (size_t k = 0; k < region.size(); ++k) {
            ELEM2D *t = region[k];
            for (int i = 0; i < t->element_count(); ++i) {
                auto *nb = static_cast<ELEM2D *>(t->index_element(i));
                if (nb && !nb->marked(walk_mark)) {
                    nb->set_mark(walk_mark);
                    region.push_back(nb);
                }
            }
        }
        // An outside region is dropped but stays marked, so the outer loop does not seed it again.
        if (in) {
            for (ELEM2D *t : region)
                out.add(t);
            count += (int)region.size();
        }
    }
    return count;
}

void sketch_mesh(meshsurf const &surf, FACE *face, transf const &tr) {
    msh_sur *mesh = surf.get_msh_sur();
    if (mesh == nullptr)
        return;
    if (face == nullptr) {
        for (ELEM *e = mesh->element(); e; e = e->next())
            static_cast<ELEM2D *>(e)->sketch(tr);
        return;
    }
    int const rev = mesh_face_reversed(face);
    large_ptr_array list;
    int const n = elements_in_face(face, mesh, list, rev);
    // Lives until the function returns, so the trimming pieces stay marked for the whole drawing
    // loop.
    face_surfback_marks marks(face, rev);
    for (int i = 0; i < n; ++i)
        static_cast<ELEM2D *>(list[i])->sketch(tr);
}

namespace {

bool live(ENTITY *e) { return e != nullptr && e != LIST_ENTRY_DELETED; }

// The curve elements of an edge's composite curve over the edge's range.
std::vector<ELEM1D *> edge_curve_elements(EDGE *edge) {
    // An empty result means that the edge has no composite curve or that no element was found at
    // the start of its range.
    std::vector<ELEM1D *> v;
    com_cur *cc = edge_com_cur(edge);
    if (cc == nullptr)
        return v;
    auto const &cv = static_cast<compcurv const &>(edge->geometry()->equation());
    interval r = edge->param_range();
    // The elements are looked up in the unreversed direction of the composite curve. When edge and
    // curve flags differ, the range is negated and its ends swapped: 2 to 5 becomes -5 to -2,
    // which keeps the lower end first.
    if ((edge->sense() != 0) != (cv.reversed() != 0))
        r = interval(-r.end_pt(), -r.start_pt());
    ELEM1D *a = cc->get_element(r.start_pt()), *b = cc->get_element(r.end_pt());
    if (a == nullptr)
        return v;
    ELEM1D *e = a;
    for (int guard = 0; e && guard < (1 << 30); ++guard) {
        // Stored before the comparison with b so that the last element is included. If b is null,
        // the walk goes on to the end of the chain or back round to a.
        v.push_back(e);
        if (e == b)
            break;
        e = static_cast<ELEM1D *>(e->next());
        if (e == a)
            break;
    }
    return v;
}

// True when another coedge on the same edge belongs to a face with the same surface. Both a
// neighbouring face on this mesh and a seam inside one face count.
bool shared_on_surface(COEDGE *c, SURFACE *sf) {
    for (partner_walk w(c); !w.done(); w.advance()) {
        COEDGE *o = w.current();
        if (o != c && o->loop() && o->loop()->face() && o->loop()->face()->geometry() == sf)
            return true;
    }
    return false;
}

}  // namespace

// Starts from yes and falls to 0 on the first reason to trim: an edge shared on this surface, a
// curve through a triangle's interior, a curve along a side with a neighbour, or another boundary
// touching the same triangles. The lists go on being filled after that, because keep is needed
// when the answer is 0.
int boundary_on_free_sides(FACE *face, ENTITY_LIST &keep) {
    int answer = 1;
    ENTITY_LIST cut, mine, others;
    SURFACE *sf = face->geometry();
    each_face_coedge(face, [&](COEDGE *c) {
        bool const shared = shared_on_surface(c, sf);
        for (ELEM1D *e : edge_curve_elements(c->edge()))
            each_cursurf(e, [&](ATTRIB_CURSURF *a) {
                if (a->surf() != sf)
                    return;
                // Must be complete before the others list is judged, which is why that check waits
                // until the coedge walk is over.
                mine.add(e);
                ELEM2D *T = back_triangle(a);
                if (T == nullptr)
                    return;
                if (shared) {
                    cut.add(T);
                    answer = 0;
                    return;
                }
                // Looks for further curves on the same triangle. Their elements may belong to this
                // face too, so they are only noted here.
                for (ATTRIB *b = find_attrib(T, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); b;
                     b = find_next_attrib(b, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
                    ATTRIB_CURSURF *u = static_cast<ATTRIB_SURFBACK *>(b)->user();
                    if (u && u != a && u->entity())
                        others.add(u->entity());
                }
                // A coincident side of -1 means the curve does not run along a side; testing it
                // first keeps -1 from being used as a side index. A side without a neighbour is a
                // free one.
                if (a->coincident_side() == -1 || T->index_element(a->coincident_side()) != nullptr) {
                    cut.add(T);
                    answer = 0;
                } else {
                    keep.add(T);
                }
            });
    });
    // One triangle can enter both lists, for instance when one curve piece runs along its free
    // side and another crosses its interior. Cutting wins, whichever piece came first.
    for (int i = 0; i < cut.count(); ++i)
        if (live(cut[i]))
            keep.remove(cut[i]);
    for (int i = 0; i < others.count(); ++i) {
        ENTITY *e = others[i];
        if (!live(e) || mine.lookup(e) >= 0)
            continue;
        // The curve is not part of this face's boundary but shares a triangle with it, so the
        // triangles it touches on this surface cannot be moved whole.
        each_cursurf(static_cast<ELEM1D *>(e), [&](ATTRIB_CURSURF *a) {
            if (a->surf() != sf)
                return;
            answer = 0;
            if (ELEM2D *T = back_triangle(a))
                keep.remove(T);
        });
    }
    return answer;
}

// Unlike elements_in_face, a boundary triangle goes to inside only if its centroid is in the face.
// If the boundary crosses 10 triangles and 6 have their centroids inside, crossed gets 10 and cut
// gets 6.
int classify_trim_elements(FACE *face, msh_sur *mesh, large_ptr_array &inside, int &cut_count, large_ptr_array &cut,
                           int reversed, ENTITY_LIST &crossed) {
    mesh->boxes();
    unmark_all(mesh);
    large_ptr_array scratch;
    int const nb = boundary_elements_of_face(face, scratch);
    for (int i = 0; i < nb; ++i)
        crossed.add(static_cast<ELEM2D *>(scratch[i]));
    // The boundary pass used the marks for its own duplicates; here a mark is set after a triangle
    // has been tested.
    unmark_all(mesh);
    int n = 0;
    cut_count = 0;
    for (ELEM *e = mesh->element(); e; e = e->next()) {
        auto *t = static_cast<ELEM2D *>(e);
        if (point_in_msh_sur_loop(mesh, centroid(t), face->loop(), 1, reversed) == point_face_inside) {
            inside.add(t);
            ++n;
            if (crossed.lookup(t) >= 0) {
                cut.add(t);
                ++cut_count;
            }
        }
        t->set_mark(walk_mark);
    }
    return n;
}

// Relies on index i meaning the same triangle in sources and in copies, so both must have been
// filled in the same order.
void attach_copied_cursurfs(FACE *face, ENTITY_LIST &sources, scan_list &copies) {
    SURFACE *sf = face->geometry();
    ENTITY_LIST edges;
    each_face_coedge(face, [&](COEDGE *c) {
        // An edge can be met through two coedges of the face, and a second visit would add a
        // second set of records.
        if (c->edge() == nullptr || edges.lookup(c->edge()) >= 0)
            return;
        edges.add(c->edge());
        each_curve_element(edge_com_cur(c->edge()), [&](ELEM1D *e) {
            std::vector<ATTRIB_CURSURF *> here;
            // Collected first, since the new records below are attached to the same curve element.
            each_cursurf(e, [&](ATTRIB_CURSURF *a) { here.push_back(a); });
            for (ATTRIB_CURSURF *a : here) {
                if (a->surf() != sf)
                    continue;
                ELEM2D *o = back_triangle(a);
                int const i = o ? sources.lookup(o) : -1;
                if (i < 0)
                    continue;
                auto *c2 = static_cast<ELEM2D *>(copies.index_element(i));
                if (c2 == nullptr)
                    continue;
                auto *na = new ATTRIB_CURSURF(e);
                na->set_surf(sf);
                // The pair is linked both ways: the record on the curve element names its
                // counterpart on the triangle, and the reverse.
                auto *back = new ATTRIB_SURFBACK(c2);
                back->set_user(na);
                back->set_curve(a->surf_attrib()->curve());
                na->set_surf_attrib(back);
                na->set_element(c2);
                na->set_sur(a->sur());
                if (a->start())
                    na->set_start(c2->index_node(o->lookup_node(a->start())));
                else
                    na->set_start_side(a->start_side());
                if (a->end())
                    na->set_end(c2->index_node(o->lookup_node(a->end())));
                else
                    na->set_end_side(a->end_side());
                na->set_coincident_side(a->coincident_side());
            }
        });
    });
}

msh_sur *trim_mesh_to_face(msh_sur *mesh, FACE *face) {
    ENTITY_LIST keep;
    if (boundary_on_free_sides(face, keep))
        return nullptr;
    int const flag = mesh_face_reversed(face);
    large_ptr_array inside, cut;
    int cut_count = 0;
    ENTITY_LIST crossed;
    int const n = classify_trim_elements(face, mesh, inside, cut_count, cut, flag, crossed);
    // Classification left the whole mesh marked. Clearing the inside ones leaves the mark on the
    // outside ones, which the stitching relies on.
    for (int i = 0; i < n; ++i)
        static_cast<ELEM2D *>(inside[i])->set_unmark(walk_mark);
    // The copy set: cut triangles that need cutting, and their nodes.
    ENTITY_LIST sources, nodes;
    scan_list scan;
    for (int i = 0; i < cut_count; ++i) {
        auto *t = static_cast<ELEM2D *>(cut[i]);
        // Triangles in keep have the boundary along a free side, so they are moved whole instead
        // of copied.
        if (keep.lookup(t) >= 0)
            continue;
        sources.add(t);
        scan.add_element_list(t);
    }
    for (int i = 0; i < sources.count(); ++i) {
        auto *t = static_cast<ELEM2D *>(sources[i]);
        for (int k = 0; k < t->node_count(); ++k) {
            NODE *nd = t->index_node(k);
            // Neighbouring triangles share nodes, and a shared node must be registered and copied
            // once.
            if (nd && nodes.lookup(nd) < 0) {
                nodes.add(nd);
                scan.add_node_list(nd);
            }
        }
    }
    std::vector<ELEM2D *> copies;
    std::vector<NODE *> node_copies;
    // Keeps the order of sources, so copies[i] belongs to sources[i] and the index in scan agrees.
    for (int i = 0; i < sources.count(); ++i) {
        auto *c = static_cast<ELEM2D *>(static_cast<ELEM2D *>(sources[i])->copy(scan));
        scan.add_element(c);
        copies.push_back(c);
    }
    for (int i = 0; i < nodes.count(); ++i) {
        NODE *c = static_cast<NODE *>(nodes[i])->copy(scan);
        scan.add_node(c);
        node_copies.push_back(c);
    }
    // The copies carry none of the sources' attributes: the boundary is tied to them afresh.
    ATTRIB *const none = reinterpret_cast<ATTRIB *>(index_pointer(-1));
    // Pointers are resolved after the whole set has been copied, since a copy may refer to one
    // made later. The attribute pointer is replaced before that.
    for (ELEM2D *c : copies) {
        c->set_attrib(none);
        c->fix_pointers(scan);
    }
    for (NODE *c : node_copies) {
        c->set_attrib(none);
        c->fix_pointers(scan);
    }
    // Stitch the copies to the inside triangles next to them.
    for (size_t i = 0; i < copies.size(); ++i) {
        ELEM2D *c = copies[i], *o = static_cast<ELEM2D *>(sources[(int)i]);
        for (int k = 0; k < c->element_count(); ++k) {
            if (NODE *cn = c->index_node(k); cn && cn->element() == nullptr)
                cn->set_element(c);
            // The source triangle stays behind, so its corner nodes must refer to it and not to a
            // triangle that is about to leave.
            if (NODE *on = o->index_node(k))
                on->set_element(o);
            ELEM2D *nb = o->index_element(k);
            // Unmarked means inside. With an inside neighbour on side 0, an outside one on side 1
            // and a copied one on side 2, side 0 moves from o to c, and side 1 stays with o.
            if (c->index_element(k) == nullptr && nb && !nb->marked(walk_mark)) {
                c->set_element(k, nb);
                int const back = nb->lookup_element(o);
                if (back >= 0)
                    nb->set_element(back, c);
                o->set_element(k, nullptr);
            }
        }
    }
    // Hand the copied nodes over to the triangles around them.
    for (size_t i = 0; i < copies.size(); ++i) {
        ELEM2D *c = copies[i], *o = static_cast<ELEM2D *>(sources[(int)i]);
        int const sides = o->element_count();
        for (int l = 0; l < sides; ++l) {
            // A side still linked on the source was not separated, so its nodes need no hand-over
            // from here.
            if (o->index_element(l) != nullptr)
                continue;
            // Side l runs from node l to the next one round, so side 2 of a triangle has nodes 2
            // and 0.
            for (int idx : {l, (l + 1) % sides}) {
                NODE *v = o->index_node(idx), *w = c->index_node(idx);
                if (v == nullptr || w == nullptr || w->element() == nullptr)
                    continue;
                // Spreads from the copy across the sides that meet at the node, replacing v by w.
                // It crosses links made by the stitching above, which therefore has to be finished
                // for all copies.
                std::vector<ELEM2D *> walk{static_cast<ELEM2D *>(w->element())};
                ENTITY_LIST seen;
                seen.add(walk[0]);
                for (size_t q = 0; q < walk.size() && q < (1u << 20); ++q) {
                    ELEM2D *t = walk[q];
                    int k = t->lookup_node(w);
                    if (k < 0) {
                        k = t->lookup_node(v);
                        if (k >= 0)
                            t->set_node(k, w);
                    }
                    // Curve records on this triangle that end at v must follow to w, or they would
                    // name a node the triangle no longer has.
                    for (ATTRIB *b = find_attrib(t, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); b;
                         b = find_next_attrib(b, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
                        ATTRIB_CURSURF *u = static_cast<ATTRIB_SURFBACK *>(b)->user();
                        if (u == nullptr)
                            continue;
                        if (u->start() == v)
                            u->set_start(w);
                        else if (u->end() == v)
                            u->set_end(w);
                    }
                    if (k < 0)
                        continue;
                    int const n2 = t->element_count();
                    // The two sides that meet at corner k are k and the one before it: for corner
                    // 0 of a triangle, sides 0 and 2.
                    for (int side : {k, (k + n2 - 1) % n2}) {
                        ELEM2D *nb = t->index_element(side);
                        if (nb && seen.lookup(nb) < 0) {
                            seen.add(nb);
                            walk.push_back(nb);
                        }
                    }
                }
            }
        }
    }
    // Move the inside triangles out of the source, with their nodes.
    ELEM2D *new_elems = nullptr;
    P2NODE *new_nodes = nullptr;
    auto unlink_node = [&](P2NODE *p) {
        // A node shared by several triangles is offered again after it has left. Null links alone
        // would also fit the sole node of the chain, hence the comparison with the head.
        if (p->next() == nullptr && p->previous() == nullptr && mesh->node() != p)
            return;
        if (mesh->node() == p)
            mesh->set_node(p->next() ? p->next() : p->previous());
        if (p->previous())
            p->previous()->set_next(p->next());
        if (p->next())
            p->next()->set_previous(p->previous());
        p->set_next(nullptr);
        p->set_previous(nullptr);
    };
    auto push_elem = [&](ELEM2D *t) {
        t->set_next(new_elems);
        t->set_previous(nullptr);
        if (new_elems)
            new_elems->set_previous(t);
        new_elems = t;
    };
    auto push_node = [&](P2NODE *p) {
        p->set_next(new_nodes);
        p->set_previous(nullptr);
        if (new_nodes)
            new_nodes->set_previous(p);
        new_nodes = p;
    };
    // Nodes are taken out here and put into the new chain in a later pass. Doing both at once
    // would let the next triangle sharing a node unlink it from the new chain.
    for (int i = 0; i < n; ++i) {
        auto *t = static_cast<ELEM2D *>(inside[i]);
        if (sources.lookup(t) >= 0)
            continue;
        for (int k = 0; k < t->node_count(); ++k)
            if (NODE *nd = t->index_node(k); nd && is_P2NODE(nd))
                unlink_node(static_cast<P2NODE *>(nd));
        if (mesh->element() == t)
            mesh->set_element(static_cast<ELEM2D *>(t->next() ? t->next() : t->previous()));
        if (t->previous())
            t->previous()->set_next(t->next());
        if (t->next())
            t->next()->set_previous(t->previous());
        push_elem(t);
    }
    std::vector<ELEM2D *> moved;
    for (ELEM *e = new_elems; e; e = e->next())
        moved.push_back(static_cast<ELEM2D *>(e));
    ENTITY_LIST placed;
    for (ELEM2D *t : moved)
        for (int k = 0; k < t->node_count(); ++k)
            if (NODE *nd = t->index_node(k); nd && is_P2NODE(nd)) {
                auto *p = static_cast<P2NODE *>(nd);
                // The first node pushed still has two null links, so links alone cannot tell
                // whether a node is in the new chain; placed can.
                if (p->next() == nullptr && p->previous() == nullptr && p != new_nodes && placed.lookup(p) < 0) {
                    placed.add(p);
                    push_node(p);
                }
            }
    for (ELEM2D *c : copies)
        push_elem(c);
    // A copied node may already have come in through a moved triangle that took it over, so the
    // same test is applied.
    for (NODE *c : node_copies)
        if (is_P2NODE(c)) {
            auto *p = static_cast<P2NODE *>(c);
            if (p->next() == nullptr && p->previous() == nullptr && p != new_nodes && placed.lookup(p) < 0) {
                placed.add(p);
                push_node(p);
            }
        }
    // Both triangle chains have changed by now, so boxes set up for the classification no longer
    // fit the mesh.
    mesh->remove_boxes();
    msh_sur *result = mesh->copy_pointers();
    result->set_element(new_elems);
    result->set_node(new_nodes);
    attach_copied_cursurfs(face, sources, scan);
    if (face->sense() == 1)
        for (P2NODE *p = new_nodes; p; p = p->next()) {
            // Flips the second parameter, so (0.2, 0.7) becomes (0.2, -0.7). A node is in the
            // chain once and is therefore flipped once.
            par_pos const uv = p->uv();
            p->set_uv(par_pos(uv.u, -uv.v));
        }
    return result;
}

meshsurf *trim_mesh_to_face(meshsurf &surf, FACE *face) {
    // On success surf loses the moved triangles. It must have a mesh whenever the face needs
    // trimming.
    msh_sur *m = trim_mesh_to_face(surf.get_msh_sur(), face);
    if (m == nullptr)
        return nullptr;
    auto *s = new meshsurf(m);
    if (surf.reversed())
        s->negate();
    return s;
}
