#pragma once
// The containments on either side of an intersection piece that runs along a side of a mesh
// triangle, a crease of the mesh: from the normals of the triangles meeting there, the
// directions pointing from the crease into them, and cross curvatures. Writes the record's four
// containments and the four contact values beside them.

class ELEM2D;
class surf_surf_int;
class surface;

// edge_elem: the triangle whose side the piece runs along, first_side that piece's flag;
// other_elem: the partner's triangle on the other mesh, or null; other_sf: the other surface.
void classify_edge_containments(surf_surf_int *r, surface const &other_sf, int first_side, ELEM2D *edge_elem,
                                ELEM2D *other_elem);
