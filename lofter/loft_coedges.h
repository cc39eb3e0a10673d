#pragma once
// Lofting between chains of coedges (usually of face boundaries): a skin whose stripes leave
// each section tangent to the face the section came from, with the common edge of two
// neighbouring faces recomputed as their surfaces' intersection where a section has a corner.

class BODY;
class box;
class COEDGE;
class FACE;
class WIRE;
class curve;
class surface;
class surf_surf_int;
class vector;

// One section of a loft: count coedges in chain order; orientation 1 turns the take-off
// direction to the other side of the face; tangent_factor 0 (within resabs) for no tangency.
struct Loft_Connected_Coedge_List {
    int count;
    COEDGE **coedges;
    int orientation;
    double tangent_factor;
};

// The reversed sheet lofted through the sections, or the planar face of a simplified one.
// Failures are raised (BAD_UV_LOFT_DIR for a bad loft surface; a section without coedges
// NULL_COEDGE) and leave nothing made; BAD_LOFT_DIR and G1_DISCONT_LOFT are warnings.
BODY *zk_loft_coedges(int num_sections, Loft_Connected_Coedge_List *sections, int arc_length, int minimize_twist,
                      int align, int perpendicular, int simplify);

// True when some section's wire has a coedge whose source coedge lies on a face.
int sections_on_faces(int n, BODY **bodies, Loft_Connected_Coedge_List *sections);
// True when a coedge of the wire (or the coedge it was copied from, for a loft section copy)
// belongs to a loop.
int wire_on_face(WIRE *w);

// The coedge's first derivative at its start (end), in its own direction.
vector coedge_start_tangent(COEDGE *c);
vector coedge_end_tangent(COEDGE *c);

// The edges of c1 (a side of f1) and c2 (the side of f2 at the same place) put on one new
// curve, the intersection of the two faces' surfaces, which are first extended in place where
// asked (u over [-0.5, 1.5], v over [0, 1]): c1 runs forward along it and c2 reversed, each
// with a parameter curve of it. 0 (the edges untouched) unless the intersection is a single
// curve.
int refit_common_edge(FACE *f1, COEDGE *c1, int extend1, FACE *f2, COEDGE *c2, int extend2);

// The intersector refit_common_edge asks for the curves of two surfaces in a box (null: crossings'
// d3_sf_sf_int at resfit). A test hook, so that the path where neighbouring faces only share
// vertices can be reached; answers the one it replaces.
using loft_intersector = surf_surf_int *(*)(surface const &sf0, surface const &sf1, box const &region);
loft_intersector set_loft_intersector(loft_intersector f);
