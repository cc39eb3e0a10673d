#pragma once
// Input events: mouse messages of the views' windows become one serialised stream for a stack of
// input event handlers, newest first; each handler passes an event on (non-zero) or keeps it
// (0). Calls that arrive while an event is being dispatched only queue theirs, collapsing
// consecutive events of one type. get_pick_event waits for one button press.

#include <stdint.h>

#include "kernel/kernutil/callback/callback.h"
#include "outside/win32/win32_types.h"
#include "viewkit/input/input_position.h"
#include "viewkit/pick/pick_event.h"

class ENTITY;

enum mouse_event_type : int {
    MOUSE_MOVE = 0,
    MOUSE_PRESS = 1,
    MOUSE_RELEASE = 2,
    MOUSE_DOUBLE_CLICK = 3,
    MOUSE_DRAG = 4,
    MOUSE_DRAG_END = 5
};

class input_event_handler : public toolkit_callback {
    uint32_t tag_;

public:
    input_event_handler() : tag_(0) {}
    explicit input_event_handler(unsigned long tag) : tag_((uint32_t)tag) {}
    ~input_event_handler() override;
    virtual int process_event(mouse_event_type, pick_event const &) { return 0; }
    virtual void activate() {}
    virtual int process_position_event(input_position const &) { return 0; }
    virtual int process_entity_event(ENTITY *) { return 0; }
    virtual int process_reset_event() { return 0; }
    virtual int process_backup_event() { return process_reset_event(); }
    virtual int process_done_event() { return 0; }
    virtual int process_entity_deletion(ENTITY *) { return 1; }
    virtual int process_message(HWND, unsigned int, unsigned int, long) { return 1; }

    void set_tag(unsigned long tag) { tag_ = (uint32_t)tag; }
    unsigned long get_tag() const { return tag_; }
    input_event_handler *next_handler() const { return static_cast<input_event_handler *>(next()); }
};

// Owns its handlers.
class input_event_handler_list : public toolkit_callback_list {
public:
    ~input_event_handler_list() override;
    virtual int process_message(HWND window, unsigned int message, unsigned int wparam, long lparam);

    void add(input_event_handler *h) { toolkit_callback_list::add(h); }
    void append(input_event_handler *h) { toolkit_callback_list::append(h); }
    input_event_handler *first_handler() const { return static_cast<input_event_handler *>(first()); }

    int process_event(mouse_event_type type, pick_event const &event);
    int process_position_event(input_position const &position);
    int process_entity_event(ENTITY *entity);
    int process_reset_event();
    int process_backup_event();
    int process_done_event();
    // Every handler hears of it; the last answer.
    int process_entity_deletion(ENTITY *entity);
};

typedef void (*mouse_hook_function)(mouse_event_type, pick_event);

// Calls its function with every mouse event and keeps the event.
class mouse_hook_handler : public input_event_handler {
    mouse_hook_function function_;

public:
    explicit mouse_hook_handler(mouse_hook_function f) : function_(f) {}
    int process_event(mouse_event_type type, pick_event const &event) override;
};

// Null: the default list.
void set_active_event_handler_list(input_event_handler_list *list);
input_event_handler_list *get_active_event_handler_list();
void push_input_event_handler(input_event_handler *handler);
void pop_input_event_handler();
void remove_input_event_handler(input_event_handler *handler);
void clear_input_event_handlers();
input_event_handler *get_first_input_event_handler();

int SendPositionEvent(input_position const &position);
int SendEntityEvent(ENTITY *entity);
int SendResetEvent();
int SendBackupEvent();
int SendDoneEvent();
int SendMessageEvent(HWND window, unsigned int message, unsigned int wparam, long lparam);

// Pushes a hook handler for a non-null function; answers null always.
mouse_hook_function set_mouse_hook(mouse_hook_function f);

void processMouseEvent(mouse_event_type type, pick_event &event);
// 1 when nothing waits behind the event being dispatched.
int mouse_queue_empty();
pick_event get_pick_event();
