#pragma once
// Whether a point lies inside, on the boundary of, or outside a body, a lump or a shell: one
// ray is cast from the point towards a point of the shell (the middle of an edge of the
// lowest surface type, else a point of an edgeless face) and its first hit decides. A face
// hit answers by the ray's relation to the face; a hit on an edge or a vertex is settled from
// the local geometry there (ray_vertex_edge.h). A point on a wire edge is on; a face-less
// shell holds what its wire says.

#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/ray.h"
#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/position.h"

class BODY;
class FACE;
class LUMP;
class SHELL;
class WIRE;

// Stored as a 32-bit int; printed "unknown wrt", "inside", "on", "outside".
enum point_body_containment : int32_t {
    point_body_unknown = 0,
    point_body_inside = 1,
    point_body_boundary = 2,
    point_body_outside = 3
};

// The application's answer of api_point_in_body, numbered as point_body_containment.
enum point_containment : int32_t {
    point_unknown = 0,
    point_inside = 1,
    point_boundary = 2,
    point_outside = 3
};

// 1: test the point against the shell's box first; any other value skips that test.
enum shell_type : int32_t {
    shell_unboxed = 0,
    shell_boxed = 1
};

// "ptinbody": 20 traces each test's point, 30 the edge rule, 40 everything else.
extern module_debug ptinbody_module_header;

// The printed form of a containment; "?" for a value out of range.
char const *point_body_containment_name(point_body_containment c);

// The point in model space; a transformed body maps it by the inverse first. A point within
// resabs of the body in model space is on it, by its distance from the faces, edges and
// vertices near it: at a corner as along a face, so a point just outside a corner is on only
// within resabs of the vertex. A body scaled by its transform is tested in its own space with
// resabs divided by the scale (resabs is as it was on return, also after an error).
point_body_containment point_in_body(position const &point, BODY *body);
// The point in the lump's (shell's) own coordinates; zone, the width of the boundary there
// (not positive: resabs).
point_body_containment point_in_lump(position const &point, LUMP *lump, double zone = 0.0);
point_body_containment point_in_shell(position const &point, SHELL *shell, shell_type kind, double zone = 0.0);
// 1 when the point lies on an edge of the wire.
int point_on_wire(position const &point, WIRE *wire);

// The point of the shell a containment ray is aimed at; near (NULL_REF: no preference) picks
// the edge whose box holds it, else the edge whose box centre is nearest.
position find_shell_point(SHELL *shell, position const &near = NULL_REF);
// A point on the face's surface, for a face without usable edges. UNKNOWN_SURF for a surface
// type without a rule.
position find_face_point(FACE *face);

// The containment of the ray's root from its first hit; a hit within zone (not positive:
// resabs) of the root is on. WRONG_ENTITY_TYPE for a hit on anything but a face, an edge or a
// vertex.
point_body_containment ray_vs_hit(ray const &r, hit const &h, double zone = 0.0);
// The containment from a hit on a face, by the ray's relation to it and the face's sides.
point_body_containment ray_vs_face(hit const &h, FACE *face);

// The result is written only on success.
outcome api_point_in_body(position const &point, BODY *body, point_containment &containment);

// Counts the containment rays cast since load (tests read it to see that a box test settled
// a point without one).
int containment_rays_cast();
