#include "intersct/kernint/cusf/csi.h"

int CSI::remove_singularities() { return 0; }
