/*
 * Copies the given transform, or a default-made one for a null pointer, and saves it after the tag
 * and a newline.
 */
#include "kernel/kernutil/law/transform_law_data.h"

#include "kernel/kernutil/fileio/savres_io.h"

transform_law_data::transform_law_data(transf const *t) : transform_(t ? *t : transf()) {}

transform_law_data::~transform_law_data() {}

char const *transform_law_data::symbol(int) { return "TRANS"; }

void transform_law_data::save() {
    write_string("TRANS");
    write_newline(1);
    write_transf(transform_);
}
