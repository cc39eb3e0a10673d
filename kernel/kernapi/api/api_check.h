#pragma once
// Argument checks of the api_ functions: each raises its error of "kernel/kernapi/api" through
// sys_error and returns normally otherwise. The names given to the value checks only choose
// the error; they never reach a message.

#include <stdio.h>

#include "kernel/kernapi/api/api_errmod.h"

class ENTITY;
class DELTA_STATE;
class HISTORY_STREAM;
class law;
class vector;

void check_array_exists(ENTITY **array);
void check_array_length(int n);
void check_entity(ENTITY const *e);
void check_delta(DELTA_STATE const *ds);
void check_stream(HISTORY_STREAM const *hs);
void check_law(law const *l);
void check_string(char const *s, char const *name);
void check_file(FILE const *f, char const *name);
void check_entity_type(ENTITY const *e, int level, int type);
void check_entity_types(ENTITY const *e, int n, int const *levels, int const *types);
void check_3sides(int n);
void check_vector_perp(vector const &a, vector const &b);
void check_pos_length(double x, char const *name);
void check_non_neg_length(double x, char const *name);
void check_non_zero_length(double x, char const *name);
void check_resfit_pos_length(double x, char const *name);
void check_range(double low, double high, double x, char const *name);
void check_non_neg_value(double x, char const *name, double tol);
void check_non_zero_value(double x, char const *name, double tol);
void check_pos_value(double x, char const *name, double tol);
void check_range(int low, int high, int x, char const *name);
void check_non_neg_value(int x, char const *name);
void check_non_zero_value(int x, char const *name);
void check_pos_value(int x, char const *name);
