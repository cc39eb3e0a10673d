#pragma once
// The services nurbkit takes from the core library above it, reached through one table that a
// core-library initialiser fills at load (nurbkit links nothing of OBRI). Until the table is
// set nurbkit runs on its own defaults: resabs 1e-6, no omitted references recognised, no
// stream, raised errors abort.

#include <stdio.h>

// Errors of nurbkit's own message module ("outside/nurbkit"), by index in its table.
enum nurbkit_error {
    NK_BAD_COUNT = 0,     // a count out of range
    NK_BAD_DEGREE = 1,    // a degree out of range
    NK_BAD_KNOTS = 2,     // knots decreasing or too many repeated
    NK_BAD_WEIGHT = 3,    // a weight not positive
    NK_BAD_VALUE = 4,     // a number not finite
    NK_BAD_RECORD = 5,    // a record of unknown kind or cut short
    NK_NULL_CURVE = 6,    // an operation needs a curve and was given none
    NK_NULL_SURFACE = 7,  // an operation needs a surface and was given none
    NK_BAD_EVAL = 8,      // a rational curve whose weights vanish where it is evaluated
    NK_ERROR_COUNT = 9
};

struct nurbkit_host {
    double const *resabs;
    double const *resnor;
    // Sentinels of the omitted reference of each type nurbkit accepts as NULL_REF.
    void const *null_double;
    void const *null_int;
    void const *null_position;
    void const *null_vector;
    void const *null_unit_vector;
    void const *null_interval;
    void const *null_par_pos;
    void const *null_par_vec;
    void const *null_transf;
    void const *null_box;
    void const *null_parameter;
    // Raises the error of nurbkit's module with this index; does not return.
    void (*raise)(int which);
    // The option "check_output".
    int (*check_output)();
    // Prints text through the core library's output.
    void (*print)(char const *text);
    // The current save stream.
    int (*stream_active)();
    void (*write_int)(int);
    void (*write_real)(double);
    void (*write_id)(char const *);
    int (*read_int)();
    double (*read_real)();
    int (*read_id)(char *buffer, int size);
    void const *null_par_box;
};

// Installs the table (a static pointer, kept by nurbkit); null goes back to the defaults.
void set_nurbkit_host(nurbkit_host const *host);
nurbkit_host const *get_nurbkit_host();
