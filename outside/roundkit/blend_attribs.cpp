/*
 * Gives the blend attributes their behaviour as their owners are split, transformed, saved,
 * restored, copied and printed. Each save_common writes its level identifier, the base's data,
 * then its own fields, and restore_common reads base and fields back in that order, so the two
 * must change together. A face pointer read from a file becomes usable only in fix_common; a
 * copied one depends on copy_scan having listed the face. The queries at the end search an owner's
 * attributes by the type at each level.
 */
#include "outside/roundkit/blend_attribs.h"

#include <math.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF_LISTS(ATTRIB_BLEND, ATTRIB_SYS, "rk_blend", "rk_blend", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_BLEND, ATTRIB_SYS, "rk_blend")
ENTITY_DEF_LISTS(ATTRIB_CONST_ROUND, ATTRIB_BLEND, "rk_const_round", "rk_const_round", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_BLEND_FACE, ATTRIB_BLEND, "rk_blend_face", "rk_blend_face", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_BLEND_SUPPORT, ATTRIB_BLEND, "rk_blend_support", "rk_blend_support", "ATTRIBUTE")

namespace {

// A radius read from a file: positive and finite, else a damaged file.
double restored_radius() {
    double const r = read_real();
    // Rejects zero too, so the 0.0 that the default constructors set cannot come back from a file
    // as a radius.
    if (!std::isfinite(r) || !(r > 0.0)) {
        sys_error(BAD_RESTORE_FILE);
        return 1.0;
    }
    return r;
}

// A null transform reference leaves the radius alone. fabs keeps the result positive under a
// negative scaling: radius 2 with scaling -3 gives 6.
double scaled(double r, transf const &t) { return is_null_ref(t) ? r : r * fabs(t.scaling()); }

}  // namespace

// ---- ATTRIB_CONST_ROUND

ATTRIB_CONST_ROUND::ATTRIB_CONST_ROUND() : ATTRIB_BLEND(nullptr), radius_(0.0) {}

ATTRIB_CONST_ROUND::ATTRIB_CONST_ROUND(EDGE *owner, double radius) : ATTRIB_BLEND(owner), radius_(radius) {}

// A change to a live attribute goes through backed_up_set; restore_common and copy_common assign
// the field directly because they fill a new object.
void ATTRIB_CONST_ROUND::set_radius(double r) { backed_up_set(this, radius_, r); }

void ATTRIB_CONST_ROUND::split_owner(ENTITY *new_part) {
    // The pointer from new is not kept: handing the owner to the base constructor ties the
    // attribute to it. A new part that is not an edge gets none.
    if (is_EDGE(new_part))
        new ATTRIB_CONST_ROUND(static_cast<EDGE *>(new_part), radius_);
}

void ATTRIB_CONST_ROUND::trans_owner(transf const &t) { set_radius(scaled(radius_, t)); }

void ATTRIB_CONST_ROUND::save_common(ENTITY_LIST &list) const {
    write_id_level("rk_const_round", ATTRIB_CONST_ROUND_LEVEL);
    ATTRIB_BLEND::save_common(list);
    write_real(radius_);
}

void ATTRIB_CONST_ROUND::restore_common() {
    ATTRIB_BLEND::restore_common();
    radius_ = restored_radius();
}

// The radius refers to no other entity, so only the base can have pointers to resolve here or to
// list in copy_scan.
void ATTRIB_CONST_ROUND::fix_common(ENTITY **array) { ATTRIB_BLEND::fix_common(array); }

void ATTRIB_CONST_ROUND::copy_common(ENTITY_LIST &list, ATTRIB_CONST_ROUND const *from) {
    ATTRIB_BLEND::copy_common(list, from);
    radius_ = from->radius_;
}

void ATTRIB_CONST_ROUND::copy_scan(ENTITY_LIST &list) const { ATTRIB_BLEND::copy_scan(list); }

void ATTRIB_CONST_ROUND::debug_ent(FILE *fp) const {
    ATTRIB_BLEND::debug_ent(fp);
    debug_real("Radius", radius_, fp);
}

// ---- ATTRIB_BLEND_FACE

ATTRIB_BLEND_FACE::ATTRIB_BLEND_FACE() : ATTRIB_BLEND(nullptr), radius_(0.0), convex_(1) {}

// Any nonzero convex is stored as 1, which keeps the field within the two values restore_common
// accepts.
ATTRIB_BLEND_FACE::ATTRIB_BLEND_FACE(FACE *owner, double radius, int convex)
    : ATTRIB_BLEND(owner), radius_(radius), convex_(convex ? 1 : 0) {}

void ATTRIB_BLEND_FACE::split_owner(ENTITY *new_part) {
    if (is_FACE(new_part))
        new ATTRIB_BLEND_FACE(static_cast<FACE *>(new_part), radius_, convex_);
}

// Only the radius follows the scaling; convex_ is kept as it is.
void ATTRIB_BLEND_FACE::trans_owner(transf const &t) { backed_up_set(this, radius_, scaled(radius_, t)); }

void ATTRIB_BLEND_FACE::save_common(ENTITY_LIST &list) const {
    write_id_level("rk_blend_face", ATTRIB_BLEND_FACE_LEVEL);
    ATTRIB_BLEND::save_common(list);
    write_real(radius_);
    write_int(convex_);
}

void ATTRIB_BLEND_FACE::restore_common() {
    ATTRIB_BLEND::restore_common();
    radius_ = restored_radius();
    int const c = read_int();
    // Stricter than the constructor: a stored 2 means a damaged file, not true.
    if (c != 0 && c != 1)
        sys_error(BAD_RESTORE_FILE);
    convex_ = c == 0 ? 0 : 1;
}

void ATTRIB_BLEND_FACE::fix_common(ENTITY **array) { ATTRIB_BLEND::fix_common(array); }

void ATTRIB_BLEND_FACE::copy_common(ENTITY_LIST &list, ATTRIB_BLEND_FACE const *from) {
    ATTRIB_BLEND::copy_common(list, from);
    radius_ = from->radius_;
    convex_ = from->convex_;
}

void ATTRIB_BLEND_FACE::copy_scan(ENTITY_LIST &list) const { ATTRIB_BLEND::copy_scan(list); }

void ATTRIB_BLEND_FACE::debug_ent(FILE *fp) const {
    ATTRIB_BLEND::debug_ent(fp);
    debug_real("Radius", radius_, fp);
    debug_int("Convex", convex_, fp);
}

// ---- ATTRIB_BLEND_SUPPORT

ATTRIB_BLEND_SUPPORT::ATTRIB_BLEND_SUPPORT() : ATTRIB_BLEND(nullptr), blend_face_(nullptr) {}

ATTRIB_BLEND_SUPPORT::ATTRIB_BLEND_SUPPORT(FACE *owner, FACE *blend_face)
    : ATTRIB_BLEND(owner), blend_face_(blend_face) {}

// Both parts then name the same blend face, so one blend face can have more than two supporting
// faces.
void ATTRIB_BLEND_SUPPORT::split_owner(ENTITY *new_part) {
    if (is_FACE(new_part))
        new ATTRIB_BLEND_SUPPORT(static_cast<FACE *>(new_part), blend_face_);
}

void ATTRIB_BLEND_SUPPORT::save_common(ENTITY_LIST &list) const {
    write_id_level("rk_blend_support", ATTRIB_BLEND_SUPPORT_LEVEL);
    ATTRIB_BLEND::save_common(list);
    write_ptr(blend_face_, list);
}

void ATTRIB_BLEND_SUPPORT::restore_common() {
    ATTRIB_BLEND::restore_common();
    // Until fix_common runs this is a reference from the file held in a pointer field, and must
    // not be dereferenced.
    blend_face_ = reinterpret_cast<FACE *>(read_ptr());
}

void ATTRIB_BLEND_SUPPORT::fix_common(ENTITY **array) {
    ATTRIB_BLEND::fix_common(array);
    blend_face_ = fixed_reference(array, blend_face_, is_FACE);
}

void ATTRIB_BLEND_SUPPORT::copy_common(ENTITY_LIST &list, ATTRIB_BLEND_SUPPORT const *from) {
    ATTRIB_BLEND::copy_common(list, from);
    // Looks up the copy of the blend face through the list, which works because copy_scan put that
    // face there.
    blend_face_ = copied_reference<FACE>(list, from->blend_face_);
}

void ATTRIB_BLEND_SUPPORT::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_BLEND::copy_scan(list);
    if (blend_face_ != nullptr)
        list.add(blend_face_);
}

void ATTRIB_BLEND_SUPPORT::debug_ent(FILE *fp) const {
    ATTRIB_BLEND::debug_ent(fp);
    debug_new_pointer("Blend face", blend_face_, fp);
}

// ---- queries

int find_blend_face_attrib(FACE const *f) {
    // A face can be a blend and also support another one, so the walk passes over support
    // attributes instead of judging by the first attribute found.
    for (ATTRIB *a = find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); a;
         a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE))
        if (a->identity(ATTRIB_BLEND_SUPPORT_LEVEL) != ATTRIB_BLEND_SUPPORT_TYPE)
            return 1;
    return 0;
}

int find_support_attrib(FACE const *f) {
    return find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_BLEND_SUPPORT_TYPE) != nullptr ? 1 : 0;
}

ATTRIB_CONST_ROUND *find_const_round(EDGE const *e) {
    return static_cast<ATTRIB_CONST_ROUND *>(
        find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_CONST_ROUND_TYPE));
}

ATTRIB_BLEND_FACE *find_blend_face(FACE const *f) {
    // Narrower than find_blend_face_attrib, which answers 1 for any blend attribute that is not a
    // support one; this finds only the type that holds a radius and a side.
    return static_cast<ATTRIB_BLEND_FACE *>(find_attrib(f, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_BLEND_FACE_TYPE));
}
