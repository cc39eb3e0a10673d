#pragma once
// curve_evaldata: base of the evaluation caches that some curve kinds make (make_evaldata) and
// take back (evaluate_iter). The analytic kinds make none.

class curve_evaldata {
public:
    double requested_tol;  // passed down to the caches of sub-evaluations
    double residue;        // what an evaluation achieved, passed up
    int valid;             // set once the cache holds a converged point

    curve_evaldata() : requested_tol(0.0), residue(0.0), valid(0) {}
    virtual ~curve_evaldata();
};
