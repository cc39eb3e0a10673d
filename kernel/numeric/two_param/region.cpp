/*
 * Supplies the default answers of a region; in_region asks the virtual pbox(), so overriding pbox
 * changes both.
 */
#include "kernel/numeric/two_param/region.h"

#include "kernel/numeric/two_param/fval_2v.h"

REGION::~REGION() {}

int REGION::seek_terminators() const { return 0; }

par_box REGION::pbox() const { return unit_par_box; }

int REGION::in_region(FVAL_2V const &v) const { return (pbox() >> v.base_uv()) ? 1 : 0; }
