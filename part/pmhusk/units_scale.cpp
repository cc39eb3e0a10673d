#include "part/pmhusk/units_scale.h"

#include <math.h>

#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/fileio/savres_io.h"

ENTITY_DEF(UNITS_SCALE, ENTITY, "units")

namespace {

// A scale worth keeping; a restored infinity or NaN is not one.
bool usable(double scale) { return isfinite(scale) && is_positive(scale); }

double or_one(double scale) { return usable(scale) ? scale : 1.0; }

}  // namespace

UNITS_SCALE::UNITS_SCALE() : model_scale_(1.0), input_scale_(1.0), output_scale_(1.0) {}

UNITS_SCALE::UNITS_SCALE(double model, double input, double output)
    : model_scale_(or_one(model)), input_scale_(or_one(input)), output_scale_(or_one(output)) {}

UNITS_SCALE::~UNITS_SCALE() { check_destroy(); }

void UNITS_SCALE::set_model_scale(double scale) {
    check_valid(this);
    if (usable(scale))
        model_scale_ = scale;
}

void UNITS_SCALE::set_input_scale(double scale) {
    check_valid(this);
    if (usable(scale))
        input_scale_ = scale;
}

void UNITS_SCALE::set_output_scale(double scale) {
    check_valid(this);
    if (usable(scale))
        output_scale_ = scale;
}

void UNITS_SCALE::save_common(ENTITY_LIST &list) const {
    write_id_level("units", UNITS_SCALE_LEVEL);
    ENTITY::save_common(list);
    write_real(model_scale_);
    write_real(input_scale_);
    write_real(output_scale_);
}

void UNITS_SCALE::restore_common() {
    ENTITY::restore_common();
    model_scale_ = or_one(read_real());
    input_scale_ = or_one(read_real());
    output_scale_ = or_one(read_real());
}

void UNITS_SCALE::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

// A copy by entity copying is a default one: only the entity part is copied.
void UNITS_SCALE::copy_common(ENTITY_LIST &list, UNITS_SCALE const *from) { ENTITY::copy_common(list, from); }

void UNITS_SCALE::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void UNITS_SCALE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    if (fp != nullptr)
        debug_real("units scale", model_scale_, fp);
}

