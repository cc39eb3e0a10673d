#pragma once
// Argument checks of api_ functions on bodies, faces and transforms: each raises its error of
// "kernel/kernapi/api" through sys_error and returns normally otherwise.

class BODY;
class EDGE;
class VERTEX;
class FACE;
class TRANSFORM;
class WIRE;

// NULL_BODY for null; NOT_BODY when its type at level 1 is not a body.
void check_body(BODY const *b);
// NULL_FACE for null; NOT_FACE when its type at level 1 is not a face.
void check_face(FACE const *f);
// NULL_EDGE for null; NOT_EDGE when its type at level 1 is not an edge.
void check_edge(EDGE const *e);
// NULL_VERTEX for null; NOT_VERTEX when its type at level 1 is not a vertex.
void check_vertex(VERTEX const *v);
// As check_body, then NOT_WIRE_BODY when the first shell of the first lump holds a face, or
// when neither the body nor that shell holds a wire.
void check_wire_body(BODY const *b);
// NULL_WIRE for null; NOT_WIRE when its type at level 1 is not a wire.
void check_wire(WIRE const *w);
// Nothing for null; NOT_TRANSFORM for anything but a transform entity.
void check_transform(TRANSFORM const *t);
