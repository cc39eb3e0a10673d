#include "offset/zk_husk/cur_off/offset_segment.h"

void offset_segment::do_self_intersect(law *, unit_vector const &) {}
