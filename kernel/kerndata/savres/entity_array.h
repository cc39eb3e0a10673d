#pragma once
// ENTITY_ARRAY: the entities of a file indexed by record number; restore_data: the state of
// one restore.

#include <typeinfo>
#include <vector>

#include "kernel/kerndata/data/entity_fwd.h"

class ENTITY_LIST;

class ENTITY_ARRAY {
    ENTITY **ents_;
    // The type record of each slot's entity as the record loop stored it (null elsewhere).
    std::type_info const **types_;
    unsigned size_;
    int highest_;
    // operator[] for an index outside the array.
    ENTITY *&refused(int i);

public:
    ENTITY_ARRAY();
    ~ENTITY_ARRAY();
    ENTITY_ARRAY(ENTITY_ARRAY const &) = delete;
    ENTITY_ARRAY &operator=(ENTITY_ARRAY const &) = delete;

    // Grows by n zeroed slots, keeping the contents; FREE_STORE_OVERFLOW when the size would
    // pass INT_MAX.
    void extend(unsigned n);
    // Slot i (below size()); raises the highest index used to i. BAD_ENTITY_ID for any other
    // index (should the error return, a detached empty slot).
    ENTITY *&operator[](int i) {
        if (i < 0 || (unsigned)i >= size_)
            return refused(i);
        if (i > highest_)
            highest_ = i;
        return ents_[i];
    }
    int num_ents() const { return highest_ + 1; }
    ENTITY **ents() const { return ents_; }
    std::type_info const *const *types() const { return types_; }
    // Slot i (below size()) holds e, of the type record given (typeid(*e)), as the record loop
    // reads it.
    void store(int i, ENTITY *e, std::type_info const *type) {
        ents_[i] = e;
        types_[i] = type;
    }
    unsigned size() const { return size_; }

    // What the fix-up of these records made beside them (note_made_in_fix_up): lost with them
    // when the restore fails.
    std::vector<ENTITY *> made_in_fix_up;
    // Loses what the fix-up made, each once.
    void lose_made_in_fix_up();

    // The record indices that each record's fix-up resolved, kept by the fix-up of a whole
    // array for the reach check: record i's run from resolved[resolved_from[i]] to
    // resolved[resolved_from[i + 1]]. A record of a class not followed (or keeping data of a
    // later version) has none. Empty when not kept.
    std::vector<int> resolved_from, resolved;
};

struct restore_data {
    ENTITY_LIST &list;
    ENTITY_ARRAY array;
    int history;
    int current;
    int highest;
    int stopped;
    int records;
    int owed;
    // Records read so far: sequence numbers may run only a little ahead of it.
    int read;
    // The slots below it belong to an earlier pass, whose pointers are fixed already: a record
    // numbered there would be left unfixed, and the one it replaced may be referred to.
    int fixed;
    // The slots of the records given to the list, in order (a later record of the same number
    // may have taken one's place).
    std::vector<int> listed;
    // A listed record gave its place to a later one of its number: the list has a gap to close.
    bool list_gap = false;

    explicit restore_data(ENTITY_LIST &caller_list)
        : list(caller_list), history(0), current(0), highest(0), stopped(0), records(0), owed(0), read(0),
          fixed(0) {}
};

// Whether every record of ents[0..n) (null slots aside) is reached from the list: one of its
// entities or named, through copy_scan, by one that is. Asks each entity reached for its
// references once, into a small list emptied for each (its storage kept), so that the closure
// costs no lookups in one long list.
bool all_records_reached(ENTITY_LIST const &list, ENTITY *const *ents, int n);

// Whether every record of the array (null slots aside) is reached from the records of the
// slots given, following the indices the fix-ups resolved (resolved_from, resolved). Each such
// index names an entity that the resolving record's scan lists: TRUE here is TRUE for
// all_records_reached as well; FALSE says nothing (a record may be reached through a class
// not followed), nor does an array whose indices were not kept.
bool all_records_reached_by_index(ENTITY_ARRAY const &array, std::vector<int> const &from_slots);
