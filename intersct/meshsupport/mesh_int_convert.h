#pragma once
// Turns a ring of mesh intersection attributes into surface-surface intersection records: one
// record per connected chain of pieces, holding a composite curve whose elements are copies of
// the pieces' curves and carry curve-on-surface attributes naming the mesh elements they lie
// on. The attributes of the ring are lost afterwards.
//
// Everything one conversion keeps between its steps (the open end a chain leaves, the pieces
// consumed so far) belongs to that call and goes with it, also when an error unwinds: a call
// after one that raised starts clean.

class ATTRIB_INT;
class ELEM1D;
class position;
class surface;
class surf_surf_int;
class surf_surf_term;

// sf1: the mesh surface the ring lies on; sf2: the other surface, or NULL_REF (no crease
// classification). The record of the last chain built comes first; null for a null ring.
// SEGMENT_REVISITED when a chain comes round to a piece it consumed already.
surf_surf_int *convert_int_atts(ATTRIB_INT *ring, surface const &sf1, surface const &sf2);
// Loses the pieces without curve; an attribute still in the ring, or null.
ATTRIB_INT *remove_curveless_atts(ATTRIB_INT *a);
// Loses pieces recorded twice (on both elements along a shared side, or twice on one).
ATTRIB_INT *coin_atts(ATTRIB_INT *a);
// A term of the list at p, or a new one; the caller takes the use.
surf_surf_term *find_or_make_term(surf_surf_int *list, position const &p);
// The curve-on-surface attributes of one piece on its composite-curve element.
void attach_cursurf_atts(ATTRIB_INT *a, ELEM1D *e, surface const &own, surface const &other, int neighbour_pass);
