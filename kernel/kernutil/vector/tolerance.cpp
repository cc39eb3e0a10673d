#include "kernel/kernutil/vector/tolerance.h"

double resabs = 1e-6;
double resnor = 1e-10;
