#pragma once
// One-variable questions about scalar laws of one input, answered through the root finder.
// The ends of the interval may come in either order.

class law;

// New array (delete[] by the caller) of the parameters where A equals B, with their number.
double *Nsolve(law *A, law *B, double a, double b, int *count);
// The parameter where f is smallest on the interval (ties keep the earlier candidate).
double Nmin(law *f, double a, double b);
// The parameter where f is largest; singular parameters inside the interval compete too.
double Nmax(law *f, double a, double b);
