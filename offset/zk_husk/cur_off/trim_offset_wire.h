#pragma once
// The trimming of a planar offset wire: every piece that comes nearer the original wire than
// the offset distance goes, and what is left is joined end to end into the body's new wires.

class COEDGE;
class WIRE;
class offset_segment_list;

// Trims the wire body the list's segments belong to. The list ends empty; its segments are
// moved to a working list and deleted with it. Nothing is done when the first segment's coedge
// is not in a wire.
void zk_trim_offset_wire(offset_segment_list &list);

// The first coedge of the wire's chain: the one whose previous is itself (or null) on an open
// wire, the wire's own coedge on a closed one.
COEDGE *start_of_wire_chain(WIRE *w);
