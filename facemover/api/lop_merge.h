#pragma once
// Removing edges in place when the faces on their two sides come to lie on one surface: the
// operators that kill an edge with its loop or vertices, the joining of two edges at a
// two-edge vertex, and the face table through which boolkit's merge asks whether a face of
// the operation may disappear. Each operator answers 1, or 0 with nothing changed when its
// preconditions do not hold.

class COEDGE;
class EDGE;
class ENTITY_LIST;
class FACE;
class TWEAK;
class VERTEX;

// Removes e by the operator its configuration needs, keeping vertices current; face_gone is 1
// when the partner's face was merged into the coedge's face and removed.
int lop_merge_edge(EDGE *e, ENTITY_LIST &vertices, int &face_gone);
// c and its partner are the whole loop: the loop, the edge and its vertices go.
int lop_kevvl(COEDGE *c);
// c and its partner lie apart in one loop: the edge goes and the loop splits in two, the new
// loop first in the face's list with the loop's attributes split onto it.
int lop_keml(COEDGE *c);
// The coedges of e lie in two loops: the edge goes and the loops (and faces) become one.
int lop_kel(EDGE *e, int &face_gone, int &vertex_gone);

// 0: the edge stays; 1: one side changes onto the other's new surface; 2: both sides change
// onto one surface.
int tweak_to_same_kind(COEDGE *c, TWEAK *t);
// A cross edge whose settled neighbour has both sides changing or neither.
int cross_edge_settled(COEDGE *c, TWEAK *t);
// Joins the two edges at v, the one after it surviving; edges (null: none) is kept current.
int merge_two_edge_vertex(VERTEX *v, ENTITY_LIST *edges);
// Records the convexity of the edges of the face of c's partner before the faces merge.
void keep_face_convexities(COEDGE *c);

// boolkit's merge callback: a face of the operation never disappears into a face outside it.
int merge_face_allowed(FACE *kept, FACE *gone);

// The operation's faces seen by merge_face_allowed while one boolkit merge runs; cleared when
// it returns or raises (the table before it put back, for a merge inside a merge).
class lop_face_table {
    int saved_count_;
    FACE **saved_faces_;

public:
    lop_face_table(int n, FACE **faces);
    lop_face_table(lop_face_table const &) = delete;
    lop_face_table &operator=(lop_face_table const &) = delete;
    ~lop_face_table();
};
