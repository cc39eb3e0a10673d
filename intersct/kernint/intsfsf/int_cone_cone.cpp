#include "intersct/kernint/intsfsf/int_cone_cone.h"
void int_cone_cone_anchor() {}
