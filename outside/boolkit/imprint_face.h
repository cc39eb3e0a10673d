#pragma once
// Imprinting one known curve onto one face: the pieces of the curve inside the face, as its
// crossing list gives them, become edges of the face, splitting it where a piece separates it.
// The core under both the imprint of a Boolean and the cutting of faces along trimmed curves.

class ENTITY_LIST;
class FACE;
class VERTEX;
class position;
class curve;
class face_face_int;
class transf;

// The curve and the crossings (ordered by the curve's parameter, as the face-surface
// intersection leaves them) lie in the face's own space. Each piece after a record that is in
// the face and up to the next record (round the period on a periodic curve) becomes an edge on
// a limited copy of the curve; a piece without a closing record is dropped, one on the boundary
// adds nothing. Piece ends inside an edge split it, ends at a vertex use it. A piece joining two
// points of one loop splits the face: the part holding the loop's start stays, the other becomes
// a new face after it in its shell (same surface and sense), each other loop going with the part
// that holds it. A piece joining two loops makes one loop of them. With no crossings a closed
// curve with a point inside the face makes a loop of its own: round a region, a hole in the face
// and the outer loop of a new face inside; round the surface's period (not bounding), a further
// loop of the face on either side of it, or a split of the face when it has loops on both sides.
// New faces are added to the list (NULL_REF accepted). With a limiting face that has loops, a
// piece with points (placed by to_limit) outside that face is left out: cut short, it would end
// inside this face. Answers the number of edges
// made.
int imprint_curve_on_face(FACE *face, curve const &cur, face_face_int *crossings, ENTITY_LIST &new_faces,
                          FACE *limit_face = nullptr, transf const *to_limit = nullptr);

// The vertex of the face's boundary at p (face space): one within resabs, else a new vertex
// splitting the edge p lies inside; null when p is not on the boundary.
VERTEX *boundary_vertex_at(FACE *face, position const &p);

// Test hook: when set, the imprint raises this error (a boolkit error number) once its first
// edge is made; 0 (the default) turns it off. Gives back the previous setting.
int set_imprint_fault_for_test(int error_number);
