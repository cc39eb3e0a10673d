#pragma once
// comment_attr_c: an attribute an application hangs on any entity to keep a number and a text
// with it. Saved, restored and copied with its owner; splits and merges of the owner leave it
// where it is. The library registers the class; nothing in the system makes one.

#include "kernel/geomhusk/attrib_zk.h"

ENTITY_DECLARATIONS(comment_attr_c, 3)

// Ties the attribute's object into the library; does nothing.
void comment_attr_c_anchor();

class comment_attr_c : public ATTRIB_ZK {
    int number_ = 0;
    // Owned: every attribute (the roll-back copy too) holds a buffer of its own.
    char *text_ = nullptr;

    ENTITY_FUNCTIONS(comment_attr_c)

public:
    comment_attr_c() = default;
    // The text is copied (null keeps no text).
    comment_attr_c(ENTITY *owner, char const *text, int number);
    comment_attr_c(comment_attr_c const &other);
    comment_attr_c &operator=(comment_attr_c const &other);

    int number() const { return number_; }
    char const *text() const { return text_; }

    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    ~comment_attr_c() override;
};
