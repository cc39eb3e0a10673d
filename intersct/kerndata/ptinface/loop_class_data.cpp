/*
 * Turns loop kinds and regions into text, derives the regions on a loop's two sides from its kind,
 * and holds the object that stands for an omitted classification.
 */
#include "intersct/kerndata/ptinface/loop_class_data.h"

char const *loop_type_name(int k) {
    static char const *const names[] = {"unknown", "periphery", "hole", "separation"};
    return k >= 0 && k < 4 ? names[k] : "unknown";
}

char const *loop_region_name(int k) {
    static char const *const names[] = {"unknown", "bounded", "unbounded", "multiple"};
    return k >= 0 && k < 4 ? names[k] : "unknown";
}

// A separation leaves both regions unknown, just as loop_unknown does; a rule that knows them sets
// them afterwards.
loop_class_data::loop_class_data(loop_type k)
    : kind(k),
      interior(k == loop_periphery ? region_bounded : k == loop_hole ? region_unbounded : region_unknown),
      exterior(k == loop_periphery ? region_unbounded : k == loop_hole ? region_bounded : region_unknown),
      parametric(0),
      par_bounds(),
      direction(0.0, 0.0, 0.0),
      spare_range() {}

namespace {
loop_class_data null_loop_class_data;
}  // namespace

template <>
loop_class_data &null_ref_object<loop_class_data>() {
    return null_loop_class_data;
}
