#pragma once
// The take-off check of lofting: whether a law of one variable on [0, 1] comes down to zero.

class law;

// Passes of 20 samples over a window that starts as [0, 1] and narrows round the smallest
// sample so far (at most seven passes, while the sample step is at least resabs): 1 as soon as
// a sample is below resabs, else whether the smallest sample found is.
int reaches_zero(law *L);
