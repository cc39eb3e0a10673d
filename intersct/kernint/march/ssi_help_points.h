#pragma once
// Helpers of the surface-surface intersector's extra start points.

class SSI_FVAL;
class SSI_REGION;
class SVEC;
class box;
class par_box;

// The point placed on the first of nine parameter points of the box (shrunk by a tenth at
// each end) whose position lies in the model-space box; else the nearest of them relaxed
// towards the box's middle and brought back into the parameter box.
void ssi_start_in_box(SVEC &sv, box const &bx, par_box const &pb);
// 1: the surfaces stay within epsilon of each other over the region; -1: apart; 0 undecided.
// Works on a copy of the value.
int ssi_region_coincident(SSI_REGION &r, SSI_FVAL &value);
// The point moved across the boundary (of its bounded surface, by index) into the surface by
// 1.5 times the distance.
void svec_step_off_boundary(SVEC &sv, int index, double dist);
