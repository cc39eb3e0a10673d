#pragma once
// The area of a planar wire: the wire closed with a straight chord between its two free ends
// when it is open, covered with a face and the face measured. Everything built on the way is
// rolled back: each step runs in a stacked board closed with the discard flag, and an error
// inside reaches the caller after the roll back.

class BODY;
class WIRE;

// The sum over the body's own wires, then over the wires of every shell of every lump.
double wire_area(BODY *body);
// 0 for a null wire or one that cannot be closed; else the area of the covered wire.
double wire_area(WIRE *wire);
// 1 when the wire is closed afterwards (already, or by a new straight edge between its two
// free ends); 0 for a null wire, one with other than two free ends, or one whose two free
// vertices lie within resabs of each other (no chord direction).
int close_wire(WIRE *wire);
// The area of the face covering a closed wire; 0 when no planar face results.
double find_area(WIRE *wire);

// Test hook: a nonzero error number is raised inside find_area once its face is made (0, the
// default, raises nothing).
void set_find_area_fault(int error);
