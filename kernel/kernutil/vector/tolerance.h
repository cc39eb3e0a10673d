#pragma once
// Process-wide tolerances, read at every use, written into every save file.

extern double resabs;  // 1e-6: distances
extern double resnor;  // 1e-10: normalisation, directions, angles and relative zero
extern double resfit;  // 1e-3: fitting
extern double resmch;  // 1e-11: machine
