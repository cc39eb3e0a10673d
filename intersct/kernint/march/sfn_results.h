#pragma once
// Limits and test hooks of the result builder of surface functions.

// Subdivision of the base surface gives up past this many bispans.
int const SFN_BISPAN_LIMIT = 1000;
// The bispans the last subdivision counted.
int SFN_bispans_counted();
// Test hook: called with each point's index while a parameter curve is fitted (null: none).
extern void (*SFN_pcurve_fit_probe)(int);
