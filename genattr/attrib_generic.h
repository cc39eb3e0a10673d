#pragma once
// The generic attributes: ATTRIB_GENERIC, the organisation base of the family, and
// ATTRIB_GEN_NAME, a generic attribute with a name and three actions that say what becomes of
// it when its owner is split, merged or transformed. A "custom" action calls the method the
// application registered for the attribute's name.

#include <stdint.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/heap/enum_table.h"

class transf;

enum split_action : int32_t { SplitLose = 0, SplitKeep = 1, SplitCopy = 2, SplitCustom = 3 };
enum merge_action : int32_t {
    MergeLose = 0,
    MergeKeepKept = 1,
    MergeKeepLost = 2,
    MergeKeepOne = 3,
    MergeKeepAll = 4,
    MergeCustom = 5
};
enum trans_action : int32_t { TransLose = 0, TransIgnore = 1, TransApply = 2, TransCustom = 3 };

ENTITY_DECLARATIONS(ATTRIB_GENERIC, 2)

class ATTRIB_GENERIC : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_GENERIC)

public:
    explicit ATTRIB_GENERIC(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_GENERIC(ATTRIB_GENERIC const &other) = default;
    ATTRIB_GENERIC &operator=(ATTRIB_GENERIC const &other) = default;

protected:
    ~ATTRIB_GENERIC() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_GEN_NAME, 3)

class ATTRIB_GEN_NAME : public ATTRIB_GENERIC {
    split_action split_;
    merge_action merge_;
    trans_action trans_;
    char *name_;

    ENTITY_FUNCTIONS(ATTRIB_GEN_NAME)

public:
    // Split "keep", merge "keep_kept", trans "ignore", no name, no owner.
    ATTRIB_GEN_NAME();
    // The name is copied; actions outside their tables are kept as given.
    ATTRIB_GEN_NAME(ENTITY *owner, char const *name, split_action split = SplitKeep, merge_action merge = MergeKeepKept,
                    trans_action trans = TransIgnore);
    ATTRIB_GEN_NAME(ATTRIB_GEN_NAME const &other);
    ATTRIB_GEN_NAME &operator=(ATTRIB_GEN_NAME const &other);

    char const *name() const { return name_; }
    // Backs the attribute up, then keeps a copy of the name (null allowed).
    void set_name(char const *name);

    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;
    void trans_owner(transf const &t) override;

    // A new attribute of the same class on the new owner, with the same name, value and
    // actions.
    virtual ATTRIB_GEN_NAME *duplicate(ENTITY *new_owner) const;
    // Applies the transform to the value: nothing here.
    virtual void do_transform(transf const &t);

protected:
    ~ATTRIB_GEN_NAME() override;
    // The actions travel with copies and duplicates; the application sets them only when it
    // makes the attribute.
    split_action split_act() const { return split_; }
    merge_action merge_act() const { return merge_; }
    trans_action trans_act() const { return trans_; }
};

// The first generic named attribute of the owner whose name matches (both null, or equal byte
// for byte), newest first; null for a null owner.
ATTRIB_GEN_NAME *find_named_attrib(ENTITY const *owner, char const *name);
// The next one after the given attribute on its owner with the same name; null for null.
ATTRIB_GEN_NAME *find_next_named_attrib(ATTRIB_GEN_NAME const *attrib);

// The name tables of the three actions, each ended by a null name with the value -9999.
void get_attrib_enum_tables(enum_table const *&split_table, enum_table const *&merge_table,
                            enum_table const *&trans_table);

// The methods of a "custom" action, registered by attribute name.
typedef void (*split_method_fn)(ATTRIB_GEN_NAME *attrib, ENTITY *new_part);
typedef void (*merge_method_fn)(ATTRIB_GEN_NAME *attrib, ENTITY *other, int deleting_owner);
typedef void (*trans_method_fn)(ATTRIB_GEN_NAME *attrib, transf const &t);

// Each stores the method for the name (null clears it) and returns the one it replaces. A null
// name cannot be matched: it is refused (nothing stored, null returned).
split_method_fn set_split_method(char const *name, split_method_fn method);
merge_method_fn set_merge_method(char const *name, merge_method_fn method);
trans_method_fn set_trans_method(char const *name, trans_method_fn method);
