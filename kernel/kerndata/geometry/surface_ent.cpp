/*
 * Provides what the surface entities share: the use count, its handling through roll back, and
 * defaults for a class with no geometry of its own. Two replaceable function pointers supply the
 * loop box and face direction, so this code needs no knowledge of how loops are built. Owners call
 * add() and remove(), and the last remove(1) loses the surface.
 */
#include "kernel/kerndata/geometry/surface_ent.h"

#include <utility>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"

ENTITY_DEF_LISTS(SURFACE, ENTITY, "surface", "surface", "SURFACE")

namespace {
constinit loop_chain_box_function chain_box = nullptr;
constinit loop_face_reversed_function face_reversed = nullptr;
}  // namespace

loop_chain_box_function set_loop_chain_box_function(loop_chain_box_function f) {
    return std::exchange(chain_box, f);
}

loop_face_reversed_function set_loop_face_reversed_function(loop_face_reversed_function f) {
    return std::exchange(face_reversed, f);
}

// A missing loop or hook gives a default box() here, whereas SURFACE::make_box() answers the same
// case with an unbounded one.
box loop_chain_box(LOOP *loop) { return loop && chain_box ? chain_box(loop) : box(); }
int loop_face_reversed(LOOP *loop) { return loop && face_reversed ? face_reversed(loop) : 0; }

SURFACE::SURFACE() : use_count_(0) {}

SURFACE::SURFACE(SURFACE const &other) : ENTITY(other), use_count_(other.use_count_) {}

SURFACE &SURFACE::operator=(SURFACE const &other) {
    ENTITY::operator=(other);
    use_count_ = other.use_count_;
    return *this;
}

SURFACE::~SURFACE() { check_destroy(); }

void SURFACE::add() {
    if (!restoring_history)
        ++use_count_;
}

// The count drops whether or not lose_if_zero is set; with 0, a surface reaching no uses stays in
// place, which roll_geometry_use() depends on.
void SURFACE::remove(int lose_if_zero) {
    --use_count_;
    if (use_count_ == 0 && lose_if_zero)
        lose();
}

void SURFACE::lose() { ENTITY::lose(); }

void SURFACE::fixup_copy(ENTITY *copy) const {
    ENTITY::fixup_copy(copy);
    // Clears the count that the copy constructor and assignment bring along.
    static_cast<SURFACE *>(copy)->use_count_ = 0;
}

// The restored state takes the present count, since uses are adjusted by the owners' own roll
// notifications and not by swapping surface states.
void SURFACE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CHANGE_BULLETIN && other != nullptr)
        static_cast<SURFACE *>(other)->use_count_ = use_count_;
}

// The base class has no surface to give, so callers must test this result with is_null_ref()
// before using it.
surface const &SURFACE::equation() const { return NULL_REF; }
surface &SURFACE::equation_for_update() { return null_ref_object<surface>(); }
surface *SURFACE::trans_surface(transf const &, int) const { return nullptr; }
void SURFACE::operator*=(transf const &) {}

box SURFACE::make_box(LOOP *loop) const {
    // With nothing to limit the surface, every axis is left unbounded rather than guessing too
    // small a box.
    if (loop == nullptr || chain_box == nullptr)
        return box(unbounded_interval(), unbounded_interval(), unbounded_interval());
    return chain_box(loop);
}

bool SURFACE::deletable() const { return false; }

int SURFACE::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // A surface shared by several faces is reached more than once; the list keeps it from being
    // moved twice.
    if (done.lookup(this) >= 0)
        return 1;
    done.add(this);
    trans_attrib(this, t);
    // A null transform is the identity, but the surface is still backed up.
    *this *= t;
    return 1;
}

// The use count is not part of the record.
void SURFACE::save_common(ENTITY_LIST &list) const {
    write_id_level("surface", SURFACE_LEVEL);
    ENTITY::save_common(list);
}

void SURFACE::restore_common() { ENTITY::restore_common(); }
void SURFACE::fix_common(ENTITY **array) { ENTITY::fix_common(array); }
void SURFACE::copy_common(ENTITY_LIST &list, SURFACE const *from) { ENTITY::copy_common(list, from); }
void SURFACE::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void SURFACE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    // Called even when fp is null, unlike the geometry fields that SPHERE and PLANE print after
    // their null check.
    debug_int("Use count", use_count_, fp);
}
