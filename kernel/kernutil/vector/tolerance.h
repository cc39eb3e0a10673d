#pragma once
// Process-wide tolerances, read at every use.

extern double resabs;  // distances
extern double resnor;  // normalisation and relative zero
