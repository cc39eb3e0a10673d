#pragma once
// Named attributes: the simple tags of an application, a name and in six kinds one value.
// They have no actions: split and merge leave them on their owner, and only the position and
// vector kinds follow a transform of it. Free functions add, find and remove them, each add
// and remove one undoable step.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

ENTITY_DECLARATIONS(NAMED_ATTRIB, 3)

class NAMED_ATTRIB : public ATTRIB_KW {
    char *name_;

    ENTITY_FUNCTIONS(NAMED_ATTRIB)

public:
    // No owner, no name.
    NAMED_ATTRIB();
    // The name is copied.
    NAMED_ATTRIB(ENTITY *owner, char const *name);
    NAMED_ATTRIB(NAMED_ATTRIB const &other);
    NAMED_ATTRIB &operator=(NAMED_ATTRIB const &other);

    char const *get_name() const { return name_; }
    // A null query matches every named attribute; otherwise the names are equal byte for byte.
    int is_named(char const *name) const;

protected:
    ~NAMED_ATTRIB() override;
    // For new attributes and copies only: records nothing.
    void set_name(char const *name);
};

// The kinds whose value is held by value: V the stored type, P the type it is given as.
#define NAMED_VALUE_CLASS(X, V, P)                                                                \
    ENTITY_DECLARATIONS(X, 4)                                                                     \
    class X : public NAMED_ATTRIB {                                                               \
        V value_;                                                                                 \
        ENTITY_FUNCTIONS(X)                                                                       \
                                                                                                  \
    public:                                                                                       \
        X();                                                                                      \
        X(ENTITY *owner, char const *name, P value);                                              \
        X(X const &other) = default;                                                              \
        X &operator=(X const &other) = default;                                                   \
        V get_value() const { return value_; }                                                    \
        /* Only the position and vector kinds follow the owner's transform. */                    \
        void trans_owner(transf const &t) override;                                               \
                                                                                                  \
    protected:                                                                                    \
        ~X() override = default;                                                                  \
        void set_value(P value) { value_ = value; }                                               \
    };

NAMED_VALUE_CLASS(NAMED_INT_ATTRIB, int, int)
// Any non-zero value is true.
NAMED_VALUE_CLASS(NAMED_LOGICAL_ATTRIB, int, int)
NAMED_VALUE_CLASS(NAMED_REAL_ATTRIB, double, double)
NAMED_VALUE_CLASS(NAMED_POS_ATTRIB, position, position const &)
NAMED_VALUE_CLASS(NAMED_VEC_ATTRIB, vector, vector const &)
#undef NAMED_VALUE_CLASS

ENTITY_DECLARATIONS(NAMED_STRING_ATTRIB, 4)

class NAMED_STRING_ATTRIB : public NAMED_ATTRIB {
    char *value_;

    ENTITY_FUNCTIONS(NAMED_STRING_ATTRIB)

public:
    NAMED_STRING_ATTRIB();
    NAMED_STRING_ATTRIB(ENTITY *owner, char const *name, char const *value);
    NAMED_STRING_ATTRIB(NAMED_STRING_ATTRIB const &other);
    NAMED_STRING_ATTRIB &operator=(NAMED_STRING_ATTRIB const &other);

    char const *get_value() const { return value_; }

protected:
    ~NAMED_STRING_ATTRIB() override;
    void set_value(char const *value);
};

// Adding: a new attribute on the entity (unattached for a null entity); attributes of the same
// name stay, the newest is found first.
outcome add_named_attribute(ENTITY *e, char const *name);
outcome add_named_attribute(ENTITY *e, char const *name, int value);
outcome add_named_logical_attribute(ENTITY *e, char const *name, int value);
outcome add_named_attribute(ENTITY *e, char const *name, double value);
outcome add_named_attribute(ENTITY *e, char const *name, char const *value);
outcome add_named_attribute(ENTITY *e, char const *name, position const &value);
outcome add_named_attribute(ENTITY *e, char const *name, vector const &value);

// Finding, newest first: from an entity, or after a named attribute on its owner's chain. The
// typed searches also want the exact kind and a matching value (a real within resmch, a
// position or vector within resabs, logicals both zero or both not).
NAMED_ATTRIB *find_named_attribute(ENTITY const *start, char const *name);
NAMED_ATTRIB *find_named_attribute(ENTITY *start, char const *name, int value);
NAMED_ATTRIB *find_named_logical_attribute(ENTITY *start, char const *name, int value);
NAMED_ATTRIB *find_named_attribute(ENTITY *start, char const *name, double value);
NAMED_ATTRIB *find_named_attribute(ENTITY *start, char const *name, char const *value);
NAMED_ATTRIB *find_named_attribute(ENTITY *start, char const *name, position const &value);
NAMED_ATTRIB *find_named_attribute(ENTITY *start, char const *name, vector const &value);

// Removing every match (by name alone: of every kind; a null name: every named attribute).
outcome remove_named_attribute(ENTITY *e, char const *name);
outcome remove_named_attribute(ENTITY *e, char const *name, int value);
outcome remove_named_logical_attribute(ENTITY *e, char const *name, int value);
outcome remove_named_attribute(ENTITY *e, char const *name, double value);
outcome remove_named_attribute(ENTITY *e, char const *name, char const *value);
outcome remove_named_attribute(ENTITY *e, char const *name, position const &value);
outcome remove_named_attribute(ENTITY *e, char const *name, vector const &value);
