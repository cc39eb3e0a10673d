#pragma once
// Section wires made compatible: working copies with their transforms folded in, open ones
// fixed up, aligned and untwisted on request, then split until every wire has the same number
// of coedges at comparable places.

class BODY;
class WIRE;

// Fills copies (the caller's array of num_wires) with compatible copies of the wire bodies.
// reparam: the ratio method first puts every coedge on [0, 1]. minimize_twist: closed
// sections are untwisted and smooth sections split at each other's relative arc-length knots.
// align: the sections are oriented alike.
void zk_make_wires_compatible(int num_wires, BODY *const wires[], BODY *const copies[], int reparam,
                              int minimize_twist, int align);

// The ratio method: wires of differing counts split at length ratios, at the vertices of the
// wire with more coedges that fall nearest the middles of the other's coedges.
void make_wires_compatible(int reparam, int num_wires, WIRE **wires);
// Every wire split at every other wire's relative arc-length knot not within resabs of its own.
void make_wires_compatible_by_knots(int num_wires, WIRE **wires);
// 1 when two consecutive coedges meet at a tangent corner (a one-coedge wire: at its closing
// point; a longer closed wire's closing vertex is not tested).
int wire_has_corner(WIRE *wire);
