#pragma once
// Moving a model-space point onto the common points of two or three surfaces by repeated
// projection onto each surface and intersection of the tangent planes. Only the surfaces'
// foot-point projection is used, so any surface type will do. Traces go to the debug module
// "sfsfsf".

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class module_debug;
class surface;

// 1 when the point was moved onto both surfaces (p is overwritten), 0 when no intersection
// is taken to lie nearby (p is left as it was). step is the longest single move allowed
// (a move beyond twice it means no intersection). The guesses may be NULL_REF.
int surf_surf_relax(position &p, double step, surface const &sf0, surface const &sf1,
                    par_pos const &guess0 = NULL_REF, par_pos const &guess1 = NULL_REF);

// The same onto three surfaces. The double is accepted and not used.
int surf_surf_surf_relax(position &p, double unused, surface const &sf0, surface const &sf1, surface const &sf2,
                         par_pos const &guess0 = NULL_REF, par_pos const &guess1 = NULL_REF,
                         par_pos const &guess2 = NULL_REF);

// Passes allowed to either relaxation before it gives up (result 0, point unchanged).
int sfsf_relax_pass_limit();

// "sfsfsf": the module both relaxations trace through.
module_debug &sfsfsf_module();
