/*
 * Keeps a number and a private copy of a text on an entity through copying, assignment, saving and
 * restoring. Each route that takes over a text goes through copy_text or reads a new buffer, so
 * two attributes never share one and each can delete[] its own. save_common and restore_common
 * must stay in step: base class first, then the number, then the text in the form that the file's
 * version calls for.
 */
#include "operator/comment_attr.h"

#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"

ENTITY_DEF(comment_attr_c, ATTRIB_ZK, "comment")

void comment_attr_c_anchor() {}

namespace {
char *copy_text(char const *text) {
    if (text == nullptr)
        return nullptr;
    size_t const n = strlen(text);
    char *copy = new char[n + 1];
    memcpy(copy, text, n + 1);
    return copy;
}
}  // namespace

comment_attr_c::comment_attr_c(ENTITY *owner, char const *text, int number)
    : ATTRIB_ZK(owner), number_(number), text_(copy_text(text)) {}

comment_attr_c::comment_attr_c(comment_attr_c const &other)
    : ATTRIB_ZK(other), number_(other.number_), text_(copy_text(other.text_)) {}

comment_attr_c &comment_attr_c::operator=(comment_attr_c const &other) {
    if (this == &other)
        return *this;
    ATTRIB_ZK::operator=(other);
    // Copied before the old buffer is deleted, so a failed allocation leaves text_ pointing at a
    // live buffer.
    char *text = copy_text(other.text_);
    delete[] text_;
    text_ = text;
    number_ = other.number_;
    return *this;
}

comment_attr_c::~comment_attr_c() {
    check_destroy();
    delete[] text_;
    text_ = nullptr;
}

void comment_attr_c::split_owner(ENTITY *) {}

void comment_attr_c::merge_owner(ENTITY *, int) {}

void comment_attr_c::save_common(ENTITY_LIST &list) const {
    write_id_level("comment", comment_attr_c_LEVEL);
    ATTRIB_ZK::save_common(list);
    write_int(number_);
    // Null is written as an empty text; the file does not keep the difference.
    char const *text = text_ ? text_ : "";
    if (save_version_number >= 200) {
        write_string(text);
        return;
    }
    int const n = (int)strlen(text);
    write_int(n);
    // Older form: a count, then one integer per character. The cast makes the number independent
    // of the platform's char: byte 0xE9 goes out as -23, and the cast to char on restoring gives
    // the byte back.
    for (int i = 0; i < n; ++i)
        write_int((signed char)text[i]);
}

void comment_attr_c::restore_common() {
    ATTRIB_ZK::restore_common();
    number_ = read_int();
    delete[] text_;
    // Nulled before reading, so that an error raised by the stream does not leave a deleted
    // pointer for the destructor.
    text_ = nullptr;
    if (restore_version_number >= 200) {
        int length = 0;
        text_ = read_string(length);
        return;
    }
    int const n = read_int();
    if (n < 0) {
        sys_error(RESTORE_NO_INT);
        return;
    }
    // The buffer grows as the characters arrive, so that an overstated length ends in the
    // stream's error rather than in one huge allocation.
    int capacity = 16;
    char *text = new char[capacity + 1];
    text[0] = '\0';
    // Handed to the attribute at once, so the buffer is not lost if a read raises an error.
    text_ = text;
    for (int i = 0; i < n; ++i) {
        if (i == capacity) {
            // Doubles, but never past n: for n = 40 the capacity goes 16, 32, 40. The subtraction
            // avoids overflow in the comparison.
            int const grown = n - capacity < capacity ? n : 2 * capacity;
            char *to = new char[grown + 1];
            // The i characters so far and their terminator.
            memcpy(to, text_, (size_t)i + 1);
            delete[] text_;
            text_ = to;
            capacity = grown;
        }
        text_[i] = (char)read_int();
        text_[i + 1] = '\0';
    }
}

void comment_attr_c::fix_common(ENTITY **array) { ATTRIB_ZK::fix_common(array); }

void comment_attr_c::copy_common(ENTITY_LIST &list, comment_attr_c const *from) {
    ATTRIB_ZK::copy_common(list, from);
    number_ = from->number_;
    delete[] text_;
    text_ = copy_text(from->text_);
}

void comment_attr_c::copy_scan(ENTITY_LIST &list) const { ATTRIB_ZK::copy_scan(list); }

void comment_attr_c::debug_ent(FILE *fp) const {
    ATTRIB_ZK::debug_ent(fp);
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "%ld %s\n", (long)number_, text_ ? text_ : "");
}
