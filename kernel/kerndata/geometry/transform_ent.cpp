/*
 * Keeps a transformation as an entity that can be saved, restored, copied and printed. Changes
 * through the setters and operator*= are backed up first, so that a roll can bring the old value
 * back. Only the transformation itself goes through the file and the entity copy; the body pointer
 * takes part in neither.
 */
#include "kernel/kerndata/geometry/transform_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF(TRANSFORM, ENTITY, "transform")

TRANSFORM::TRANSFORM() {}
TRANSFORM::TRANSFORM(transf const &t) : transform_(t) {}
TRANSFORM::TRANSFORM(TRANSFORM const &other) : ENTITY(other), transform_(other.transform_), body_(other.body_) {}

TRANSFORM &TRANSFORM::operator=(TRANSFORM const &other) {
    ENTITY::operator=(other);
    transform_ = other.transform_;
    body_ = other.body_;
    return *this;
}

TRANSFORM::~TRANSFORM() { check_destroy(); }

void TRANSFORM::set_transform(transf const &t) { backed_up_set(this, transform_, t); }

void TRANSFORM::set_body(ENTITY *b) { backed_up_set(this, body_, b); }

// A null reference has to be caught before t is read, and backup must run before the product
// overwrites the old value.
TRANSFORM &TRANSFORM::operator*=(transf const &t) {
    if (is_null_ref(t))
        return *this;
    backup();
    transform_ = transform_ * t;
    return *this;
}

bool TRANSFORM::deletable() const { return false; }

void TRANSFORM::lose() { ENTITY::lose(); }

// restore_common reads the base part and then the transformation, so the order here must stay the
// same.
void TRANSFORM::save_common(ENTITY_LIST &list) const {
    write_id_level("transform", TRANSFORM_LEVEL);
    ENTITY::save_common(list);
    write_transf(transform_);
}

void TRANSFORM::restore_common() {
    ENTITY::restore_common();
    transform_ = read_transf();
}

void TRANSFORM::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

// Unlike the copy constructor and assignment, this leaves body_ out, so the copy does not name the
// original's body.
void TRANSFORM::copy_common(ENTITY_LIST &list, TRANSFORM const *from) {
    ENTITY::copy_common(list, from);
    transform_ = from->transform_;
}

// body_ is not listed, so a scan starting at a transform does not reach the body through it.
void TRANSFORM::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

// Numbered also without a stream, as the pointer printers number, so that a sizing pass
// reaches the transform.
void debug_transform(TRANSFORM *t, FILE *fp) {
    debug_add(t);
    if (fp == nullptr)
        return;
    debug_title("Transform", fp);
    if (t == nullptr) {
        obri_fprintf(fp, "NULL\n");
        return;
    }
    t->transform().debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}

void TRANSFORM::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Transform", fp);
    transform_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
