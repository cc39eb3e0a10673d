#pragma once
// The tolerances of the root finders of laws: process-wide, changed during a root search and
// reset to their defaults at its end.

extern double ROOT_TOL_X;          // parameter separation (1e-14)
extern double ROOT_TOL_Y;          // a law value below this counts as zero (1e-7)
extern double ROOT_TOL_ABC;        // a coefficient of the local quadratic that counts as zero
extern double ROOT_TOL_INTERVAL;   // fraction of the interval below which a piece closes at once
extern double ROOT_TOL_REACH;      // kept with the others; no routine reads it
extern double ROOT_TOL_DOUBLE;     // 1.0 until the first reset, 0.1 by default afterwards
extern int ROOT_TOL_MAX_NEWTON;    // iterations of one Newton run
extern int ROOT_TOL_MAX_DAC;       // halvings of one bisection
extern int ROOT_TOL_MAX_LEVEL;     // kept with the others; no routine reads it
extern int ROOT_TOL_MAX_SD;        // iteration limit of the minimisers of several variables
extern double ROOT_TOL_SEP;        // ROOT_TOL_X and ROOT_TOL_Y during a search

// Stores the defaults in all eleven tolerances.
void set_root_tol_default();
