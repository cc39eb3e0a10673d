#pragma once
// Mesh faces for the entity and refinement tests. Fixture T: one triangle (0,0,0), (2,0,0),
// (0,2,0) with (u, v) = (x, y) in a MESHSURF on a face, whose loop holds one edge carrying a
// COMPCURV of one straight element from (1,0,0) to (1,1,0); the element's curve attribute
// names the triangle, start side 0, end side 1. Build inside a board.

#include <vector>

#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"

namespace mesh_entity_test {

// A straight from a to b with parameter range [0, |b - a|].
straight *segment(position const &a, position const &b);

// A chain of straight elements through the points.
com_cur *polyline(std::vector<position> const &points, bool closed = false);

// A triangle mesh with (u, v) = (x, y).
tri3_msh_sur *flat_mesh(std::vector<position> const &p, std::vector<int> const &tris);

msh_sur *mesh_of(MESHSURF const *m);
com_cur *chain_of(COMPCURV const *c);
// The mesh's elements in chain order.
std::vector<ELEM2D *> elements_of(MESHSURF const *m);
std::vector<ELEM1D *> curve_elements(COMPCURV const *c);
// The curve attributes on a curve element, in order.
std::vector<ATTRIB_CURSURF *> cursurfs(ENTITY const *e);
std::vector<ATTRIB_SURFBACK *> surfbacks(ENTITY const *e);

struct mesh_face {
    BODY *body = nullptr;
    FACE *face = nullptr;
    MESHSURF *surf = nullptr;
    std::vector<EDGE *> edges;
    std::vector<COMPCURV *> curves;
};

// A one-face body on the mesh; each chain gets an edge of its own and a coedge in the face's
// loop (forward), in order.
mesh_face make_mesh_face(msh_sur *mesh, std::vector<com_cur *> const &chains);

// Fixture T.
mesh_face make_t();
TRI3_ELEM *t_triangle(mesh_face const &t);
ATTRIB_CURSURF *t_attribute(mesh_face const &t);

// Area of a triangle element.
double area(ELEM2D const *e);

}  // namespace mesh_entity_test
