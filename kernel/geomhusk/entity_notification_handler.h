#pragma once
// entity_notification_handler: the base of the objects through which the application and the
// interaction library hear of entities created, deleted and changed, and of the steps of a
// roll of the history. It keeps the list of the entities a roll touches.

#include "kernel/kernutil/list/entity_list.h"

class ENTITY;

class entity_notification_handler {
protected:
    // The entities touched by the current roll.
    ENTITY_LIST roll_entities_;

public:
    entity_notification_handler() = default;
    // Owns its list: copies are not offered.
    entity_notification_handler(entity_notification_handler const &) = delete;
    entity_notification_handler &operator=(entity_notification_handler const &) = delete;
    virtual ~entity_notification_handler();

    virtual void create_entity(ENTITY *e) = 0;
    virtual void delete_entity(ENTITY *e) = 0;
    virtual void update_entity(ENTITY *e) = 0;

    // The roll undoes the entity's creation: it leaves the list.
    virtual void roll_create(ENTITY *e);
    // The roll brings the entity back, or changes it: it joins the list.
    virtual void roll_delete(ENTITY *e);
    virtual void roll_update(ENTITY *e);
    virtual void remove_roll_entity(ENTITY *e);
    virtual void before_roll();
    virtual void after_roll() = 0;
};
