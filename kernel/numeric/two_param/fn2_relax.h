#pragma once
// How the last relaxation of a two-parameter point finder ended.

enum FN2_RELAX_TYPE {
    FN2_RELAX_DONE = 0,             // converged, nothing to do, or the simple iteration limit
    FN2_RELAX_NO_STEP = 1,          // the step rule gave no step
    FN2_RELAX_EVAL_FAILED = 2,      // evaluation failed until the step became negligible
    FN2_RELAX_OSCILLATING = 3,      // two successive steps cancelled
    FN2_RELAX_ITERATION_LIMIT = 4,  // the guarded relaxation used all its iterations
    FN2_RELAX_BLOCKED = 5           // cut back to the box boundary twice in a row
};
