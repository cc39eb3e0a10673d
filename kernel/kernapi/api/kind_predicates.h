#pragma once
// Surfaces, curves, bodies, edges and faces classified by kind, and the name of an entity's
// kind. The geometry tests go by the geometry's type() number, the entity tests by the class
// of the entity and of the geometry entity it refers to; a null argument is of no kind.

class ENTITY;
class curve;
class surface;

bool is_plane(surface const *s);
bool is_cone(surface const *s);
// A cone that is a circular cylinder; null is allowed.
bool is_cylinder(surface const *s);
bool is_sphere(surface const *s);
bool is_torus(surface const *s);
bool is_spline(surface const *s);
bool is_straight(curve const *c);
bool is_ellipse(curve const *c);
bool is_intcurve(curve const *c);

// The first shell is the first shell of the body's first lump.
// A body with a lump, no wires of its own and no wires in its first shell.
bool is_solid_body(ENTITY const *e);
// A body with exactly one lump.
bool is_connected_body(ENTITY const *e);
// A body with no lump and wires of its own, or whose first shell has wires and no faces.
bool is_wire_body(ENTITY const *e);
// A body without wires of its own whose first shell has both wires and faces.
bool is_mixed_body(ENTITY const *e);

bool is_curve_edge(ENTITY const *e);
bool is_linear_edge(ENTITY const *e);
bool is_elliptical_edge(ENTITY const *e);
// An elliptical edge whose radius ratio is exactly 1.
bool is_circular_edge(ENTITY const *e);
bool is_intcurve_edge(ENTITY const *e);

bool is_planar_face(ENTITY const *e);
bool is_cylindrical_face(ENTITY const *e);
// Cylinders included.
bool is_conical_face(ENTITY const *e);
bool is_spherical_face(ENTITY const *e);
bool is_toroidal_face(ENTITY const *e);
bool is_spline_face(ENTITY const *e);

// "solid body", "wire body", "planar face", ... "degenerate edge", else the type_name().
char const *get_entity_type_string(ENTITY const *e);

int get_ATTRIB_HBL_TYPE();
int get_ATTRIB_SYS_TYPE();
