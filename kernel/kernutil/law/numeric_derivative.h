#pragma once
// Derivatives of any law by finite differences, with respect to one input.

class law;

// Central differences; point is changed during the call and restored on return.
void Ndifferentiate(law *f, double *point, int index, double *result, int order);
// One-sided differences: side 1 samples below the input value, any other side above it.
void Ndifferentiate_sided(law *f, double *point, int index, int side, double *result, int order);
