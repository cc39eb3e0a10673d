#pragma once
// Ray tests of topology: the hits of a thick ray at entities of any kind, at a body given in
// model space, and below them at its wires, lumps, shells and faces, each returning a list
// ordered by ray parameter and owned by the caller. Every merge updates the ray's record of
// hits kept, so that later tests on the same ray skip what lies beyond enough hits. A null
// entity gives null.

#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/ray.h"

class BODY;
class ENTITY;
class FACE;
class LUMP;
class SHELL;
class WIRE;

// Each entity in its own body's space, the hits merged into one list in model space on r.
// An entity of another type, or a null entry, contributes nothing.
hit *raytest(ray &r, int n, ENTITY *const *ents);

// The ray in model space; r itself is not updated.
hit *raytest_body(ray &r, BODY *body);
// The ray in the body's own space: its wires, then its lumps.
hit *local_raytest_body(ray &r, BODY *body);

hit *raytest_wire(ray &r, WIRE *wire);
hit *raytest_lump(ray &r, LUMP *lump);
// Its wires, then its faces grouped by surface type, the smallest type number first.
hit *raytest_shell(ray &r, SHELL *shell);
// The crossings of the ray with the face's surface that lie on a vertex or an edge of the face
// within the radius, or inside the face; a ray lying in the surface meets only the edges and
// vertices.
hit *raytest_face(ray &r, FACE *face);
// The faces from first along FACE::next_face whose surface type number is type.
hit *raytest_faces_of_type(ray &r, FACE *first, int type);
// Wire edges hanging from the shell's faces: see the .cpp; it gives no hits.
hit *raytest_odd_wires_in_shell(ray &r, SHELL *shell);
