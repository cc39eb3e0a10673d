#pragma once
// Parameter curves on coedges: the coedge's edge curve fitted into the parameter space of its
// face's surface, running in the coedge's direction (coedge parameters: the edge's for a
// forward coedge, their negations for a reversed one).

class COEDGE;
class ENTITY;

// A new parameter curve for a coedge of a face that has none (one it has is kept). Nothing for
// a coedge without a face, surface or edge curve, and nothing on a plane.
//
// extended: non-zero when the face's surface may have been extended since the edge was made;
// the fit then uses the whole surface, so that it follows the edge also where the edge lies
// outside the surface's old range.
//
// kind 0 fits the edge curve. On a skin or loft face (u along the sections, v across them) the
// boundary kinds fit it and then hold the fixed parameter exactly: 1 the start side
// (u = u low), 2 the end side (u = u high), 3 the first section (v = v low), 4 the last
// section (v = v high). With extended set on a surface whose old boundary now lies inside its
// range, the parameter is held where the fit finds it (not in a closed direction).
//
// A fit that does not reproduce the edge within resfit (the edge leaves the surface, or does
// not lie on the boundary line asked for) raises BK_PCURVE_NO_FIT and leaves the coedge as it
// was.
void zk_add_pcurve_to_coedge(COEDGE *coedge, int extended, int kind);

// Every coedge of the face (or of each face of a shell, lump or body) gets a new parameter
// curve, of kind 0, on the face's present surface; old ones are replaced.
void zk_add_pcurves_to_entity(ENTITY *entity);
