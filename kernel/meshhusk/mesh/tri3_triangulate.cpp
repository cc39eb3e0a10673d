/*
 * Splits a triangular mesh element along the curve pieces and nodes attached to it, then improves
 * the result by swapping diagonals. triangulate_element gathers the attributes into vertices, free
 * edges and free nodes; initial_hull turns the element's border into a closed ring of edges;
 * advance eats into that ring one face at a time, with seek picking each third corner.
 * optimize_triangulation works on the finished faces. The tri_list owns the records, while next
 * and previous merely chain them. An edge uses those same two pointers for the free list and for a
 * ring, so it must leave one before joining the other.
 */
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/mesh/tri_list.h"
#include "kernel/meshhusk/mesh/triangulation.h"

module_debug triangulate_module_header("triangulate");

// ---- records

position tri_vertex::where() const { return node ? node->coords() : pos; }

// The halfspace and the box are the edge's own caches. Its vertices and faces belong to the
// tri_list and are left alone.
tri_edge::~tri_edge() {
    delete halfspace;
    delete bounds;
}

// Turns the stored direction round without changing the geometry. Faces, curve flag and senses
// change together, so from() and to() of an adjoining face give the same vertices as before.
void tri_edge::reverse() {
    std::swap(start, end);
    std::swap(forward_face, backward_face);
    curve_reversed = !curve_reversed;
    for (tri_face *f : {forward_face, backward_face})
        if (f != nullptr)
            for (int i = 0; i < 3; ++i)
                if (f->edge[i] == this)
                    f->sense[i] = !f->sense[i];
}

// Built on first use and then kept, so code that moves an end must delete bounds, as split_edge
// and the diagonal swap do. Reversing needs no reset, because the same two points span the same
// box.
box const &tri_edge::cached_box() {
    if (bounds == nullptr)
        bounds = new box(start->where(), end->where());
    return *bounds;
}

// A halfspace holds for one base edge only. seek drops it on each edge it gathers, so that no test
// uses the shadow cast from an earlier base.
void tri_edge::drop_halfspace() {
    delete halfspace;
    halfspace = nullptr;
}

// A sense of 0 means the face runs along the edge from start to end, and 1 means it runs against
// it. Walking slots 0, 1, 2 with from() and to() goes once round the face.
tri_vertex *tri_face::from(int i) const { return sense[i] ? edge[i]->end : edge[i]->start; }
tri_vertex *tri_face::to(int i) const { return sense[i] ? edge[i]->start : edge[i]->end; }

int tri_face::slot_of(tri_edge const *e) const {
    for (int i = 0; i < 3; ++i)
        if (edge[i] == e)
            return i;
    return -1;
}

// The four vectors own every record made by the new_ methods, whether or not it is still chained
// into a ring or list. Unlinking an edge therefore never frees it.
tri_list::~tri_list() {
    for (tri_vertex *v : vertices_)
        delete v;
    for (tri_edge *e : edges_)
        delete e;
    for (tri_face *f : faces_)
        delete f;
    for (tri_hull *h : hulls_)
        delete h;
}

tri_vertex *tri_list::new_vertex(NODE *node, position const &p) {
    // Room is made before the allocation, so the push_back below cannot throw and leave the new
    // record without an owner. The other new_ methods do the same.
    vertices_.reserve(vertices_.size() + 1);
    tri_vertex *v = new tri_vertex;
    v->node = node;
    v->pos = p;
    vertices_.push_back(v);
    return v;
}

tri_edge *tri_list::new_edge(tri_vertex *start, tri_vertex *end) {
    edges_.reserve(edges_.size() + 1);
    tri_edge *e = new tri_edge;
    e->start = start;
    e->end = end;
    edges_.push_back(e);
    return e;
}

tri_face *tri_list::new_face() {
    faces_.reserve(faces_.size() + 1);
    tri_face *f = new tri_face;
    faces_.push_back(f);
    return f;
}

tri_hull *tri_list::new_hull(tri_edge *edge) {
    hulls_.reserve(hulls_.size() + 1);
    tri_hull *h = new tri_hull;
    h->edge = edge;
    hulls_.push_back(h);
    return h;
}

// Adds at the head, so the list runs in the reverse of the order in which the edges were pushed.
void tri_list::push_free_edge(tri_edge *e) {
    e->previous = nullptr;
    e->next = free_edges;
    if (free_edges != nullptr)
        free_edges->previous = e;
    free_edges = e;
}

// The edge must really be in the free list. On a ring edge this would join its ring neighbours
// instead, which is why advance asks is_free first.
void tri_list::unlink_free_edge(tri_edge *e) {
    if (e->previous != nullptr)
        e->previous->next = e->next;
    else if (free_edges == e)
        free_edges = e->next;
    if (e->next != nullptr)
        e->next->previous = e->previous;
    e->next = e->previous = nullptr;
}

// Counts the chained faces, which make_face links in, and not the owning vector.
int tri_list::face_count() const {
    int n = 0;
    for (tri_face *f = faces; f; f = f->next)
        ++n;
    return n;
}

namespace {

// Level 10 follows the main steps and level 30 the single tests. say_position and the direct
// prints do not check the file pointer themselves, so they belong behind this test.
bool tracing(unsigned level) { return triangulate_module_header.level >= level && debug_file_ptr != nullptr; }

void say(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void say_position(position const &p) { p.debug(debug_file_ptr); }

long long address(void const *p) { return (long long)(intptr_t)p; }

// ---- the vertex index: three search trees over x, y and z, living for one triangulation

class vertex_index {
    struct tree_node {
        tri_vertex *vertex;
        double key;
        tree_node *lower = nullptr;
        tree_node *higher = nullptr;
    };
    tri_list &list_;
    // Owns the tree nodes, which go when the index does. The vertices belong to the tri_list and
    // outlive it.
    std::vector<std::unique_ptr<tree_node>> made_;
    // The trees are not rebalanced. Each vertex goes into all three, so they are empty or filled
    // together.
    tree_node *root_[3] = {nullptr, nullptr, nullptr};
    std::vector<tri_vertex *> order_;  // in the order made

    static double coordinate(position const &p, int axis) { return p.coordinate(axis); }

    tree_node *make_node(tri_vertex *v, int axis) {
        made_.reserve(made_.size() + 1);
        made_.push_back(std::make_unique<tree_node>(tree_node{v, coordinate(v->where(), axis)}));
        return made_.back().get();
    }

    void insert(int axis, tri_vertex *v) {
        tree_node *n = make_node(v, axis);
        tree_node **at = &root_[axis];
        // Equal keys go to the higher side, so vertices sharing a coordinate all stay in the tree.
        while (*at != nullptr)
            at = n->key >= (*at)->key ? &(*at)->higher : &(*at)->lower;
        *at = n;
    }

    // Makes a vertex when the search on axis skip ran into an empty link. That link is filled
    // directly and the other two trees are searched from their roots. The link lies in root_ or in
    // a separately allocated tree node, so growth of made_ does not move it.
    tri_vertex *fresh(NODE *node, position const &p, int skip, tree_node **at) {
        order_.reserve(order_.size() + 1);
        tri_vertex *v = list_.new_vertex(node, p);
        order_.push_back(v);
        for (int axis = 0; axis < 3; ++axis) {
            if (axis == skip) {
                *at = make_node(v, axis);
            } else {
                insert(axis, v);
            }
        }
        return v;
    }

public:
    explicit vertex_index(tri_list &list) : list_(list) {}

    // Returns the vertex that already stands for this node or point, or makes one. Each axis is
    // searched alone: an axis without a match within the tolerance proves the point new, while
    // three matches still have to be shown to mean the same vertex.
    tri_vertex *find(NODE *node, position const &p) {
        double const tol = triangulation_tolerance;
        // One root is enough to test, since the trees fill together.
        if (root_[0] == nullptr) {
            tri_vertex *v = list_.new_vertex(node, p);
            order_.push_back(v);
            for (int axis = 0; axis < 3; ++axis)
                insert(axis, v);
            return v;
        }
        tri_vertex *found[3] = {nullptr, nullptr, nullptr};
        for (int axis = 0; axis < 3; ++axis) {
            double const c = coordinate(p, axis);
            tree_node **at = &root_[axis];
            while (*at != nullptr) {
                tree_node *n = *at;
                // The same mesh node settles the matter whatever its coordinate, and the test
                // after the loop returns its vertex.
                if (node != nullptr && n->vertex->node == node)
                    break;
                if (n->key - tol > c)
                    at = &n->lower;
                else if (c <= n->key + tol)
                    break;
                else
                    at = &n->higher;
            }
            if (*at == nullptr)
                return fresh(node, p, axis, at);
            found[axis] = (*at)->vertex;
            if (node != nullptr && found[axis]->node == node)
                return found[axis];
        }
        // Matches on separate axes may come from different vertices. With (0,0,5) and then (5,5,0)
        // stored, a search for (0,5,0) finds the first on x and the second on y and z, although
        // neither is the point.
        if (found[0] == found[1] && found[1] == found[2] && same_point(found[0]->where(), p, tol))
            return found[0];
        // Each tree search stops at its first match and may hide a better one further down, so all
        // indexed vertices are compared before a new one is made. Without this scan one point
        // could get two vertices, and tests by pointer would fail to join the edges there.
        for (tri_vertex *v : order_) {
            position const q = v->where();
            if (fabs(q.x() - p.x()) <= tol && fabs(q.y() - p.y()) <= tol && fabs(q.z() - p.z()) <= tol &&
                ((node != nullptr && v->node == node) || same_point(q, p, tol)))
                return v;
        }
        tri_vertex *v = list_.new_vertex(node, p);
        order_.push_back(v);
        for (int axis = 0; axis < 3; ++axis)
            insert(axis, v);
        return v;
    }
};

// ---- gathering

bool straight_piece(ELEM1D const *s) {
    // An element without a curve passes as straight too.
    curve const *c = s->equation_ptr();
    return c == nullptr || c->type() == 1;
}

// Gives the vertex for one end of a curve piece. An end on an element corner returns the corner's
// own vertex and leaves its side alone. Any other end sets loose and goes through the index, so
// pieces that meet share a vertex. The curve's node gives the position first, then the attribute's
// node, then the origin.
tri_vertex *end_vertex(tri_list &t, vertex_index &index, TRI3_ELEM const *e, NODE *att_node, P1NODE *curve_node,
                       int side, bool &loose) {
    int const corner = att_node ? e->lookup_node(att_node) : -1;
    if (corner >= 0 && corner < 3)
        return t.corner[corner];
    loose = true;
    position const p = curve_node ? curve_node->coords() : att_node ? att_node->coords() : position(0, 0, 0);
    tri_vertex *v = index.find(curve_node, p);
    v->side = side;
    return v;
}

// The index can return one vertex for several attributes. Linking it in twice would overwrite its
// next pointer and could turn the list into a loop.
bool in_free_nodes(tri_list const &t, tri_vertex const *v) {
    for (tri_vertex *x = t.free_nodes; x; x = x->next)
        if (x == v)
            return true;
    return false;
}

// ---- the initial hull

bool same_vertex_pair(tri_edge const *a, tri_edge const *b) {
    // Compares pointers and ignores direction, which works because the index keeps one vertex per
    // point.
    return (a->start == b->start && a->end == b->end) || (a->start == b->end && a->end == b->start);
}

// Inside the sphere that has the edge as diameter, or one of its ends.
bool inside(tri_vertex const *v, tri_edge const *r) {
    if (v == r->start || v == r->end)
        return true;
    position const p = v->where();
    // The dot product is negative when the edge is seen from the point at an obtuse angle. For an
    // edge from x=0 to x=4, the point x=1 gives (-3)(1) = -3 and is inside, while x=5 gives (1)(5)
    // = 5 and is not.
    return (p - r->end->where()) % (p - r->start->where()) < 0;
}

// Leaves out the ends, so that a split can never produce an edge from a vertex to itself.
bool strictly_inside(tri_vertex const *v, tri_edge const *r) {
    return v != r->start && v != r->end && inside(v, r);
}

// Cuts r at v: r keeps the part from its start to v, and the returned edge runs from v to the old
// end and follows r in the ring. Since r stays the first part, the side_first entries remain right
// after any number of splits.
tri_edge *split_edge(tri_list &t, tri_edge *r, tri_vertex *v) {
    tri_edge *copy = t.new_edge(v, r->end);
    copy->curve = r->curve;
    copy->curve_reversed = r->curve_reversed;
    copy->forward_face = r->forward_face;
    copy->backward_face = r->backward_face;
    copy->next = r->next;
    copy->previous = r;
    if (r->next != nullptr)
        r->next->previous = copy;
    r->next = copy;
    r->end = v;
    // The cached box still spans the old end.
    delete r->bounds;
    r->bounds = nullptr;
    return copy;
}

void take_curve(tri_edge *r, tri_edge const *free_edge) {
    r->curve = free_edge->curve;
    // The curve flag is relative to the edge's direction, so it is turned over when the ring edge
    // runs the other way from the free edge.
    r->curve_reversed = r->start == free_edge->start ? free_edge->curve_reversed : !free_edge->curve_reversed;
}

// Consumes the free edge from a along the ring edges of a's side; whether it was consumed.
bool process_from(tri_list &t, tri_edge *side_first[3], tri_edge *fe, bool from_start) {
    tri_vertex *A = from_start ? fe->start : fe->end;
    tri_vertex *B = from_start ? fe->end : fe->start;
    if (A->side < 0 || A->side > 2) {
        say(10, "Side is loose\n");
        return false;
    }
    // The first edge of the next side ends the walk. Sides are split but never lose their first
    // edge, so it is always reached.
    tri_edge *const stop = side_first[(A->side + 1) % 3];
    for (tri_edge *r = side_first[A->side]; r != nullptr;) {
        if (same_vertex_pair(r, fe)) {
            say(30, "Replacing entire edge with free edge\n");
            take_curve(r, fe);
            return true;
        }
        if (strictly_inside(A, r)) {
            bool const b_end = B == r->start || B == r->end;
            bool const in_b = inside(B, r);
            // B must lie on this same ring edge: either on the same side and within the edge, or a
            // vertex with side -1 that is one of its ends.
            if ((B->side == A->side && in_b) || (B->side == -1 && b_end)) {
                if (b_end) {
                    say(30, "Replacing half of edge with free edge\n");
                    tri_edge *second = split_edge(t, r, A);
                    // The split leaves r->start as it was, so it still tells which half runs
                    // between A and B.
                    take_curve(B == r->start ? r : second, fe);
                } else {
                    say(30, "Replacing interior of edge with free edge\n");
                    tri_edge *second = split_edge(t, r, A);
                    // After the cut at A, B lies in one of the halves, and the piece between them
                    // takes the curve. On an edge from 0 to 10 with A at 6 and B at 3, r becomes
                    // 0-3 and after is 3-6, so after is taken. With B at 8, second becomes 6-8 and
                    // is taken itself.
                    tri_edge *holder = strictly_inside(B, r) ? r : second;
                    tri_edge *after = split_edge(t, holder, B);
                    tri_edge *between = holder == r ? after : holder;
                    take_curve(between, fe);
                }
                return true;
            }
            say(30, "Splitting hull edge\n");
            split_edge(t, r, A);
            return false;
        }
        r = r->next;
        if (r == stop)
            break;
    }
    return false;
}

// Builds the ring in corner order and cuts it wherever a node or a curve end lies on a side. Whole
// sides come first, then free nodes, then the remaining free edges, which can then match the
// pieces cut by the nodes.
void initial_hull(tri_list &t, tri_edge *side_first[3]) {
    say(10, "Computing initial hull\n");
    tri_edge *sides[3];
    for (int i = 0; i < 3; ++i)
        sides[i] = t.new_edge(t.corner[i], t.corner[(i + 1) % 3]);
    for (int i = 0; i < 3; ++i) {
        sides[i]->next = sides[(i + 1) % 3];
        sides[i]->previous = sides[(i + 2) % 3];
        side_first[i] = sides[i];
    }
    for (tri_edge *fe = t.free_edges; fe;) {
        // Unlinking clears next, so the successor is read beforehand.
        tri_edge *const next = fe->next;
        for (tri_edge *s : sides)
            if (same_vertex_pair(s, fe)) {
                say(30, "Replacing side with free edge\n");
                take_curve(s, fe);
                t.unlink_free_edge(fe);
                break;
            }
        fe = next;
    }
    for (tri_vertex *v = t.free_nodes; v;) {
        tri_vertex *const next = v->next;
        if (v->side < 0 || v->side > 2)
            sys_error(FREE_NODE_OFF_SIDE);
        tri_edge *const stop = side_first[(v->side + 1) % 3];
        // A node that already is an end of a ring edge is strictly inside none of them, so it
        // causes no second split.
        for (tri_edge *r = side_first[v->side]; r != nullptr;) {
            if (strictly_inside(v, r)) {
                split_edge(t, r, v);
                break;
            }
            r = r->next;
            if (r == stop)
                break;
        }
        v->next = nullptr;
        v = next;
    }
    t.free_nodes = nullptr;
    for (tri_edge *fe = t.free_edges; fe;) {
        tri_edge *const next = fe->next;
        if (tracing(10)) {
            obri_fprintf(debug_file_ptr, "Processing free edge ");
            say_position(fe->start->where());
            obri_fprintf(debug_file_ptr, " to ");
            say_position(fe->end->where());
            obri_fprintf(debug_file_ptr, "\n");
        }
        // The second end is tried only when the first did not use up the edge. For an edge
        // crossing the element, both calls return false, but each may have cut the ring at its own
        // end.
        if (process_from(t, side_first, fe, true) || process_from(t, side_first, fe, false))
            t.unlink_free_edge(fe);
        fe = next;
    }
    if (tracing(10)) {
        tri_edge *r = sides[0];
        int guard = 0;
        do {
            say_position(r->start->where());
            obri_fprintf(debug_file_ptr, " to ");
            say_position(r->end->where());
            obri_fprintf(debug_file_ptr, "\n");
            if (r->next == nullptr || r->next->previous != r)
                obri_fprintf(debug_file_ptr, " pointer prob\n");
            r = r->next;
        } while (r != nullptr && r != sides[0] && ++guard < 100000);
    }
}

// ---- the advancing front

void make_face(tri_list &t, tri_edge *E, tri_edge *edge1, tri_edge *edge2) {
    // E runs with the face and the other two against it. With E from S to T, edge1 must be stored
    // as V to T and edge2 as S to V, so that the loop is S, T, V. An invented edge gets its
    // backward face here and its other face when the front reaches it again.
    tri_face *f = t.new_face();
    f->edge[0] = E;
    f->edge[1] = edge1;
    f->edge[2] = edge2;
    f->sense[0] = 0;
    f->sense[1] = 1;
    f->sense[2] = 1;
    E->forward_face = f;
    edge1->backward_face = f;
    edge2->backward_face = f;
    f->next = t.faces;
    t.faces = f;
}

int ring_size(tri_edge const *E) {
    int n = 1;
    // The count has a ceiling, so a chain that never returns to E still ends. A null next also
    // stops it.
    for (tri_edge const *r = E->next; r != nullptr && r != E; r = r->next)
        if (++n > 1000000)
            break;
    return n;
}

// Tells whether K stands between the base edge and V, or would end up within their triangle. V
// must be on the positive side of each plane, where P1 is measured from K's start in the whole
// line case and P2 and P3 from its end.
bool hides(tri_halfspace const &h, tri_vertex const *V) {
    tri_edge const *K = h.edge;
    position const v = V->where(), k0 = K->start->where(), k1 = K->end->where();
    if (h.whole_line) {
        say(30, "    whole line case...");
        return V != K->start && V != K->end && (v - k1) % h.P3 >= 0 && (v - k0) % h.P1 >= 0 && (v - k1) % h.P2 >= 0;
    }
    if (h.start) {
        say(30, "    start case...");
        // Here K's start is the near point, and V is hidden when the triangle from the base to V
        // would contain it. K's end is not exempt, since it lies in that same shadow.
        return V != K->start && (v - k0) % h.P1 >= 0 && (v - k0) % h.P2 >= 0;
    }
    say(30, "    end case...");
    return V != K->end && (v - k1) % h.P1 >= 0 && (v - k1) % h.P2 >= 0;
}

// Takes the normal that has K's other end on its positive side. When neither does, the one with
// the larger product wins, being the less close to zero.
vector pick(vector const &e, vector const &f, double g, double h) {
    if (g > 0)
        return e;
    if (h > 0)
        return f;
    return fabs(h) > fabs(g) ? e : f;
}

// Describes the region K hides from base edge E, using normals that lie in the element's plane.
// The caller owns the result and stores it on K. For base (0,0)-(4,0), normal (0,0,1) and K from
// (1,1) to (3,1), P1 is (1,3), P2 is (-1,3) and P3 is (0,2). The point (2,2) then gives 4, 4 and 2
// and is hidden; (9,2) gives -3 against P2 and is not.
tri_halfspace *halfspace_for(tri_edge *K, tri_edge const *E, unit_vector const &n) {
    auto h = std::make_unique<tri_halfspace>();
    h->edge = K;
    tri_vertex const *vA = E->start, *vB = E->end;
    position const A = vA->where(), B = vB->where();
    position const K0 = K->start->where(), K1 = K->end->where();
    // When K shares an end with the base, two planes suffice: in front of the base and beyond K's
    // line. P3 repeats the plane of K so that the three tests in hides still apply; both ends of K
    // lie on that plane, so it does not matter from which one it is measured.
    if (K->start == vA || K->start == vB) {
        h->P1 = n * (B - A);
        h->P2 = K->start == vA ? n * (K1 - A) : (K1 - B) * n;
        h->P3 = h->P2;
        h->whole_line = 1;
    } else if (K->end == vA || K->end == vB) {
        h->P1 = K->end == vA ? n * (K0 - A) : (K0 - B) * n;
        h->P2 = n * (B - A);
        h->P3 = h->P1;
        h->whole_line = 1;
    } else {
        vector const e1 = n * (K0 - A), f1 = (K0 - B) * n;
        double const g1 = (K1 - K0) % e1, h1 = (K1 - K0) % f1;
        // Both sight lines past K's start have K's end beyond them, so the shadow is the wedge
        // behind the start alone.
        if (g1 > 0 && h1 > 0) {
            h->P1 = e1;
            h->P2 = f1;
            h->whole_line = 0;
            h->start = 1;
        } else {
            h->P1 = pick(e1, f1, g1, h1);
            vector const e2 = n * (K1 - A), f2 = (K1 - B) * n;
            double const g2 = (K0 - K1) % e2, h2 = (K0 - K1) % f2;
            if (g2 > 0 && h2 > 0) {
                h->P1 = e2;
                h->P2 = f2;
                h->whole_line = 0;
                h->start = 0;
            } else {
                h->P2 = pick(e2, f2, g2, h2);
                vector P3 = n * (K1 - K0);
                double const a = P3 % (K1 - A), b = P3 % (K1 - B);
                // P3 must point away from the base. The base end farther from K's line decides,
                // because the nearer one may lie almost on it and give an unreliable sign.
                double const larger = fabs(a) > fabs(b) ? a : b;
                if (larger < 0)
                    P3 = -P3;
                h->P3 = P3;
                h->whole_line = 1;
            }
        }
    }
    return h.release();
}

struct seek_result {
    tri_vertex *V = nullptr;
    tri_edge *edge1 = nullptr;
    tri_edge *edge2 = nullptr;
    bool on_hull = false;
};

void trace_vertex(char const *before, tri_vertex const *v, char const *after) {
    if (!tracing(30))
        return;
    obri_fprintf(debug_file_ptr, "%s", before);
    say_position(v->where());
    obri_fprintf(debug_file_ptr, "%s", after);
}

// Finds the third corner for a face on E: the nearest node in front of E that no edge hides. It
// also returns the edges that already join that node to E's ends, leaving null for those that
// advance must create. Ring edges come back in ring direction, free edges already turned to the
// direction make_face needs.
seek_result seek(tri_list &t, tri_edge *E) {
    seek_result r;
    unit_vector const &n = t.normal;
    tri_vertex *S = E->start, *T = E->end;
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "Seeking valid node for edge ");
        say_position(S->where());
        obri_fprintf(debug_file_ptr, " to ");
        say_position(T->where());
        obri_fprintf(debug_file_ptr, "\n");
    }
    // With three edges left and no free edge inside, the last face is settled without a search.
    if (ring_size(E) == 3 && t.free_edges == nullptr) {
        say(30, "Hull is triangle, bail\n");
        r.V = E->next->end;
        r.edge1 = E->next;
        r.edge2 = E->previous;
        r.on_hull = true;
        return r;
    }
    position const s = S->where();
    // Points out of the front, so a negative product means in front of E. For E from (0,0) to
    // (4,0) and normal (0,0,1), m is (0,-4,0), and a node at height 3 gives -12 and a key of 12.
    // Keys are distances from E's line scaled by E's length, which leaves their order unchanged.
    vector const m = (T->where() - s) * n;
    auto front = [&](tri_vertex const *w) { return (w->where() - s) % m < 0; };
    auto key = [&](tri_vertex const *w) { return -((w->where() - s) % m); };
    struct candidate {
        tri_vertex *v;
        double key;
    };
    std::vector<candidate> candidates;
    std::vector<tri_edge *> blockers;
    auto store = [&](tri_vertex *v) {
        if (tracing(30)) {
            trace_vertex("Storing node ", v, "");
            obri_fprintf(debug_file_ptr, " d is %lf\n", key(v));
        }
        candidates.push_back({v, key(v)});
    };
    // Free edges both offer corners and block the view, so no face is laid across a curve. A
    // vertex may be stored more than once, which only repeats its test.
    for (tri_edge *fe = t.free_edges; fe; fe = fe->next) {
        bool const a = front(fe->start), b = front(fe->end);
        if (!a && !b)
            continue;
        fe->drop_halfspace();
        blockers.push_back(fe);
        for (tri_vertex *v : {fe->start, fe->end}) {
            if (front(v))
                store(v);
            else
                trace_vertex("Node ", v, " is back facing\n");
        }
    }
    for (tri_edge *re = E->next; re != nullptr && re != E; re = re->next) {
        bool const a = front(re->start), b = front(re->end);
        if (!a && !b)
            continue;
        re->drop_halfspace();
        blockers.push_back(re);
        // The end of E->previous is E's own start and cannot be a third corner. The other ring
        // vertices each come up as the end of one ring edge.
        if (re != E->previous && b)
            store(re->end);
    }
    // Nearest first, so the first visible candidate wins. The stable sort keeps equal keys in the
    // order gathered.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](candidate const &x, candidate const &y) { return x.key < y.key; });
    box region = E->cached_box();
    unit_vector const back = normalise(s - T->where());
    for (candidate const &c : candidates) {
        // The product is the node's distance from E's line. A node this close would give a face
        // with almost no area.
        if (fabs((back * (c.v->where() - s)) % n) < triangulation_tolerance)
            continue;
        // Grows from candidate to candidate and is never reset, so it covers the present triangle
        // and perhaps more. An edge whose box misses it is skipped without building its halfspace.
        region |= box(c.v->where());
        trace_vertex("Considering node ", c.v, "\n");
        int hidden_by = 0;
        int k = 0;
        for (tri_edge *K : blockers) {
            ++k;
            if (!(K->cached_box() && region))
                continue;
            if (K->halfspace == nullptr)
                K->halfspace = halfspace_for(K, E, n);
            if (tracing(30)) {
                trace_vertex("Testing ", c.v, " against ");
                say_position(K->start->where());
                obri_fprintf(debug_file_ptr, " to ");
                say_position(K->end->where());
                obri_fprintf(debug_file_ptr, "\n");
            }
            if (hides(*K->halfspace, c.v)) {
                hidden_by = k;
                break;
            }
        }
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "Testing against %d halfspaces\n",
                         hidden_by ? hidden_by : (int)blockers.size() + 1);
        if (hidden_by == 0) {
            r.V = c.v;
            trace_vertex("Found valid node ", c.v, "\n");
            break;
        }
    }
    if (r.V == nullptr)
        sys_error(CANT_FIND_NEW_TRI);
    for (tri_edge *re = E->next; re != nullptr && re != E; re = re->next)
        if (re->end == r.V) {
            r.on_hull = true;
            say(30, "Found hull node\n");
            break;
        }
    if (E->previous->start == r.V) {
        r.edge2 = E->previous;
        say(30, "edge2 is hull\n");
    }
    if (E->next->end == r.V) {
        r.edge1 = E->next;
        say(30, "edge1 is hull\n");
    }
    int i = 0;
    for (tri_edge *fe = t.free_edges; fe && (r.edge1 == nullptr || r.edge2 == nullptr); ++i) {
        tri_edge *const next = fe->next;
        if (r.edge1 == nullptr && ((fe->start == r.V && fe->end == T) || (fe->start == T && fe->end == r.V))) {
            // edge1 has to run from V to T and edge2 from S to V, the same directions as invented
            // edges. reverse also turns the curve flag, so the curve stays matched.
            if (fe->start == T)
                fe->reverse();
            r.edge1 = fe;
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "Found matching free edge %d at start\n", i);
        } else if (r.edge2 == nullptr && ((fe->start == S && fe->end == r.V) || (fe->start == r.V && fe->end == S))) {
            if (fe->start == r.V)
                fe->reverse();
            r.edge2 = fe;
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "Found matching free edge %d at end\n", i);
        }
        fe = next;
    }
    return r;
}

// Closes the gap between the neighbours, then clears the edge's own links so that it can join
// another chain.
void unlink_ring(tri_edge *e) {
    if (e->previous)
        e->previous->next = e->next;
    if (e->next)
        e->next->previous = e->previous;
    e->next = e->previous = nullptr;
}

bool is_free(tri_list const &t, tri_edge const *e) {
    for (tri_edge *fe = t.free_edges; fe; fe = fe->next)
        if (fe == e)
            return true;
    return false;
}

// Turns rings into faces until none is left. Each round takes the ring on top of the stack, puts a
// face on its current edge and lets the face's other two sides replace that edge in the front.
void advance(tri_list &t, tri_edge *first) {
    std::vector<tri_hull *> stack;
    stack.push_back(t.new_hull(first));
    // Each face uses up a front edge: more faces than twice the points means no progress.
    int const face_limit = 2 * t.vertex_count() + 4;
    int made = 0;
    while (!stack.empty()) {
        tri_hull *h = stack.back();
        tri_edge *E = h->edge;
        // The limit is checked last, so made counts just the rounds that pass the other tests.
        // With 5 vertices the limit is 14 faces.
        if (E == nullptr || E->next == nullptr || E->previous == nullptr || ring_size(E) < 3 || ++made > face_limit)
            sys_error(CANT_FIND_NEW_TRI);
        seek_result r = seek(t, E);
        tri_edge *next = E->next, *prev = E->previous;
        // Both sides are ring neighbours that meet at V, so E and these two close the ring and it
        // is finished.
        if (r.edge1 == next && r.edge2 == prev) {
            say(30, "Current hull is done.\n");
            stack.pop_back();
            unlink_ring(next);
            unlink_ring(prev);
            unlink_ring(E);
            // Reversing comes before make_face. A side made by an earlier face carries that face
            // as its backward one; the turn moves it to forward, leaving the backward place for
            // the new face. Without it, the neighbour would be overwritten.
            r.edge1->reverse();
            r.edge2->reverse();
            make_face(t, E, r.edge1, r.edge2);
            continue;
        }
        if (r.edge1 == nullptr) {
            say(30, "Inventing edge1\n");
            r.edge1 = t.new_edge(r.V, E->end);
        } else if (is_free(t, r.edge1)) {
            t.unlink_free_edge(r.edge1);
        }
        if (r.edge2 == nullptr) {
            say(30, "Inventing edge2\n");
            r.edge2 = t.new_edge(E->start, r.V);
        } else if (is_free(t, r.edge2)) {
            t.unlink_free_edge(r.edge2);
        }
        bool const edge1_was_next = r.edge1 == next;
        bool const edge2_was_prev = r.edge2 == prev;
        if (edge1_was_next) {
            unlink_ring(r.edge1);
            r.edge1->reverse();
        } else {
            // Both new sides are placed next to E first. Unlinking E afterwards joins edge2 to
            // edge1, so the front runs from S through V to T.
            r.edge1->previous = E;
            r.edge1->next = E->next;
            E->next->previous = r.edge1;
            E->next = r.edge1;
        }
        if (edge2_was_prev) {
            unlink_ring(r.edge2);
            r.edge2->reverse();
        } else {
            r.edge2->next = E;
            r.edge2->previous = E->previous;
            E->previous->next = r.edge2;
            E->previous = r.edge2;
        }
        // A side that was a ring neighbour has left the front, so the hull goes on from the other
        // one.
        h->edge = edge1_was_next ? r.edge2 : r.edge1;
        unlink_ring(E);
        // V was already on the ring but not next to E, so the front now touches itself there and
        // must become two rings. In a ring 0-1-2-3-4 with E from 0 to 1 and V at 3, edge1 runs 3
        // to 1 and H is 2 to 3. The rings become 3-1-2 and 0-3-4.
        if (r.on_hull && !edge1_was_next && !edge2_was_prev) {
            if (tracing(30))
                obri_fprintf(debug_file_ptr, "Splitting hull %lld\n", address(h));
            tri_edge *H = r.edge1->next;
            int guard = 0;
            while (H != nullptr && H != r.edge1 && H->end != r.V && ++guard < 1000000)
                H = H->next;
            if (H == nullptr || H == r.edge1 || H->end != r.V)
                sys_error(CANT_FIND_NEW_TRI);
            // edge1 closes its own ring through H; edge2 goes on from H's old successor.
            tri_edge *after = H->next;
            H->next = r.edge1;
            r.edge1->previous = H;
            r.edge2->next = after;
            after->previous = r.edge2;
            h->edge = r.edge2;
            // The split-off ring goes on top of the stack and is used up before the remaining one
            // is continued.
            stack.push_back(t.new_hull(r.edge1));
        }
        make_face(t, E, r.edge1, r.edge2);
    }
}

}  // namespace

// ---- the steps

tri_list *triangulate_element(TRI3_ELEM *e) {
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Triangulating element %lld\n", address(e));
    std::unique_ptr<tri_list> t(new tri_list);
    for (int i = 0; i < 3; ++i) {
        t->corner[i] = t->new_vertex(e->index_node(i), e->index_node(i) ? e->index_node(i)->coords() : position());
        t->corner[i]->mesh_node = e->index_node(i);
    }
    bool loose = false;
    {
        vertex_index index(*t);
        for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
             a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
            ATTRIB_CURSURF *c = static_cast<ATTRIB_SURFBACK *>(a)->user();
            ENTITY *owner = c ? c->entity() : nullptr;
            // Only attributes whose owner is a one-dimensional element give a free edge; others
            // are passed over.
            if (!is_ELEM1D(owner))
                continue;
            ELEM1D *s = static_cast<ELEM1D *>(owner);
            if (!straight_piece(s))
                sys_error(CURVE_REMESH_NOT_IMPL);
            tri_vertex *from = end_vertex(*t, index, e, c->start(), s->start(), c->start_side(), loose);
            tri_vertex *to = end_vertex(*t, index, e, c->end(), s->end(), c->end_side(), loose);
            tri_edge *fe = t->new_edge(from, to);
            fe->curve = c;
            t->push_free_edge(fe);
            if (tracing(10)) {
                obri_fprintf(debug_file_ptr, "Adding free edge ");
                say_position(from->where());
                obri_fprintf(debug_file_ptr, " to ");
                say_position(to->where());
                obri_fprintf(debug_file_ptr, "\n");
            }
        }
        std::vector<ATTRIB *> nodes;
        for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE); a;
             a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_NODE_TYPE)) {
            ATTRIB_NODE *an = static_cast<ATTRIB_NODE *>(a);
            if (an->side() < 0 || an->side() > 2)
                sys_error(FREE_NODE_OFF_SIDE);
            nodes.push_back(a);
            // Looked up by position alone, so a node at a loose curve end shares that curve's
            // vertex. The border is then cut there before the free edges are handled.
            tri_vertex *v = index.find(nullptr, an->coords());
            v->side = an->side();
            if (!in_free_nodes(*t, v)) {
                v->next = t->free_nodes;
                t->free_nodes = v;
            }
            if (tracing(10)) {
                obri_fprintf(debug_file_ptr, "Adding free node ");
                say_position(an->coords());
                obri_fprintf(debug_file_ptr, "\n");
            }
        }
        // The free nodes are in the records now.
        for (ATTRIB *a : nodes) {
            a->unhook();
            a->lose();
        }
    }
    if (t->free_nodes == nullptr && !loose)
        return nullptr;
    t->normal = e->point_normal(position(0, 0, 0));
    tri_edge *side_first[3];
    initial_hull(*t, side_first);
    // The walk may start at any ring edge; side_first[0] is on the ring whatever splits were made.
    advance(*t, side_first[0]);
    return t.release();
}

// Swaps the diagonal of two neighbouring faces while the angles facing it add up to more than 180
// degrees, which is the Delaunay condition. A null list is accepted.
void optimize_triangulation(tri_list *t) {
    if (t == nullptr)
        return;
    say(10, "Entering delaunay\n");
    unit_vector const &n = t->normal;
    int const faces = t->face_count();
    // A ceiling on the number of swaps, in case rounding makes them repeat: 4 faces allow 17.
    long const budget = (long)faces * faces + 1;
    long flips = 0;
    bool again = true;
    while (again) {
        again = false;
        for (tri_face *F = t->faces; F && !again; F = F->next) {
            for (int i = 0; i < 3 && !again; ++i) {
                tri_edge *X = F->edge[i];
                // An edge that carries a curve must stay, or the mesh would no longer follow it.
                // Border edges drop out below for want of a second face.
                if (X->curve != nullptr)
                    continue;
                tri_face *G = X->forward_face == F ? X->backward_face : X->forward_face;
                if (G == nullptr || G == F)
                    continue;
                int const j = G->slot_of(X);
                if (j < 0)
                    continue;
                tri_vertex *oF = F->to((i + 1) % 3), *oG = G->to((j + 1) % 3);
                position const pF = oF->where(), pG = oG->where();
                vector const u = F->to(i)->where() - pF, v = F->from(i)->where() - pF;
                vector const u2 = G->to(j)->where() - pG, v2 = G->from(j)->where() - pG;
                // Has the sign of the sine of the sum of the two facing angles. For X from (0,0)
                // to (4,0) with tips (2,1) and (2,-1), each cross product is 4 and each dot
                // product -3, giving -24, so X is swapped to join the tips.
                double const test = ((v * u) % n) * (u2 % v2) + ((v2 * u2) % n) * (u % v);
                // Four points on one circle give about zero, and the margin stops such a pair from
                // being swapped back and forth.
                if (!(test < -resmch))
                    continue;
                if (++flips > budget)
                    sys_error(CANT_FIND_NEW_TRI);
                say(30, "Swapping sides in delaunay\n");
                if (tracing(30))
                    obri_fprintf(debug_file_ptr, "Swapping edge in tri's %lld and %lld\n", address(F), address(G));
                tri_edge *a = G->edge[(j + 1) % 3];  // G's edge after X: goes to F
                tri_edge *prevF = F->edge[(i + 2) % 3];
                tri_edge *b = F->edge[(i + 1) % 3];  // F's edge after X: goes to G
                tri_edge *prevG = G->edge[(j + 2) % 3];
                // X now runs between the two tips. F becomes X, prevF, a and G becomes X against
                // its direction, prevG, b. The old neighbours were read above, since these slots
                // are now overwritten.
                X->start = oG;
                X->end = oF;
                X->forward_face = F;
                X->backward_face = G;
                // Both ends have moved, so the cached box no longer fits.
                delete X->bounds;
                X->bounds = nullptr;
                F->edge[(i + 2) % 3] = a;
                F->edge[i] = X;
                F->edge[(i + 1) % 3] = prevF;
                G->edge[(j + 2) % 3] = b;
                G->edge[j] = X;
                G->edge[(j + 1) % 3] = prevG;
                F->sense[i] = 0;
                G->sense[j] = 1;
                // Each moved edge names its new face; senses follow the ends.
                auto settle = [](tri_face *face, int slot, tri_face *old_face, tri_vertex *must_end_at) {
                    tri_edge *ed = face->edge[slot];
                    if (ed->forward_face == old_face)
                        ed->forward_face = face;
                    else if (ed->backward_face == old_face)
                        ed->backward_face = face;
                    face->sense[slot] = ed->end != must_end_at;
                };
                settle(F, (i + 2) % 3, G, oG);
                settle(G, (j + 2) % 3, F, oF);
                // The kept edges follow X: they start where X ends.
                F->sense[(i + 1) % 3] = prevF->start != oF;
                G->sense[(j + 1) % 3] = prevG->start != oG;
                // Ends both loops and starts again from the first face, because the swap has
                // changed the slots being walked and may have made a neighbouring edge fail the
                // test.
                again = true;
            }
        }
    }
}

namespace {

// The counterpart of the release in triangulate_element: deleting the list frees all its vertices,
// edges, faces and hulls.
void discard(tri_list *t) { delete t; }

struct triangulation_at_load {
    // The constant below is constructed as the program or library loads, which installs the four
    // functions without anyone having to call this.
    triangulation_at_load() {
        set_triangulation_hooks({triangulate_element, optimize_triangulation, split_up_triangulated, discard});
    }
} const triangulation_installed;

}  // namespace
