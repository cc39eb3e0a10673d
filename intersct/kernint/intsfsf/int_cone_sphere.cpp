#include "intersct/kernint/intsfsf/int_cone_sphere.h"
void int_cone_sphere_anchor() {}
