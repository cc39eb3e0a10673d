#pragma once
// A vector law of one input traced as an interpolated curve between two parameters.

class law;
class curve;

// *result gets a new intcurve (the caller's) holding a law curve of the simplified law, fitted
// through seven samples within tol. The law keeps its use count.
void zk_curve_law(law *l, double start, double end, double tol, curve **result);
