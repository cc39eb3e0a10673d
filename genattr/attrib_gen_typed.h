#pragma once
// The generic attributes that carry one value besides their name and actions: an integer, a
// real, a string, a position, a vector, a plain pointer to an entity (shared by copies, never
// copied) and a reference to an entity that is copied along with the attribute's owner.

#include "genattr/attrib_generic.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

// A class whose value is held by value: V the stored type, P the type it is given as.
#define GENATTR_VALUE_CLASS(X, V, P)                                                              \
    ENTITY_DECLARATIONS(X, 4)                                                                     \
    class X : public ATTRIB_GEN_NAME {                                                            \
        V value_;                                                                                 \
        ENTITY_FUNCTIONS(X)                                                                       \
                                                                                                  \
    public:                                                                                       \
        X();                                                                                      \
        X(ENTITY *owner, char const *name, P value, split_action split = SplitKeep,               \
          merge_action merge = MergeKeepKept, trans_action trans = TransIgnore);                  \
        X(X const &other) = default;                                                              \
        X &operator=(X const &other) = default;                                                   \
        V value() const { return value_; }                                                        \
        /* Backs the attribute up, then stores the value. */                                      \
        void set_value(P value);                                                                  \
        ATTRIB_GEN_NAME *duplicate(ENTITY *new_owner) const override;                             \
        void do_transform(transf const &t) override;                                              \
                                                                                                  \
    protected:                                                                                    \
        ~X() override = default;                                                                  \
    };

GENATTR_VALUE_CLASS(ATTRIB_GEN_INTEGER, int, int)
GENATTR_VALUE_CLASS(ATTRIB_GEN_REAL, double, double)
// The transform moves the position: matrix, scaling and translation.
GENATTR_VALUE_CLASS(ATTRIB_GEN_POSITION, position, position const &)
// The transform turns and scales the vector, without translation.
GENATTR_VALUE_CLASS(ATTRIB_GEN_VECTOR, vector, vector const &)

#undef GENATTR_VALUE_CLASS

ENTITY_DECLARATIONS(ATTRIB_GEN_STRING, 4)

// The string is the attribute's own copy (null allowed); it is saved as the empty string.
class ATTRIB_GEN_STRING : public ATTRIB_GEN_NAME {
    char *value_;

    ENTITY_FUNCTIONS(ATTRIB_GEN_STRING)

public:
    ATTRIB_GEN_STRING();
    ATTRIB_GEN_STRING(ENTITY *owner, char const *name, char const *value, split_action split = SplitKeep,
                      merge_action merge = MergeKeepKept, trans_action trans = TransIgnore);
    ATTRIB_GEN_STRING(ATTRIB_GEN_STRING const &other);
    ATTRIB_GEN_STRING &operator=(ATTRIB_GEN_STRING const &other);

    char const *value() const { return value_; }
    void set_value(char const *value);
    ATTRIB_GEN_NAME *duplicate(ENTITY *new_owner) const override;

protected:
    ~ATTRIB_GEN_STRING() override;
};

ENTITY_DECLARATIONS(ATTRIB_GEN_POINTER, 4)

// A plain pointer: the target is saved with the model and restored, but a copy of the owner
// shares it (the target is neither collected nor copied), and losing the attribute leaves it.
class ATTRIB_GEN_POINTER : public ATTRIB_GEN_NAME {
    ENTITY *value_;
    // Set by a restore, whose value is a record index until the pointers are fixed; a copy
    // holds the address itself.
    bool index_held_;

    ENTITY_FUNCTIONS(ATTRIB_GEN_POINTER)

public:
    ATTRIB_GEN_POINTER();
    ATTRIB_GEN_POINTER(ENTITY *owner, char const *name, ENTITY *value, split_action split = SplitKeep,
                       merge_action merge = MergeKeepKept, trans_action trans = TransIgnore);
    ATTRIB_GEN_POINTER(ATTRIB_GEN_POINTER const &other) = default;
    ATTRIB_GEN_POINTER &operator=(ATTRIB_GEN_POINTER const &other) = default;

    ENTITY *value() const { return value_; }
    void set_value(ENTITY *value);
    ATTRIB_GEN_NAME *duplicate(ENTITY *new_owner) const override;
    // A restore reaches the target through the attribute.
    void restore_scan(ENTITY_LIST &list) const override;

protected:
    ~ATTRIB_GEN_POINTER() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_GEN_ENTITY, 4)

// A reference that travels with the owner: saved and copied with it; a split copy gets a copy
// of the entity, and an applied transform transforms the entity.
class ATTRIB_GEN_ENTITY : public ATTRIB_GEN_NAME {
    ENTITY *value_;

    ENTITY_FUNCTIONS(ATTRIB_GEN_ENTITY)

public:
    ATTRIB_GEN_ENTITY();
    ATTRIB_GEN_ENTITY(ENTITY *owner, char const *name, ENTITY *value, split_action split = SplitKeep,
                      merge_action merge = MergeKeepKept, trans_action trans = TransIgnore);
    ATTRIB_GEN_ENTITY(ATTRIB_GEN_ENTITY const &other) = default;
    ATTRIB_GEN_ENTITY &operator=(ATTRIB_GEN_ENTITY const &other) = default;

    ENTITY *value() const { return value_; }
    void set_value(ENTITY *value);
    ATTRIB_GEN_NAME *duplicate(ENTITY *new_owner) const override;
    void do_transform(transf const &t) override;

protected:
    ~ATTRIB_GEN_ENTITY() override = default;
};
