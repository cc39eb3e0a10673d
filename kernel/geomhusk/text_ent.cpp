/*
 * Holds a text, its font name, its size and its location as an entity that can be saved, restored,
 * copied and transformed. The public setters and the transform call backup before they touch a
 * field, while assignment and copy_common write through the internal setters. Saving and restoring
 * must handle the fields in the same order: location, string, font name, size.
 */
#include "kernel/geomhusk/text_ent.h"

#include <limits.h>
#include <string.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/heap/text_copy.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF_LISTS(TEXT_ENT, ENTITY, "text_ent", "text_ent", "text_ent")

void TEXT_ENT_anchor() {}

TEXT_ENT::TEXT_ENT() : location_(0, 0, 0), string_(nullptr), font_name_(nullptr), font_size_(-1) {}

TEXT_ENT::TEXT_ENT(position const &location, char const *string, char const *font_name, int font_size)
    : location_(location), string_(nullptr), font_name_(nullptr), font_size_(font_size) {
    string_ = copy_text(string);
    font_name_ = copy_text(font_name);
}

// The texts are duplicated, not the pointers, because each destructor deletes its own two.
TEXT_ENT::TEXT_ENT(TEXT_ENT const &other)
    : ENTITY(other), location_(other.location_), string_(nullptr), font_name_(nullptr),
      font_size_(other.font_size_) {
    string_ = copy_text(other.string_);
    font_name_ = copy_text(other.font_name_);
}

TEXT_ENT &TEXT_ENT::operator=(TEXT_ENT const &other) {
    if (this == &other)
        return *this;
    ENTITY::operator=(other);
    location_ = other.location_;
    font_size_ = other.font_size_;
    internal_set_string(other.string_);
    internal_set_font_name(other.font_name_);
    return *this;
}

TEXT_ENT::~TEXT_ENT() {
    check_destroy();
    delete[] string_;
    delete[] font_name_;
}

void TEXT_ENT::lose() { ENTITY::lose(); }

void TEXT_ENT::set_location(position const &p) {
    backup();
    location_ = p;
}

void TEXT_ENT::set_font_size(int size) {
    backup();
    font_size_ = size;
}

void TEXT_ENT::set_string(char const *text) {
    backup();
    internal_set_string(text);
}

void TEXT_ENT::set_font_name(char const *text) {
    backup();
    internal_set_font_name(text);
}

void TEXT_ENT::internal_set_string(char const *text) { replace_text(string_, text); }

void TEXT_ENT::internal_set_font_name(char const *text) { replace_text(font_name_, text); }

void TEXT_ENT::operator*=(transf const &t) {
    backup();
    location_ *= t;
    // Truncated toward zero, at least 1; a size beyond an int's range stops at its largest.
    double const scaled = t.scaling() * font_size_;
    // The range is tested before the cast, since converting a double beyond int's range is
    // undefined. Size 10 scaled by 0.25 gives 2.5 and is stored as 2; scaled by 0.05 it gives 0.5
    // and is stored as 1.
    font_size_ = scaled >= (double)INT_MAX ? INT_MAX : scaled < 1.0 ? 1 : (int)scaled;
}

int TEXT_ENT::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // The done list keeps an entity that is reached twice from being moved twice. It is entered
    // before the attributes are transformed, so a path leading back here finds it already done.
    if (done.lookup(this) < 0) {
        done.add(this);
        trans_attrib(this, t);
        *this *= t;
    }
    return 1;
}

void TEXT_ENT::save_common(ENTITY_LIST &list) const {
    write_id_level("text_ent", TEXT_ENT_LEVEL);
    ENTITY::save_common(list);
    write_position(location_);
    // A null text is replaced before the call, so write_string is not handed a null pointer.
    write_string(string_ ? string_ : "");
    write_string(font_name_ ? font_name_ : "");
    write_int(font_size_);
}

void TEXT_ENT::restore_common() {
    ENTITY::restore_common();
    location_ = read_position();
    int length = 0;
    // The entity takes over the buffer that read_string returns and later frees it with delete[].
    // The old text is freed only once the new one has been read.
    char *text = read_string(length);
    delete[] string_;
    string_ = text;
    text = read_string(length);
    delete[] font_name_;
    font_name_ = text;
    font_size_ = read_int();
}

void TEXT_ENT::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

void TEXT_ENT::copy_common(ENTITY_LIST &list, TEXT_ENT const *from) {
    ENTITY::copy_common(list, from);
    location_ = from->location_;
    internal_set_string(from->string_);
    internal_set_font_name(from->font_name_);
    font_size_ = from->font_size_;
}

void TEXT_ENT::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void TEXT_ENT::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    // The base call above is made even for a null fp; only the fields of this class are skipped.
    if (fp == nullptr)
        return;
    debug_field("location", location_, fp);
    debug_string("string", string_ ? string_ : "<nil>", fp);
    debug_string("font name", font_name_ ? font_name_ : "<nil>", fp);
    debug_int("font size", font_size_, fp);
}
