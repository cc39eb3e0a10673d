#pragma once
// The take-off check of lofting: whether a law of one variable on [0, 1] comes down to zero.

class curve;
class law;
class surface;

// Passes of 20 samples over a window that starts as [0, 1] and narrows round the smallest
// sample so far (at most seven passes, while the sample step is at least resabs): 1 as soon as
// a sample is below resabs, else whether the smallest sample found is.
int reaches_zero(law *L);

// 1 when, between some pair of neighbouring sections, the line joining points at the same
// relative parameter runs within 0.1 degree of a take-off surface (a section's, null for
// none) along its normal at the foot of that section's point. Where the two sections meet
// (points closer than resabs) there is no direction and the sample counts as good.
int bad_take_off(int n, curve **curves, surface **surfaces);
