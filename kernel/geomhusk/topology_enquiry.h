#pragma once
// Enquiries on topology: the top-level owner of an entity and the placement of its body, the
// lumps, wires, shells, faces, loops, coedges, edges or vertices related to an entity added to
// a list (which keeps an entity's first place, so each result is free of repeats in the order
// met), and the model-space geometry of simple faces and of a vertex. Wrong kinds add nothing
// or answer 0; nothing here raises.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ENTITY;
class ENTITY_LIST;
class FACE;
class VERTEX;
class surface;

// Follows the owners up; the entity itself when it has none (null for null).
ENTITY *get_owner(ENTITY *e);
// The entity has no owner.
int is_toplevel(ENTITY const *e);
// The placement of the entity's top-level body, null when there is none.
transf const *get_owner_transf_ptr(ENTITY const *e);
// That placement, or the identity.
transf get_owner_transf(ENTITY const *e);

// Lumps of anything below a body are all its body's lumps.
void get_lumps(ENTITY *e, ENTITY_LIST &list);
void get_wires(ENTITY *e, ENTITY_LIST &list);
void get_shells(ENTITY *e, ENTITY_LIST &list);
void get_faces(ENTITY *e, ENTITY_LIST &list);
void get_loops(ENTITY *e, ENTITY_LIST &list);
void get_coedges(ENTITY *e, ENTITY_LIST &list);
// A wire's edges in order along it from its first coedge; a vertex's every edge meeting it,
// found through the coedges round it as well as the vertex's own list.
void get_edges(ENTITY *e, ENTITY_LIST &list);
// An edge's start and end; of anything else the vertices of its edges in chain order.
void get_vertices(ENTITY *e, ENTITY_LIST &list);
// The first of a's loops that is also one of b's, null when none.
ENTITY *find_loop(ENTITY *a, ENTITY *b);

// Face geometry in model space (under the body's placement), 1 when the face is of the kind,
// else 0 with the out-arguments untouched.
int get_spherical_face_center(FACE *f, position &centre);
// The radius of a sphere or circular cylinder as stored, without the placement.
int get_face_radius(FACE *f, double &radius);
// A cone's or cylinder's base centre and axis.
int get_face_axis(FACE *f, position &root, unit_vector &axis);
// 0 for a cylinder; the half angle of a cone, negative when it is not expanding.
int get_cone_angle(FACE *f, double &angle);
// The plane's root and normal, the normal turned for a reversed face.
int get_face_plane(FACE *f, position &root, unit_vector &normal);
int get_face_normal(FACE *f, unit_vector &normal);
// A new surface owned by the caller, the face's under the placement and reversed with the face;
// null for a face without one.
surface *get_surface_from_face(FACE *f);

// The vertex's point under its body's placement.
position get_vertex_position(VERTEX *v);
