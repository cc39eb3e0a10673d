/*
 * Holds the tolerances as plain mutable globals, so a change is seen by every later reader in the
 * process, and the reset overwrites all of them, including values a caller had set beforehand.
 */
#include "kernel/kernutil/law/root_tolerance.h"

double ROOT_TOL_X = 1e-14;
double ROOT_TOL_Y = 1e-7;
double ROOT_TOL_ABC = 1e-7;
double ROOT_TOL_INTERVAL = 0.05;
double ROOT_TOL_REACH = 0.1;
double ROOT_TOL_DOUBLE = 1.0;
int ROOT_TOL_MAX_NEWTON = 10;
int ROOT_TOL_MAX_DAC = 40;
int ROOT_TOL_MAX_LEVEL = 7;
int ROOT_TOL_MAX_SD = 10000;
double ROOT_TOL_SEP = 1e-4;

void set_root_tol_default() {
    ROOT_TOL_X = 1e-14;
    ROOT_TOL_Y = 1e-7;
    ROOT_TOL_ABC = 1e-7;
    ROOT_TOL_INTERVAL = 0.05;
    ROOT_TOL_REACH = 0.1;
    ROOT_TOL_DOUBLE = 0.1;
    ROOT_TOL_MAX_NEWTON = 10;
    ROOT_TOL_MAX_DAC = 40;
    ROOT_TOL_MAX_LEVEL = 7;
    ROOT_TOL_MAX_SD = 10000;
    ROOT_TOL_SEP = 1e-4;
}
