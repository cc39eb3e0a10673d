/*
 * Gives the rest of nurbkit one way to reach the host table without testing it for null at each
 * use. Tolerances come back as plain values, options and stream calls as plain functions, and an
 * omitted reference argument is recognised by its address. The value types are only declared here,
 * since the overloads take addresses and never look inside an object.
 */
#pragma once
// nurbkit's internal access to the host table, with its defaults.

#include "outside/nurbkit/nurbkit_host.h"

class position;
class vector;
class unit_vector;
class interval;
class par_pos;
class par_vec;
class transf;
class box;
class parameter;
class par_box;

namespace nk {

double abs_tol();
double nor_tol();
// True when address is the host's sentinel named by which.
bool omitted(void const *address, void const *nurbkit_host::*which);
// The test is on identity, not value: a real argument that happens to equal the sentinel's
// contents is not omitted. It must therefore be made on the caller's own reference, because a
// local copy has another address and would never match.
inline bool omitted(double const &r) { return omitted(&r, &nurbkit_host::null_double); }
inline bool omitted(int const &r) { return omitted(&r, &nurbkit_host::null_int); }
inline bool omitted(position const &r) { return omitted(&r, &nurbkit_host::null_position); }
inline bool omitted(vector const &r) { return omitted(&r, &nurbkit_host::null_vector); }
inline bool omitted(unit_vector const &r) { return omitted(&r, &nurbkit_host::null_unit_vector); }
inline bool omitted(interval const &r) { return omitted(&r, &nurbkit_host::null_interval); }
inline bool omitted(par_pos const &r) { return omitted(&r, &nurbkit_host::null_par_pos); }
inline bool omitted(par_vec const &r) { return omitted(&r, &nurbkit_host::null_par_vec); }
inline bool omitted(transf const &r) { return omitted(&r, &nurbkit_host::null_transf); }
inline bool omitted(box const &r) { return omitted(&r, &nurbkit_host::null_box); }
inline bool omitted(parameter const &r) { return omitted(&r, &nurbkit_host::null_parameter); }
inline bool omitted(par_box const &r) { return omitted(&r, &nurbkit_host::null_par_box); }

// Raises nurbkit's error of this index through the host's trap.
void raise(int which);
int check_output();
void print(char const *text);
bool stream_active();
void write_int(int v);
void write_real(double v);
void write_id(char const *s);
int read_int();
double read_real();
int read_id(char *buffer, int size);

}  // namespace nk
