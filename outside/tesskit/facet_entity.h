#pragma once
// Faceting entities: FacetEntity gives every face below a body, lump, shell or face a mesh,
// kept on the face through its mesh attribute (an ordinary recorded change). Faces on planes,
// cones, spheres, tori and splines are faceted here (curved_face.h says which layouts of curved faces);
// a face of a mesh surface, of a surface this faceter does not facet yet, or of a layout it
// does not handle gets no mesh and raises nothing.
//
// A mesh lies within the chord tolerance of the face's boundary and surface, max(0.001 × the
// diagonal of the owning body's box, 10 × resabs), with normals within 15° between neighbours.
// Each edge is faceted once per call and its points serve both of its faces, so neighbouring
// meshes meet without cracks. Polygons run anticlockwise about the face's outward normal (the
// surface normal, negated for a reversed face), which every vertex carries, with the surface's
// own parameters as its (u, v).
//
// With incremental non-zero a face keeps its mesh while it is current: the same surface entity
// and sense, the same coedges and edges with the same vertex positions and ranges, the same
// tolerance. Every other face is faceted anew. A face whose boundary cannot be faceted (an edge
// without geometry) raises TESS_NO_EDGE_GEOMETRY, one on a plane of null normal ZERO_PLANE_NORM,
// one with a line of zero direction ZERO_LINE_DIR; the faces done before it keep their meshes.

class ENTITY;
class FACE;

void FacetEntity(ENTITY *entity, int incremental);
// Whether the faceter makes meshes for faces on the face's surface (a plane, cone, sphere, torus
// or spline; not a mesh surface, nor a face without geometry).
bool FacetTakesFace(FACE const *face);

// Test hook: a chord tolerance and a normal angle (degrees) in place of the defaults; a value
// that is not positive restores that default.
void set_facet_tolerance_override(double chord, double angle_degrees);
