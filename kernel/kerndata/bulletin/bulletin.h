#pragma once
// BULLETIN: one entity's creation, change or deletion in a board. It holds the entity as it
// is now and, for a change, a backup copy holding its contents from before the board; it owns
// its old entity.

#include <stdio.h>

#include "kernel/kerndata/bulletin/bulletin_type.h"
#include "kernel/kerndata/data/entity_fwd.h"

class BULLETIN_BOARD;
class ENTITY_ARRAY;
class ENTITY_LIST;

class BULLETIN {
    friend class BULLETIN_BOARD;
    friend class HISTORY_MANAGER;

    BULLETIN *next_;
    BULLETIN *previous_;
    ENTITY *old_entity_;
    ENTITY *new_entity_;

    // Exchanges the whole contents (size() bytes, virtual table included) of two objects of
    // one class.
    static void swap(ENTITY *a, ENTITY *b);

public:
    // Records the bulletin in the current board (NO_CUR_BB when there is none) and points the
    // rollback of both entities at it.
    BULLETIN(ENTITY *old_entity, ENTITY *new_entity);
    ~BULLETIN();
    BULLETIN(BULLETIN const &) = delete;
    BULLETIN &operator=(BULLETIN const &) = delete;

    BULLETIN_TYPE type() const {
        if (old_entity_)
            return new_entity_ ? CHANGE_BULLETIN : DELETE_BULLETIN;
        return new_entity_ ? CREATE_BULLETIN : NO_BULLETIN;
    }
    BULLETIN *next() const { return next_; }
    BULLETIN *previous() const { return previous_; }
    ENTITY *old_entity_ptr() const { return old_entity_; }
    ENTITY *new_entity_ptr() const { return new_entity_; }

    // Exchanges the before and after states of its entity.
    void roll();
    // Turns the entity's creation or change in the current board into its deletion.
    void make_delete();
    void debug(FILE *fp) const;

    // The saved history section: the record, the reader (linked after previous) and the fixing
    // of its entity indices.
    int save(ENTITY_LIST &list);
    int restore(BULLETIN *previous);
    int fix_pointers(ENTITY_ARRAY &array);

    // A creation record of e with no neighbours, not in any board, for rebuilding history
    // (pruning, the history manager); made while restoring_history is set.
    void set_new_bulletin(ENTITY *e);
    // For history dropped with the model left as it is: forgets the entity in the model, so
    // that deleting the bulletin frees only what the model does not hold (a backup copy or a
    // deleted entity).
    void clear_entities();

    void *operator new(size_t size);
    void operator delete(void *p, size_t size);
};

// The type of a bulletin that may be null.
inline BULLETIN_TYPE bulletin_type(BULLETIN const *b) { return b ? b->type() : NO_BULLETIN; }

// Frees the scratch buffer of swap.
void free_bulletin_swap_buffer();
