#pragma once
// The combination of two wire bodies.

class BODY;

enum BOOL_TYPE { UNION = 0 };

// With type 0 (UNION) and two wire bodies, the tool's wires join the blank's, placed in the
// blank's frame, and the tool body goes. A wire body holds its wires directly or in shells
// without faces; such lumps follow the blank's. The wires are not split where they cross: the
// combination holds both wires whole. A body with faces, or one without wires, raises
// BOOL_NOT_WIRE_BODIES; another type BOOL_TYPE_UNKNOWN; both before anything changes.
void do_boolean(BODY *tool, BODY *blank, BOOL_TYPE type);
