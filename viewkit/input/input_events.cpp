/*
 * Delivers mouse events one at a time to a stack of handlers. processMouseEvent queues an event
 * and, unless a dispatch is already running, drains the queue through dispatch_entry, which offers
 * the event to the active handler list or hands a press to a waiting get_pick_event. The Send
 * functions bypass the queue and go straight to the active list. Queue, pick flags and active list
 * are file-level state shared by these functions.
 */
#include "viewkit/input/input_events.h"

#include "kernel/kernutil/interrupt/interrupt.h"
#include "viewkit/rubberband/rubberband.h"
#include "viewkit/view/viewport_manager.h"

input_event_handler::~input_event_handler() = default;

input_event_handler_list::~input_event_handler_list() = default;

namespace {

// The next handler is fetched before the call, so that a handler may remove itself.
template <class Call>
int dispatch(input_event_handler_list const &list, Call call) {
    // Starts at 1, so an empty list answers as if the event had been passed on. The first 0 ends
    // the walk: with handlers that would answer 1, 0 and 1, the third is not called and the result
    // is 0.
    int result = 1;
    input_event_handler *h = list.first_handler();
    while (h != nullptr && result != 0) {
        input_event_handler *next = h->next_handler();
        result = call(h);
        h = next;
    }
    return result;
}

}  // namespace

int input_event_handler_list::process_message(HWND window, unsigned int message, unsigned int wparam, long lparam) {
    return dispatch(*this, [&](input_event_handler *h) { return h->process_message(window, message, wparam, lparam); });
}

int input_event_handler_list::process_event(mouse_event_type type, pick_event const &event) {
    return dispatch(*this, [&](input_event_handler *h) { return h->process_event(type, event); });
}

int input_event_handler_list::process_position_event(input_position const &position) {
    return dispatch(*this, [&](input_event_handler *h) { return h->process_position_event(position); });
}

int input_event_handler_list::process_entity_event(ENTITY *entity) {
    return dispatch(*this, [&](input_event_handler *h) { return h->process_entity_event(entity); });
}

int input_event_handler_list::process_reset_event() {
    return dispatch(*this, [](input_event_handler *h) { return h->process_reset_event(); });
}

int input_event_handler_list::process_backup_event() {
    return dispatch(*this, [](input_event_handler *h) { return h->process_backup_event(); });
}

int input_event_handler_list::process_done_event() {
    return dispatch(*this, [](input_event_handler *h) { return h->process_done_event(); });
}

int input_event_handler_list::process_entity_deletion(ENTITY *entity) {
    // Unlike in dispatch, a 0 does not end the walk: answers of 0 and then 1 give 1, and both
    // handlers are called.
    int result = 1;
    input_event_handler *h = first_handler();
    while (h != nullptr) {
        input_event_handler *next = h->next_handler();
        result = h->process_entity_deletion(entity);
        h = next;
    }
    return result;
}

int mouse_hook_handler::process_event(mouse_event_type type, pick_event const &event) {
    if (function_ == nullptr)
        return 1;
    function_(type, event);
    return 0;
}

namespace {

input_event_handler_list &default_list() {
    static input_event_handler_list list;
    return list;
}

input_event_handler_list *active_list = nullptr;

struct queued_event {
    mouse_event_type type;
    pick_event event;
    queued_event *next;
};

queued_event *queue_head = nullptr;
queued_event *queue_tail = nullptr;
int pick_waiting = 0;
int pick_done = 0;
// One bit for each button whose press went to get_pick_event, kept until its release arrives, so
// that the handlers do not get a release without its press.
uint32_t taken_buttons = 0;
pick_event picked_event;

// Button 2 gives 4. A number outside 0 to 31 gives 0, which keeps the shift defined and means that
// such a button is never marked as taken.
uint32_t button_bit(int button) { return button >= 0 && button < 32 ? 1u << button : 0u; }

// Frees what is left of the queue and makes it idle on every way out of a dispatch, so that an
// error in a handler does not leave every later event only queued.
struct queue_guard {
    ~queue_guard() {
        while (queue_head != nullptr) {
            queued_event *next = queue_head->next;
            delete queue_head;
            queue_head = next;
        }
        queue_tail = nullptr;
    }
};

void dispatch_entry(queued_event &entry) {
    pick_event &event = entry.event;
    if (event.view() == nullptr)
        return;
    input_event_handler_list &list = *get_active_event_handler_list();
    switch (entry.type) {
    case MOUSE_MOVE:
    case MOUSE_DRAG:
        rb_update_notify(event);
        list.process_event(entry.type, event);
        break;
    case MOUSE_PRESS:
        if (pick_waiting) {
            taken_buttons |= button_bit(event.button());
            picked_event = event;
            pick_done = 1;
        } else {
            // A mark is left over when the release of a taken press never came; clearing it lets
            // the release of this press reach the handlers.
            taken_buttons &= ~button_bit(event.button());
            list.process_event(MOUSE_PRESS, event);
        }
        break;
    case MOUSE_RELEASE: {
        uint32_t const bit = button_bit(event.button());
        // Read before the bit is cleared. If a pick took button 1, taken_buttons holds 2 and this
        // release is swallowed, but a later one is not.
        int const taken = (taken_buttons & bit) != 0;
        taken_buttons &= ~bit;
        if (!taken)
            list.process_event(MOUSE_RELEASE, event);
        break;
    }
    case MOUSE_DOUBLE_CLICK:
        list.process_event(MOUSE_DOUBLE_CLICK, event);
        break;
    case MOUSE_DRAG_END:
        rb_stop_notify();
        list.process_event(MOUSE_DRAG_END, event);
        break;
    default:
        break;
    }
}

}  // namespace

void set_active_event_handler_list(input_event_handler_list *list) { active_list = list; }

input_event_handler_list *get_active_event_handler_list() {
    return active_list != nullptr ? active_list : &default_list();
}

void push_input_event_handler(input_event_handler *handler) {
    if (handler == nullptr)
        return;
    get_active_event_handler_list()->add(handler);
    handler->activate();
}

// The handler uncovered by the removal is activated again: after pushing A and then B, a pop calls
// A's activate for the second time.
void pop_input_event_handler() {
    input_event_handler_list *list = get_active_event_handler_list();
    if (input_event_handler *first = list->first_handler())
        list->remove(first);
    if (input_event_handler *first = list->first_handler())
        first->activate();
}

void remove_input_event_handler(input_event_handler *handler) {
    input_event_handler_list *list = get_active_event_handler_list();
    list->remove(handler);
    // Runs even when the removed handler was not the first, so activate has to tolerate a call on
    // a handler that is already on top.
    if (input_event_handler *first = list->first_handler())
        first->activate();
}

void clear_input_event_handlers() { get_active_event_handler_list()->clear(); }

input_event_handler *get_first_input_event_handler() { return get_active_event_handler_list()->first_handler(); }

int SendPositionEvent(input_position const &position) {
    return get_active_event_handler_list()->process_position_event(position);
}

int SendEntityEvent(ENTITY *entity) { return get_active_event_handler_list()->process_entity_event(entity); }

int SendResetEvent() { return get_active_event_handler_list()->process_reset_event(); }

int SendBackupEvent() { return get_active_event_handler_list()->process_backup_event(); }

int SendDoneEvent() { return get_active_event_handler_list()->process_done_event(); }

int SendMessageEvent(HWND window, unsigned int message, unsigned int wparam, long lparam) {
    return get_active_event_handler_list()->process_message(window, message, wparam, lparam);
}

// Adds to the stack and does not replace an earlier hook; a null function removes nothing.
mouse_hook_function set_mouse_hook(mouse_hook_function f) {
    if (f != nullptr)
        push_input_event_handler(new mouse_hook_handler(f));
    return nullptr;
}

void processMouseEvent(mouse_event_type type, pick_event &event) {
    // Example: while a press is dispatched, a move, another move and a release arrive. The first
    // move is linked behind the press, the second overwrites it and the release is linked last,
    // leaving two entries to dispatch.
    if (queue_tail != nullptr) {
        // A dispatch is running: the event only queues, absorbed into a tail of its type.
        if (queue_tail->type == type) {
            queue_tail->event = event;
        } else {
            queued_event *entry = new queued_event{type, event, nullptr};
            queue_tail->next = entry;
            queue_tail = entry;
        }
        return;
    }
    queue_guard guard;
    queue_head = queue_tail = new queued_event{type, event, nullptr};
    while (queue_head != nullptr) {
        dispatch_entry(*queue_head);
        // The entry is unlinked only after its dispatch, because handlers may have linked new
        // entries behind it meanwhile, and next must be read after that.
        queued_event *done = queue_head;
        queue_head = done->next;
        delete done;
    }
}

// Also 1 when idle, as both pointers are then null.
int mouse_queue_empty() { return queue_head == queue_tail; }

// Calls the pump until dispatch_entry has stored a press, so the pump has to lead to
// processMouseEvent. Without a pump or a view it returns at once with an event whose view is null.
pick_event get_pick_event() {
    process_event_function pump = get_process_event_cb();
    if (pump != nullptr && get_All_Views().count() > 0) {
        pick_waiting = 1;
        pick_done = 0;
        // Cleared on every way out, so that an error in the pump leaves no press taken.
        struct waiting_guard {
            ~waiting_guard() { pick_waiting = 0; }
        } waiting;
        while (!pick_done)
            pump(1);
    } else {
        picked_event = pick_event(0, 0, 1, (view3d *)nullptr, 0);
    }
    return picked_event;
}
