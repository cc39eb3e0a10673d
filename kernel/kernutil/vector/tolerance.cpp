#include "kernel/kernutil/vector/tolerance.h"

// Constant-initialised, so that every static initialiser can read them.
constinit double resabs = 1e-6;
constinit double resnor = 1e-10;
constinit double resfit = 1e-3;
constinit double resmch = 1e-11;
