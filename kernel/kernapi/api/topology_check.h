#pragma once
// Argument checks of api_ functions on topology, geometry and transforms: each raises its error
// of "kernel/kernapi/api" through sys_error and returns normally otherwise.

class BODY;
class COEDGE;
class EDGE;
class VERTEX;
class FACE;
class LUMP;
class PLANE;
class SHELL;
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
// NULL_COEDGE for null; NOT_COEDGE when its type at level 1 is not a coedge.
void check_coedge(COEDGE const *c);
// NULL_LUMP for null; NOT_LUMP when its type at level 1 is not a lump.
void check_lump(LUMP const *l);
// NULL_SHELL for null; NOT_SHELL when its type at level 1 is not a shell.
void check_shell(SHELL const *s);
// NULL_PLANE for null; NOT_PLANE when its type at level 2 is not a plane.
void check_plane(PLANE const *p);
// NULL_GEOM_PTR when the edge has no curve (the edge itself passed check_edge).
void check_edge_geom(EDGE const *e);
// NULL_GEOM_PTR when the face has no surface (the face itself passed check_face).
void check_face_geom(FACE const *f);
// Raises nothing: 1 when the first shell of the first lump has exactly one face, else 0.
int check_sheet_body(BODY const *b);
// As check_body, then NOT_SHEET_BODY unless check_sheet_body.
void check_sheet(BODY const *b);
