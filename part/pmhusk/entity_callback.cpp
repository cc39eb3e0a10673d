/*
 * Entity events pass from send_entity_event through a list's execute to each callback's virtual
 * execute, which prints a line by default or calls a registered function. The flag that turns
 * events into pm_part_delete belongs to one list, so setting it on a part's list leaves what the
 * global list sends unchanged.
 */
#include "part/pmhusk/entity_callback.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "part/pmhusk/part.h"

entity_callback::~entity_callback() = default;

void entity_callback::execute(entity_event_type event, ENTITY *entity) {
    void const *e = entity;
    switch (event) {
    case pm_add:
        obri_printf("Add entity %p to PART\n", e);
        break;
    case pm_delete:
        obri_printf("Delete entity %p\n", e);
        break;
    case pm_roll_creation:
        obri_printf("Roll creation of entity %p\n", e);
        break;
    case pm_roll_deletion:
        obri_printf("Roll deletion of entity %p\n", e);
        break;
    case pm_part_delete:
        obri_printf("Delete entity due to part delete %p\n", e);
        break;
    case pm_update:
        obri_printf("Update entity %p in PART\n", e);
        break;
    default:
        break;
    }
}

entity_callback_list::~entity_callback_list() = default;

void entity_callback_list::execute(entity_event_type event, ENTITY *entity) {
    // With the flag set, a pm_delete arriving here reaches the callbacks as pm_part_delete, and so
    // does any other event.
    entity_event_type const sent = part_delete_flag_ ? pm_part_delete : event;
    for (toolkit_callback *cb = first(); cb;) {
        // Taken first: a callback may remove itself.
        toolkit_callback *next = cb->next();
        // The cast is unchecked and holds because this class's add and append accept only
        // entity_callback pointers.
        static_cast<entity_callback *>(cb)->execute(sent, entity);
        cb = next;
    }
}

entity_function_callback::~entity_function_callback() = default;

void entity_function_callback::execute(entity_event_type event, ENTITY *entity) {
    if (fn_ != nullptr)
        fn_(entity, event);
}

entity_callback_list &get_entity_callback_list() {
    // A local static is ready for whichever file calls first, even from that file's own static
    // initialiser.
    static entity_callback_list list;
    return list;
}

namespace {
struct global_list_at_load {
    global_list_at_load() { get_entity_callback_list(); }
} global_list_made;
}  // namespace

void register_Entity_Callback(void (*fn)(ENTITY *, entity_event_type)) {
    get_entity_callback_list().add(new entity_function_callback(fn));
}

void send_entity_event(entity_event_type event, ENTITY *entity, PART *part) {
    get_entity_callback_list().execute(event, entity);
    if (part != nullptr)
        part->execute_callbacks(event, entity);
}
