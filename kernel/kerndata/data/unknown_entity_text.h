#pragma once
// What an entity keeps of a record whose type was not recognised on restore: the unrecognised
// part of the type name and the rest of the record as tagged data, written back unchanged on
// the next save. Shared by use count between an entity and its backup copies.

#include <stdio.h>

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/fileio/tagged_data.h"

class ENTITY_LIST;

class unknown_entity_text {
    int use_count_;
    char *id_;
    TaggedDataList *data_;

public:
    // id is copied (null or "" keeps none); the data list starts empty.
    explicit unknown_entity_text(char const *id);
    ~unknown_entity_text();
    unknown_entity_text(unknown_entity_text const &) = delete;
    unknown_entity_text &operator=(unknown_entity_text const &) = delete;

    // Callers hold the text by unknown_text_pointer, which never calls these on null.
    unknown_entity_text *add();
    // Deletes the text at the last use; answers null then, else the text.
    unknown_entity_text *remove();

    int use_count() const { return use_count_; }
    char const *id() const { return id_; }
    TaggedDataList *data() const { return data_; }

    void save_id(int top) const;
    void save_text(ENTITY_LIST *list) const;
    void copy_scan(ENTITY_LIST &list) const;
    // A new text whose entity references are indices in list.
    unknown_entity_text *copy_data(ENTITY_LIST &list) const;
    void fix_pointers(ENTITY **array);
    void debug_ent(FILE *fp) const;
};

// The shared text an entity holds; assignment moves the use.
class unknown_text_pointer {
    unknown_entity_text *text_;

public:
    constexpr unknown_text_pointer() : text_(nullptr) {}
    unknown_text_pointer(unknown_text_pointer const &other);
    // In line: nearly every entity freed holds no text.
    ~unknown_text_pointer() {
        if (text_)
            text_->remove();
    }
    unknown_text_pointer &operator=(unknown_text_pointer const &other);
    unknown_text_pointer &operator=(unknown_entity_text *text);

    bool operator==(unknown_entity_text const *t) const { return text_ == t; }
    bool operator!=(unknown_entity_text const *t) const { return text_ != t; }
    unknown_entity_text *operator->() const { return text_; }
    operator unknown_entity_text *() const { return text_; }
};

// The kept text of the record being read (after its recognised fields), or null when the
// active file does not accept unknown types or nothing was left.
unknown_entity_text *restore_unknown_entity_text(char const *id);
