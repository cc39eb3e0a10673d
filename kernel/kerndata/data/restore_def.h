#pragma once
// The registry of saved entity types: one registration per class, made at load, in the
// subclass list of its parent. Type numbers are handed out in registration order.

class ENTITY;

typedef ENTITY *(*entity_restore_function)();

class restore_def {
    restore_def *next_;
    restore_def **head_;
    char const *name_;
    entity_restore_function restore_;
    restore_def *const *subclasses_;
    int type_;

public:
    // Registers in head (the parent's subclass list) and writes the new type number to type.
    restore_def(restore_def *&head, char const *name, int &type, entity_restore_function restore,
                restore_def *const *subclasses);
    // A direct subclass of ENTITY.
    restore_def(char const *name, int &type, entity_restore_function restore,
                restore_def *const *subclasses);
    ~restore_def();
    restore_def(restore_def const &) = delete;
    restore_def &operator=(restore_def const &) = delete;

    restore_def *next() const { return next_; }
    char const *name() const { return name_; }
    int type() const { return type_; }
    entity_restore_function restore_function() const { return restore_; }
    restore_def *get_sub_classes() const;
};

// The direct subclasses of ENTITY.
extern restore_def *ENTITY_subclasses;

// Resolves a saved type name ("face-entity"-style chains, most derived first); cuts the
// resolved parts off name, leaving the unresolved leading parts ("" when all resolved).
// Null when even the last part is unknown (name left whole).
restore_def const *find_restore_def(char *name);
// The type number of what find_restore_def finds; -1 when nothing.
int find_entity_code(char *name);

// The last type number handed out.
int last_entity_type_code();

// A record made by its registered reader; one failing half-way (an error, or an interrupt
// pending as the reader ends) leaves nothing behind.
ENTITY *read_whole_record(restore_def const *r);
