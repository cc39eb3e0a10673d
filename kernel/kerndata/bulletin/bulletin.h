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
    // A real copy of an image, the copy it stood for (counted already).
    static ENTITY *copy_of_image(ENTITY const *image);
    // The constructor's work from its board on (null: NO_CUR_BB).
    BULLETIN(ENTITY *old_entity, ENTITY *new_entity, BULLETIN_BOARD *bb);
    void link(BULLETIN_BOARD *bb);
    // The destructor's work, short of freeing the bulletin; and that work short of unlinking it.
    void release();
    void release_entities();
    // Deletes b and the bulletins after it, in order, as delete of each would; b is the first
    // of its chain.
    static void delete_chain(BULLETIN *b);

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

    // Records the first change of e in the current board (e has no bulletin there, logging is
    // on) with image, a buffer of e->size() bytes
    // aligned as an entity, standing for the backup copy: the image takes e's bytes. Only for
    // an entity whose backup copy would hold exactly its contents and whose copy's making and
    // freeing would change nothing else (no attributes, kept text or owned caches). Free-list
    // calls and polls are counted as the copy's would have been.
    //
    // The bulletin stays pending until make_delete compares e with the image (unchanged, the
    // image is simply dropped; changed, e takes the image's bytes, as the exchange with a copy
    // gives) or keep_image puts a real copy of the image in its place. The caller settles it
    // before anything else can see the image (a roll, a trace, the board's deletion). Pending
    // bulletins nest (a deletion within a loss) up to a few. Null, with nothing done, when
    // there is no current board or too many are pending: the caller backs up as ever.
    static BULLETIN *record_with_image(ENTITY *e, ENTITY *image);
    // Settles b with a copy of its image when it is still pending.
    static void keep_image(BULLETIN *b);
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
