#pragma once
// ATTRIB: the base of every attribute, an entity attached to an owner to carry data the owner's
// class does not know about. The attributes of one owner form a doubly linked list starting at
// the owner's attrib(); every link change is backed up, so the list rolls back with the model.

#include "kernel/kerndata/data/entity.h"

class transf;

ENTITY_DECLARATIONS(ATTRIB, 1)

// "attrib": 30 traces split_attrib, merge_attrib and trans_attrib.
extern module_debug attrib_module_header;

class ATTRIB : public ENTITY {
    ATTRIB *next_ptr_;
    ATTRIB *previous_ptr_;
    ENTITY *entity_ptr_;

    ENTITY_FUNCTIONS(ATTRIB)

public:
    // A new attribute goes first in its owner's list.
    explicit ATTRIB(ENTITY *owner = nullptr);
    ATTRIB(ATTRIB const &other) = default;
    ATTRIB &operator=(ATTRIB const &other) = default;

    ATTRIB *next() const { return next_ptr_; }
    ATTRIB *previous() const { return previous_ptr_; }
    ENTITY *entity() const { return entity_ptr_; }

    // Takes the attribute out of its owner's list.
    ATTRIB *unhook();
    // Moves it to the head of owner's list (unattached for null).
    ATTRIB *move(ENTITY *owner);

    void lose() override;
    ENTITY *owner() const override { return entity_ptr_; }
    bool deletable() const override { return false; }
    // Its owner holds it; one made without an owner is held by nothing.
    bool held_by_others() const override { return entity_ptr_ != nullptr; }

    // Notifications: the owner was split (the new part given), is merged with the entity given
    // (flag 1 when this attribute's owner goes away), or is transformed.
    virtual void split_owner(ENTITY *new_part);
    virtual void merge_owner(ENTITY *other, int deleting_owner);
    virtual void trans_owner(transf const &t);

protected:
    ~ATTRIB() override;
    // Links stored without backup, for readers that rebuild the links.
    void private_set_next(ATTRIB *a) { next_ptr_ = a; }
    void private_set_previous(ATTRIB *a) { previous_ptr_ = a; }
    void private_set_entity(ENTITY *e) { entity_ptr_ = e; }
};

void split_attrib(ENTITY *from, ENTITY *new_part);
void merge_attrib(ENTITY *survivor, ENTITY *merged);
void trans_attrib(ENTITY *entity, transf const &t);

// The first attribute whose types at levels 2, 3, ... match the pattern t2, t3, t4, t5 (a 0
// item matches anything, a negative one ends the pattern); null when none.
ATTRIB *find_attrib(ENTITY const *entity, int t2 = -1, int t3 = -1, int t4 = -1, int t5 = -1);
ATTRIB *find_next_attrib(ATTRIB const *attrib, int t2 = -1, int t3 = -1, int t4 = -1, int t5 = -1);
// By most derived type.
ATTRIB *find_leaf_attrib(ENTITY const *entity, int type);
ATTRIB *find_next_leaf_attrib(ATTRIB const *attrib);
