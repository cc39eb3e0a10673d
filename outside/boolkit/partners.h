#pragma once
// Two coincident coedges of one sheet made partners on one edge.

class BODY;
class COEDGE;
class transf;

// The coedges a and b, each on an edge of its own that lies on the other's (ends within
// resabs, b's midpoint on a's curve), become partners on a's edge: b's edge goes (its
// attributes merged into a's), b takes the sense that keeps its direction, and every edge at
// b's end vertices moves to the matching vertex of a's edge; b's vertices go. A coedge that
// had a parameter curve gets a new one for the edge it now lies on. The body and the flag
// (always 1) are not needed. Coedges that do not coincide raise BOOL_NOT_COINCIDENT before
// anything changes; coedges already on one edge are left.
void zk_make_partners(COEDGE *a, COEDGE *b, BODY *body, int flag);

// Whether the edge of b lies on the edge of a, b's points seen through t (NULL_REF: as they
// are); reversed is set when b's edge runs against a's.
bool edges_coincide(COEDGE const *a, COEDGE const *b, transf const &t, bool &reversed);
