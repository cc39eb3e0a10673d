// Framework defaults of the marching step rules. The marching step (STEP) is not built yet;
// until it is, the judge rejects every step and no step length is proposed.
#include "kernel/numeric/two_param/func_2v.h"

double FUNC_2V::judge_step(STEP &) { return 2.0; }

double FUNC_2V::steplength(STEP &, int &curvature_bound) {
    curvature_bound = 0;
    return 0.0;
}
