#include "kernel/kernutil/law/transform_law_data.h"

transform_law_data::transform_law_data(transf const *t) : transform_(t ? *t : transf()) {}

transform_law_data::~transform_law_data() {}

char const *transform_law_data::symbol(int) { return "TRANS"; }
