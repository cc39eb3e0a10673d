#pragma once
// Isolines of a face: evenly spaced parameter lines of its surface, trimmed to it, as edges.

class ENTITY_LIST;
class FACE;
class transf;

// nu lines along u and nv along v (none of a kind for a count of 0 or less), spaced and
// ordered as make_surf_par spaces them within the face's box, on the face's surface in the
// coordinates tr gives (NULL_REF: the face's own), trimmed to the face: one new edge per
// piece inside it, outside any body, appended to the list. The caller loses the edges and
// their vertices. A null face or one without a surface gives none.
void zk_face_nu_nv_isolines(int nu, int nv, FACE *face, transf const &tr, ENTITY_LIST *edges);
