#pragma once
// One numbered list of entities of one class, for debug printouts: an entity's number is its
// position in the list. Lists are chained in order of creation and live until
// clear_debug_lists.

#include <stdio.h>

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/list/entity_list.h"

class DEBUG_LIST {
    DEBUG_LIST *next_;
    DEBUG_LIST **owner_;  // the class's list pointer, cleared when the list goes
    char *name_;          // copy, or null
    ENTITY_LIST entities_;
    int next_to_print_;

public:
    // Sets owner to the new list and appends it to the chain.
    DEBUG_LIST(DEBUG_LIST *&owner, char const *name);
    virtual ~DEBUG_LIST();
    DEBUG_LIST(DEBUG_LIST const &) = delete;
    DEBUG_LIST &operator=(DEBUG_LIST const &) = delete;

    virtual int size_list() const;
    virtual void debug(ENTITY const *e, FILE *fp) const;

    // e's number, added when add is 1; -1 when absent.
    int lookup(ENTITY const *e, int add);
    int count() const;
    ENTITY *fetch(int i) const;
    // Prints the entities not printed yet under the list's heading; 1 when it printed.
    int debug_list(FILE *fp);

    DEBUG_LIST *next() const { return next_; }
    char const *name() const { return name_; }
    // The printed name: the list's, else the first entity's type name.
    char const *print_name() const;
};

// The first list of the chain.
DEBUG_LIST *get_debug_lists();
