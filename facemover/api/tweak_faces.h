#pragma once
// The tweak operation: the surfaces of faces replaced by surfaces the application gives, one
// per face, each negated in a copy where its reverse flag is set; the caller's surfaces are
// never changed. Tool surfaces are given in model space.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"

class FACE;
class SURFACE;

outcome api_tweak_faces(int n, FACE *const *faces, SURFACE *const *tools, int *reverse, position low,
                        position high);
// The driver: 1 for success, 0 for failure (the pending error raised at its end).
int tweak_faces(int n, FACE *const *faces, SURFACE *const *tools, int *reverse, position low, position high);
