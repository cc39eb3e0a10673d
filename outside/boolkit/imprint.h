#pragma once
// The imprint of given intersections: a tool body whose faces carry their intersection lists
// with faces of a blank body (ATTRIB_FACEINT), the chosen pairs intersected, and the pieces of
// the curves inside the blank faces made edges of the blank body. The tool body stays as it is;
// only the blank's faces are imprinted.

class BODY;
class FACE;

// Prepares an imprint of the tool onto the blank, forgetting any earlier one not completed.
void zk_boolean_start(BODY *tool, BODY *blank);

// For each of the n pairs, the intersection recorded on the tool face with the blank face is
// carried into the blank's space by the body transforms and trimmed to the blank face (and to
// the tool face when that has loops); a pair without a recorded intersection adds nothing.
void zk_selectively_intersect(int n, FACE **tool_faces, FACE **blank_faces);

// Builds every pair stored since the start, loses the tool faces' ATTRIB_FACEINTs with their
// lists and clears the state: 1 when an edge was made, 0 when none. On an error the state and
// the lists are freed as well and the error passes on.
int zk_imprint_complete(BODY *tool, BODY *blank);

// Test hook: the number of pairs stored and not yet completed.
int imprint_pairs_pending();
