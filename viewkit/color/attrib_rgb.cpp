/*
 * Attaches a colour to a model entity and keeps it in step with what happens to that entity.
 * Splits duplicate the attribute, merges may move it to the survivor, and rolls report the owner
 * along with whether the colour differs. Saving and restoring pass red, green and blue in that
 * order after the base class data.
 */
#include "viewkit/color/attrib_rgb.h"

#include "kernel/geomhusk/entity_notification_handler.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/gi_entity_handler.h"

ENTITY_DEF(ATTRIB_RGB, ATTRIB_KW, "rgb_color")

ATTRIB_RGB::ATTRIB_RGB() : ATTRIB_KW(nullptr), color_() {}

ATTRIB_RGB::ATTRIB_RGB(ENTITY *owner, rgb_color color) : ATTRIB_KW(owner), color_(color) {}

void ATTRIB_RGB::set_color(rgb_color color) { backed_up_set(this, color_, color); }

// The type test guards the cast. A null or different kind of other counts as no colour change, and
// the comparison uses rgb_color's tolerance.
void ATTRIB_RGB::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    report_colour_roll(entity(), type,
                       other != nullptr && is_ATTRIB_RGB(other) &&
                           static_cast<ATTRIB_RGB const *>(other)->color_ != color_);
}

// The new attribute is tied to new_part through its constructor, so the pointer need not be kept
// here.
void ATTRIB_RGB::split_owner(ENTITY *new_part) {
    if (new_part)
        new ATTRIB_RGB(new_part, color_);
}

// Moves only when the present owner is going away and the other entity has no colour; a colour
// already there wins.
void ATTRIB_RGB::merge_owner(ENTITY *other, int deleting_owner) {
    if (deleting_owner && other && find_attrib(other, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE) == nullptr)
        move(other);
}

void ATTRIB_RGB::save_common(ENTITY_LIST &list) const {
    write_id_level("rgb_color", ATTRIB_RGB_LEVEL);
    ATTRIB_KW::save_common(list);
    write_real(color_.red());
    write_real(color_.green());
    write_real(color_.blue());
}

void ATTRIB_RGB::restore_common() {
    ATTRIB_KW::restore_common();
    double const r = read_real();
    double const g = read_real();
    double const b = read_real();
    // The constructor clamps, so out-of-range numbers in a file end up between 0 and 1.
    color_ = rgb_color(r, g, b);
}

void ATTRIB_RGB::fix_common(ENTITY **array) { ATTRIB_KW::fix_common(array); }

void ATTRIB_RGB::copy_common(ENTITY_LIST &list, ATTRIB_RGB const *from) {
    ATTRIB_KW::copy_common(list, from);
    color_ = from->color_;
}

void ATTRIB_RGB::copy_scan(ENTITY_LIST &list) const { ATTRIB_KW::copy_scan(list); }

void ATTRIB_RGB::debug_ent(FILE *fp) const {
    ATTRIB_KW::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Color", fp);
    obri_fprintf(fp, "%g, %g, %g\n", color_.red(), color_.green(), color_.blue());
}
