#pragma once
// DELTA_STATE: the boards recorded between two noted states of a model, one node of the tree
// of a history stream.

#include <stdio.h>

#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/data/entity_fwd.h"

class BULLETIN_BOARD;
class ENTITY_ARRAY;
class HISTORY_STREAM_LIST;
class ENTITY_LIST;
class HISTORY_STREAM;

// The application's data on a delta state; deleted with it.
class DELTA_STATE_user_data {
public:
    virtual ~DELTA_STATE_user_data();
    virtual void debug(FILE *fp);
};

class DELTA_STATE {
    friend class HISTORY_STREAM;
    friend class BULLETIN_BOARD;
    friend class HISTORY_MANAGER;
    friend void delete_ds_branch(DELTA_STATE *);

    int from_;
    int to_;
    int id_;
    int backward_;
    int hide_;
    BULLETIN_BOARD *bb_;
    DELTA_STATE *prev_;
    DELTA_STATE *next_;
    DELTA_STATE *partner_;
    HISTORY_STREAM *owner_;
    DELTA_STATE_user_data *user_data_;
    DELTA_STATE_LIST *merged_states_;
    DELTA_STATE *dependent_;
    char *name_;

    // Unlinks a board; false when it is not in the list.
    bool unlink(BULLETIN_BOARD *bb);
    // Leaves its partner ring (alone afterwards).
    void leave_ring();

public:
    // Becomes the current delta state of s (null: the default stream), added to its tree.
    explicit DELTA_STATE(HISTORY_STREAM *s = nullptr);
    ~DELTA_STATE();
    DELTA_STATE(DELTA_STATE const &) = delete;
    DELTA_STATE &operator=(DELTA_STATE const &) = delete;

    int from() const { return from_; }
    int to() const { return to_; }
    void set_from(int f) { from_ = f; }
    void set_to(int t) { to_ = t; }
    int id() const { return id_; }
    void set_id(int i) { id_ = i; }
    int backward() const { return backward_; }
    int forward() const { return !backward_; }
    int hidden() const { return hide_; }
    int hide(int h) {
        int old = hide_;
        hide_ = h;
        return old;
    }
    BULLETIN_BOARD *bb() const { return bb_; }
    DELTA_STATE *prev() const { return prev_; }
    DELTA_STATE *next() const { return next_; }
    DELTA_STATE *partner() const { return partner_; }
    HISTORY_STREAM *history_stream() const { return owner_; }
    DELTA_STATE_user_data *get_user_data() const { return user_data_; }
    void set_user_data(DELTA_STATE_user_data *d);
    DELTA_STATE_LIST *merged_states() const { return merged_states_; }
    DELTA_STATE *dependent() const { return dependent_; }
    char const *get_name() const { return name_; }

    // Puts the board at the head (newest); unlinks it (BAD_DELETE_BB when absent).
    void add(BULLETIN_BOARD *bb);
    void remove(BULLETIN_BOARD *bb);

    // Rolls every board, newest first, and moves the stream's links (WRONG_STATE unless the
    // delta state can be rolled).
    void roll();
    // Merges all boards into the newest.
    void compress();
    void scan(DELTA_STATE_LIST &list) const;
    void set_name(char const *name);
    bool is_named(char const *pattern) const;
    // type: 0 created, 1 changed, 2 deleted, 3 changed or deleted, 4 created and not deleted.
    void find_entities(int type, ENTITY_LIST &list) const;
    void debug(FILE *fp) const;
    void debug_list(DELTA_STATE_LIST &list, int level, FILE *fp);

    // The saved history section: the record, the reader and the fixing of its indices.
    int save(ENTITY_LIST &list, HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states) const;
    int restore();
    int fix_pointers(ENTITY_ARRAY &array, HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states);

    void *operator new(size_t size);
    void operator delete(void *p, size_t size);
};

void debug_delta_state(DELTA_STATE const *ds, FILE *fp);
