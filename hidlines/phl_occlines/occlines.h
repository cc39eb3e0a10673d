#pragma once
// Occlusion: the lines that counting faces cannot decide. Straights seen end-on, the edges of
// faces seen edge-on, and the pieces of sub-edges lying behind a nearer sub-edge of the same
// projection, marked before the visibility of lines runs.

#include "kernel/kernutil/vector/param.h"

class COSEDGE;
class HFACE;
class SEDGE;

// 1 done, 0 when a step was stopped by the hook.
int get_occlusions(int (*hook)(void));
int null_projected_sedges();
int occlusion_of_lines_of_null_sfaces();
// 1 when the face rises towards the eye from the sub-edge at u, -1 when it falls away, 0
// undecided.
int occluded_point_of_sedge(COSEDGE *cosedge, double u, HFACE *hface);
int occlusion_of_lines();
int occlusion_of_straight_projected_lines();
int occlusion_of_straight_projected_sedges(SEDGE *occluded, SEDGE *occluder);
int occlusion_of_curved_projected_lines();
// 1 when the whole occluded sub-edge was marked, else 0.
int occlusion_of_a_curve(SEDGE *occluded, SEDGE *occluder);
// 1, or 0 when the table of the sub-edge is full (99 intervals).
int put_occluded_interval(SEDGE *occluded, SEDGE *occluder, parameter from, parameter to);
// Merges the table and marks the pieces of the sub-edge; 1.
int put_the_occlusions(SEDGE *sedge);
int print_occlusion();

// The table of the sub-edge being examined, for the stage and its tests.
constexpr int phl_max_occlusions = 99;
void clear_occlusion_table();
int occlusion_count();
void occlusion_interval(int i, double &from, double &to);
SEDGE *occluder_of_interval(int i);
// The hook the stage's steps ask between their passes.
void set_occlusion_hook(int (*hook)(void));
