/*
 * Implements a position in space as an entity shared by counted owners. The count is changed by
 * add and remove without a backup, so it is kept apart from history: fixup_copy clears it in a
 * copy, roll_notify carries it from one state of a change to the other, and save_common and
 * copy_common leave it out.
 */
#include "kernel/kerndata/geometry/apoint.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF_LISTS(APOINT, ENTITY, "point", "point", "POINT")

APOINT::APOINT() : use_count_(0) {}
APOINT::APOINT(position const &p) : coords_(p), use_count_(0) {}
APOINT::APOINT(double x, double y, double z) : coords_(x, y, z), use_count_(0) {}
APOINT::APOINT(APOINT const &other) : ENTITY(other), coords_(other.coords_), use_count_(other.use_count_) {}

APOINT &APOINT::operator=(APOINT const &other) {
    ENTITY::operator=(other);
    coords_ = other.coords_;
    use_count_ = other.use_count_;
    return *this;
}

APOINT::~APOINT() { check_destroy(); }

void APOINT::add() {
    // While history is being restored the count is left as it stands.
    if (!restoring_history)
        ++use_count_;
}

void APOINT::remove(int lose_if_zero) {
    --use_count_;
    // Going from 2 to 1 keeps the point; going from 1 to 0 loses it if the caller asked for that.
    if (use_count_ == 0 && lose_if_zero)
        lose();
}

void APOINT::lose() { ENTITY::lose(); }

void APOINT::fixup_copy(ENTITY *copy) const {
    ENTITY::fixup_copy(copy);
    static_cast<APOINT *>(copy)->use_count_ = 0;
}

void APOINT::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CHANGE_BULLETIN && other != nullptr)
        static_cast<APOINT *>(other)->use_count_ = use_count_;
}

void APOINT::set_coords(position const &p) { backed_up_set(this, coords_, p); }

void APOINT::operator*=(transf const &t) {
    // The backup has to come before the coordinates are overwritten, or the old position would be
    // missing from history.
    backup();
    coords_ *= t;
}

bool APOINT::deletable() const { return false; }

int APOINT::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // A point reached through several owners is transformed once: the second visit finds it in
    // done.
    if (done.lookup(this) >= 0)
        return 1;
    done.add(this);
    // Attributes are told before the coordinates change.
    trans_attrib(this, t);
    *this *= t;
    return 1;
}

void APOINT::save_common(ENTITY_LIST &list) const {
    write_id_level("point", APOINT_LEVEL);
    ENTITY::save_common(list);
    write_position(coords_);
}

void APOINT::restore_common() {
    ENTITY::restore_common();
    // Read in the order save_common writes: the base part, then the position.
    coords_ = read_position();
}

void APOINT::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

void APOINT::copy_common(ENTITY_LIST &list, APOINT const *from) {
    ENTITY::copy_common(list, from);
    coords_ = from->coords_;
}

void APOINT::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

// A plain class: its scan adds nothing of its own. A member added to the class fails
// here, to be checked again.
static_assert(sizeof(APOINT) == 64, "apoint: check its plain declaration again");

namespace {
int apoint_fields(ENTITY const *, ENTITY *[plain_most_scanned]) { return 0; }
// The null image means that no byte image stands for a backup of a point.
plain_class_declaration const apoint_plain(typeid(APOINT), apoint_fields, nullptr, is_APOINT);
}  // namespace

void APOINT::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_int("Use count", use_count_, fp);
    if (fp == nullptr)
        return;
    debug_field("Coordinates", coords_, fp);
}
