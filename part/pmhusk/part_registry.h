#pragma once
// The part registry (slots that grow by 8, identifiers from 1 on), the background part that
// every null handle names, and the active part.

class PART;
class part_handle;

// Made and deleted by the part manager's start and stop; unregistered.
extern PART *backgroundPart;

int count_parts();
// From slot i on (a negative i counts as 0): the first part, i left just after it; null at the
// end.
PART *get_next_part(int &i);
// 0 gives the background part; otherwise the registered part with that identifier, or null.
PART *find_part(unsigned id);
// Deletes every registered part; meanwhile every event the global list hears is pm_part_delete.
void delete_all_parts();

// The slot a part is in, or null: what a handle's index reads.
PART *registered_part_at(unsigned index);
// A part's constructor and destructor enter and leave the registry through these.
part_handle register_part_in_registry(PART *part);
void unregister_part_from_registry(PART *part);
// For tests: the identifier the next registered part takes (0 is the background part's and is
// never handed out).
void set_next_part_id(unsigned id);
// For tests: the registry's slots, and freeing them while no part is registered.
int part_registry_capacity();
void release_empty_part_registry();

class active_part {
    PART *part_;

public:
    constexpr active_part() : part_(nullptr) {}
    // The held part; when none is held, the first registered part becomes the held one.
    PART *GetActivePart();
    // Null allowed.
    void SetActivePart(PART *part) { part_ = part; }
    // The held part, none chosen.
    PART *held() const { return part_; }
};

extern active_part ActivePart;
