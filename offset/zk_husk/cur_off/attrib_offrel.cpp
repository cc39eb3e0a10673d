#include "offset/zk_husk/cur_off/attrib_offrel.h"

void ATTRIB_OFFREL_anchor() {}
