#pragma once
// Steps of writing a loop's chosen solution into the body (the rest are ATTRIB_LOP_LOOP's).

class COEDGE;
class EDGE;

// 1 when the coedge's two vertices are one vertex or at least resabs apart.
int check_length(COEDGE *c);
// Cuts the edge's curve to the edge's range, through a new curve entity; nothing for a closed
// edge. Always 1.
int trim_edge_curve(EDGE *e);
