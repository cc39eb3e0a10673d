#pragma once
// The registry of saved subtype names and their restore functions (filled at load by static
// objects of the subtype classes, newest first), and the reading of one subtype object.

#include "kernel/kernutil/errorsys/errorsys.h"

class subtype_object;

class restore_subtype_def {
    restore_subtype_def *next_;
    char const *name_;  // not copied
    subtype_object *(*restore_)();

public:
    // Registers at the front of the list; the restore function makes the object and reads its
    // data from the active stream.
    restore_subtype_def(char const *name, subtype_object *(*restore)());
    ~restore_subtype_def();
    restore_subtype_def(restore_subtype_def const &) = delete;
    restore_subtype_def &operator=(restore_subtype_def const &) = delete;

    subtype_object *restore() const;
    char const *name() const { return name_; }
    restore_subtype_def *next() const { return next_; }
};

// The first registration whose name equals name exactly, or null.
restore_subtype_def *search_subtype_table(char const *name);

// Reads one subtype object: with a given name (files below version 103) nothing is read and no
// brackets are expected; otherwise an opening bracket unless bracket_read says it was read,
// then the name: "null", "ref" and an index, or a registered name (tried again with the suffix
// appended). A name nobody registered becomes an UnknownSubtype where the stream keeps unknown
// data and a bracket was read. With "test_share" on, an equal object read before is taken
// instead of the new one.
subtype_object *dispatch_restore_subtype(char const *suffix, char const *given_name, int bracket_read);

// How many subtype objects are being read at this moment, one inside another (0 outside any):
// inside a kind's restore function, the depth of the object it reads.
int restore_subtype_depth();

// The body of a kind's restore function: make() gives a default object of the kind, it reads its
// data and then() completes it (both lambdas of the restore function, which may reach what the
// kind keeps private); on an error it is freed and the error raised again, so a failed restore
// leaves nothing behind.
template <class Make, class Then>
subtype_object *restore_subtype_kind(Make make, Then then) {
    decltype(make()) volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = make();
        made->restore_data();
        then(made);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

template <class Make>
subtype_object *restore_subtype_kind(Make make) {
    return restore_subtype_kind(make, [](auto *) {});
}
