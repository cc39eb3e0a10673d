#pragma once
// Section wires oriented alike along the skinning direction, and the starts of closed sections
// moved so that the skin does not twist. Wire i + 1 is adjusted against wire i, after wire i.

class BODY;
class WIRE;
class law;

// Closed planar sections oriented along the skinning direction. 0 when the wires are not all
// closed, the first or second wire is missing or has no coedge, or a wire plane cannot be
// found (the wires before it stay aligned); else 1.
int zk_skin_align_closed_wires(int num_wires, WIRE **wires);
// Open sections reversed so that starts meet starts; 1 when one was reversed (0 at once when
// every wire is closed).
int zk_skin_align_open_wires(int num_wires, WIRE **wires);
// The start of each closed section moved to the point that best matches its predecessor;
// 1 when one moved. Pairs of point sections are skipped. The bodies are handed on, not used.
int zk_skin_minimize_twist_closed_wires(int num_wires, BODY **bodies, WIRE **wires);

int untwist_wire_pair(int i, BODY **bodies, WIRE **wires);
// The shift of wire i + 1's start that makes the unit tangents of the pair agree best: 1 with
// the coedge index and the parameter on that coedge's curve, or 0 (index 0) for no shift.
int best_start_shift(int i, BODY **bodies, WIRE **wires, int &index, double &param);
// The coarse search for the largest value of the twist integral on [0, 1]: the shift, its
// step, and whether the integral's derivative is flat (the answer).
int search_twist_maximum(law *integral, double &shift, double &step);
// Moves the wire's start to the point at param on its index-th coedge's curve, splitting
// there unless the point lies within resfit of the coedge's ends (split_flag 0: split only,
// answer 0). 1 when the start moved.
int move_wire_start(int split_flag, WIRE *wire, int index, double param);
// The only edge of a one-coedge closed wire gets a new start-and-end vertex at param.
int reseat_closed_edge(WIRE *wire, double param);
// The wire's first coedge becomes the one that many steps along next from the current first.
void set_wire_start(WIRE *wire, int start);
