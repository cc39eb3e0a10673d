/*
 * Keeps an entity's palette colour as an attribute through rolls, splits, merges, copying and save
 * files, and supplies the norender marker and a colour filter. The index is stored unchecked; here
 * only the debug print tests it against the name table. The filter does not read the attribute: it
 * asks the display api for the entity's colour and compares full rgb values.
 */
#include "viewkit/display/attrib_col.h"

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "viewkit/display/display_api.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/gi_entity_handler.h"

ENTITY_DEF(ATTRIB_COL, ATTRIB_HBL, "colour")

namespace {
char const *const colour_names[8] = {"black", "red", "green", "blue", "cyan", "yellow", "magenta", "white"};
}

ATTRIB_COL::ATTRIB_COL(ENTITY *owner, int colour) : ATTRIB_HBL(owner), colour_(colour) {}

ATTRIB_COL *find_ATTRIB_COL(ENTITY const *entity) {
    return static_cast<ATTRIB_COL *>(find_attrib(entity, ATTRIB_HBL_TYPE, ATTRIB_COL_TYPE));
}

void ATTRIB_COL::set_colour(int colour) { backed_up_set(this, colour_, colour); }

void ATTRIB_COL::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    // The last argument is true only when the other side of the roll is a colour attribute holding
    // a different index, such as 1 against 4. A null or foreign entity, or an equal index, gives
    // false.
    report_colour_roll(entity(), type,
                       other != nullptr && is_ATTRIB_COL(other) &&
                           static_cast<ATTRIB_COL const *>(other)->colour_ != colour_);
}

// Both parts keep the colour. The new attribute is not held here, because its constructor passes
// new_part to the base class as the owner.
void ATTRIB_COL::split_owner(ENTITY *new_part) {
    if (new_part)
        new ATTRIB_COL(new_part, colour_);
}

void ATTRIB_COL::merge_owner(ENTITY *other, int deleting_owner) {
    // The colour moves only when its present owner is going away, and one already on the other
    // entity wins over it.
    if (deleting_owner && other && find_ATTRIB_COL(other) == nullptr)
        move(other);
}

// The order must match restore_common: the base part first, then the index.
void ATTRIB_COL::save_common(ENTITY_LIST &list) const {
    write_id_level("colour", ATTRIB_COL_LEVEL);
    ATTRIB_HBL::save_common(list);
    write_int(colour_);
}

void ATTRIB_COL::restore_common() {
    ATTRIB_HBL::restore_common();
    colour_ = read_int();
}

void ATTRIB_COL::fix_common(ENTITY **array) { ATTRIB_HBL::fix_common(array); }

void ATTRIB_COL::copy_common(ENTITY_LIST &list, ATTRIB_COL const *from) {
    ATTRIB_HBL::copy_common(list, from);
    colour_ = from->colour_;
}

void ATTRIB_COL::copy_scan(ENTITY_LIST &list) const { ATTRIB_HBL::copy_scan(list); }

void ATTRIB_COL::debug_ent(FILE *fp) const {
    ATTRIB_HBL::debug_ent(fp);
    if (fp == nullptr)
        return;
    // An index outside the table prints as the number it is.
    if (colour_ >= 0 && colour_ < 8) {
        debug_string("Colour", colour_names[colour_], fp);
    } else {
        // The longest text, "index -2147483648", takes 17 characters and the terminator, so 32 is
        // enough.
        char text[32];
        snprintf(text, sizeof text, "index %d", colour_);
        debug_string("Colour", text, fp);
    }
}

ENTITY_DEF(NORENDER_ATTRIB, ATTRIB_KW, "norender_attribute")
ENTITY_NO_FIELDS_DEF(NORENDER_ATTRIB, ATTRIB_KW, "norender_attribute")

NORENDER_ATTRIB *find_NORENDER_ATTRIB(ENTITY const *entity) {
    return static_cast<NORENDER_ATTRIB *>(find_attrib(entity, ATTRIB_KW_TYPE, NORENDER_ATTRIB_TYPE));
}

int entity_color_filter::test(ENTITY const *entity) const {
    rgb_color colour;
    // The cast only meets the api's non-const parameter. The comparison below allows 0.0001 per
    // component, so 0.50005 matches 0.5.
    check_outcome(api_gi_get_entity_rgb(const_cast<ENTITY *>(entity), colour));
    return colour == color_ ? 1 : 0;
}
