#pragma once
// A sheet skinned through section wires: one face per coedge position of the compatible
// sections (a simple face where the simplifier finds one, else a skin spline face), the faces
// joined side by side and the seam of closed sections closed.

class BODY;

// body (set to null first) is the reversed sheet through the wires, which are not changed.
// arc_length: the skin surfaces' parameterisation flag. minimize_twist, align: handed to the
// compatibility step (and minimize_twist to the simplifier). simplify: each stripe is first
// offered to zk_skin_simplify. Answers 1; failures are raised (a bad surface BAD_UV_SKIN_DIR),
// and a body already begun is deleted first.
int zk_skin_wires(int num_wires, BODY *const wires[], BODY *&body, int arc_length, int minimize_twist, int align,
                  int simplify);
