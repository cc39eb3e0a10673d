/*
 * Keeps the registered parts in a slot array and resolves handles, identifiers and iteration
 * positions against it. Registering fills a slot and returns a handle of identifier and slot.
 * Unregistering empties the slot for reuse without moving other parts, so their handles stay good.
 */
#include "part/pmhusk/part_registry.h"

#include <stdint.h>

#include "part/pmhusk/entity_callback.h"
#include "part/pmhusk/part.h"

PART *backgroundPart = nullptr;
constinit active_part ActivePart;

namespace {

constinit PART **slots = nullptr;
constinit unsigned capacity = 0;
constinit unsigned registered = 0;
constinit unsigned next_part_id = 1;

// Frees the array at exit, not the parts in it; the zeroed state reads as an empty registry.
struct slots_at_unload {
    ~slots_at_unload() {
        delete[] slots;
        slots = nullptr;
        capacity = registered = 0;
    }
} slots_freed;

}  // namespace

part_handle register_part_in_registry(PART *part) {
    unsigned slot = 0;
    if (registered >= capacity) {
        // The trailing () nulls the new slots, which every scan relies on. With 8 of 8 slots
        // taken, the next part gets slot 8 and capacity becomes 16.
        PART **grown = new PART *[capacity + 8]();
        for (unsigned i = 0; i < capacity; ++i)
            grown[i] = slots[i];
        delete[] slots;
        slots = grown;
        slot = capacity;
        capacity += 8;
    } else {
        // Ends without a bounds check because registered < capacity means some slot is null.
        while (slots[slot] != nullptr)
            ++slot;
    }
    slots[slot] = part;
    ++registered;
    part_handle const handle((int)next_part_id, (int)slot);
    // Identifier 0 is the background part's: after 65535 comes 1.
    next_part_id = next_part_id >= 65535 ? 1 : next_part_id + 1;
    return handle;
}

void unregister_part_from_registry(PART *part) {
    for (unsigned i = 0; i < capacity; ++i) {
        if (slots[i] == part) {
            slots[i] = nullptr;
            --registered;
        }
    }
}

// Keeps the identifier within a handle's 16 bits and off 0: 65536 gives 1, 65538 gives 2.
void set_next_part_id(unsigned id) { next_part_id = (id % 65536) == 0 ? 1 : id % 65536; }

int part_registry_capacity() { return (int)capacity; }

void release_empty_part_registry() {
    if (registered != 0)
        return;
    delete[] slots;
    slots = nullptr;
    capacity = 0;
}

PART *registered_part_at(unsigned index) { return index < capacity ? slots[index] : nullptr; }

int count_parts() { return (int)registered; }

// i is the slot to resume from: start at 0 and pass it back unchanged. A part in slot 3 leaves i
// at 4.
PART *get_next_part(int &i) {
    if (i < 0)
        i = 0;
    for (unsigned s = (unsigned)i; s < capacity; ++s) {
        if (slots[s] != nullptr) {
            i = (int)s + 1;
            return slots[s];
        }
    }
    i = (int)capacity;
    return nullptr;
}

PART *find_part(unsigned id) {
    if (id == 0)
        return backgroundPart;
    for (unsigned s = 0; s < capacity; ++s)
        if (slots[s] != nullptr && slots[s]->get_part_id() == id)
            return slots[s];
    return nullptr;
}

void delete_all_parts() {
    entity_callback_list &global = get_entity_callback_list();
    global.set_part_delete_flag(1);
    for (unsigned s = 0; s < capacity; ++s)
        delete slots[s];
    global.set_part_delete_flag(0);
}

// With no active part, the one in the lowest used slot is adopted and remembered.
PART *active_part::GetActivePart() {
    if (part_ == nullptr) {
        int i = 0;
        part_ = get_next_part(i);
    }
    return part_;
}

PART *part_handle::Part() const {
    if (id_ == 0)
        return backgroundPart;
    PART *p = registered_part_at(index_);
    return p != nullptr && p->get_part_id() == id_ ? p : nullptr;
}
