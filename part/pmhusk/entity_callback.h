#pragma once
// Entity events and their callbacks: each part has a list, and one global list hears every part.

#include "kernel/kernutil/callback/callback.h"

class ENTITY;
class PART;

enum entity_event_type : int {
    pm_add = 0,
    pm_delete = 1,
    pm_roll_creation = 2,
    pm_roll_deletion = 3,
    pm_roll_update = 4,
    pm_part_delete = 5,
    pm_update = 6
};

class entity_callback : public toolkit_callback {
public:
    ~entity_callback() override;
    // By default prints the event's line with the entity's address; nothing for pm_roll_update.
    virtual void execute(entity_event_type event, ENTITY *entity);
};

// Owns its callbacks.
class entity_callback_list : public toolkit_callback_list {
    int part_delete_flag_ = 0;

public:
    constexpr entity_callback_list() {}
    ~entity_callback_list() override;
    void add(entity_callback *cb) { toolkit_callback_list::add(cb); }
    void append(entity_callback *cb) { toolkit_callback_list::append(cb); }
    // Every callback from the head hears the event, or pm_part_delete while the flag is set.
    void execute(entity_event_type event, ENTITY *entity);
    void set_part_delete_flag(int flag) { part_delete_flag_ = flag; }
    int part_delete_flag() const { return part_delete_flag_; }
};

// Calls a plain function with the entity and the event.
class entity_function_callback : public entity_callback {
    void (*fn_)(ENTITY *, entity_event_type);

public:
    explicit entity_function_callback(void (*fn)(ENTITY *, entity_event_type)) : fn_(fn) {}
    ~entity_function_callback() override;
    void execute(entity_event_type event, ENTITY *entity) override;
};

// The global list, made at load.
entity_callback_list &get_entity_callback_list();
// Adds a function callback at the head of the global list, which owns it.
void register_Entity_Callback(void (*fn)(ENTITY *, entity_event_type));
// The global list first, then the part's own (when a part is given).
void send_entity_event(entity_event_type event, ENTITY *entity, PART *part);
