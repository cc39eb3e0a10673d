#pragma once
// Wires turned into arrays of curves, one per coedge in wire order.

class WIRE;
class curve;

// A new array in *curves of new curves, each in its coedge's direction and limited to it; a
// point section gives one degenerate curve. Answers the number of curves; 0 for a null wire or
// one without coedges, *curves then left as it was.
int zk_create_curves_from_wire(WIRE *wire, curve ***curves);
// The curves of every wire in order, in one new array; answers their number.
int zk_create_curves_from_wires(int num_wires, WIRE **wires, curve ***curves);
