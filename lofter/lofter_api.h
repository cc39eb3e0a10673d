#pragma once
// The application's entries of the skinning library: skinning, lofting and nets in the API
// frame (arguments checked when "api_checking" is on, the board rolled back on failure). A
// routine that gives no body fails with API_FAILED.

#include "kernel/kernapi/api/outcome.h"

class BODY;
struct Loft_Connected_Coedge_List;

// Each wire checked as a wire body; with simplify the planar simplifier is offered the wires
// first, else (or when it refuses) they are skinned.
outcome api_skin_wires(int num_wires, BODY *wires[], BODY *&body, int arc_length, int minimize_twist, int align,
                       int simplify);
// No argument checks: zk_loft_coedges refuses a section without coedges itself.
outcome api_loft_coedges(int num_sections, Loft_Connected_Coedge_List *sections, BODY *&body, int arc_length,
                         int minimize_twist, int align, int perpendicular, int simplify);
// The V wires checked, then the U wires; with simplify the planar net is tried first.
outcome api_net_wires(int num_v_wires, BODY *v_wires[], int num_u_wires, BODY *u_wires[], BODY *&body, int align,
                      int simplify, double tol);
