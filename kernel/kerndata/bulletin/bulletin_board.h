#pragma once
// BULLETIN_BOARD: the bulletins of one operation, in a delta state; and the bracket that
// opens, closes, keeps, discards and releases the boards of the default stream.

#include <stdio.h>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"

class DELTA_STATE;
class DELTA_STATE_LIST;
class ENTITY_ARRAY;
class ENTITY_LIST;
class HISTORY_STREAM;

enum bb_status { bb_mainline = 0, bb_stacked = 1, bb_succeeded = 2, bb_failed = 3 };

class BULLETIN_BOARD {
    friend class DELTA_STATE;
    friend class HISTORY_STREAM;
    friend class HISTORY_MANAGER;

    BULLETIN *start_;
    BULLETIN *end_;
    BULLETIN_BOARD *next_;
    DELTA_STATE *delta_state_;
    int status_;

public:
    // An empty board at the head of ds's boards; null ds: the default stream's current delta
    // state (NO_CUR_DS when there is none).
    explicit BULLETIN_BOARD(DELTA_STATE *ds = nullptr);
    // Leaves its delta state and deletes its bulletins.
    ~BULLETIN_BOARD();
    BULLETIN_BOARD(BULLETIN_BOARD const &) = delete;
    BULLETIN_BOARD &operator=(BULLETIN_BOARD const &) = delete;

    BULLETIN *start_bulletin() const { return start_; }
    BULLETIN *end_bulletin() const { return end_; }
    BULLETIN_BOARD *next() const { return next_; }
    DELTA_STATE *delta_state() const { return delta_state_; }
    HISTORY_STREAM *history_stream() const;
    int status() const { return status_; }
    void set_status(int s) { status_ = s; }
    bool open() const { return status_ == bb_mainline || status_ == bb_stacked; }
    bool closed() const { return status_ == bb_succeeded || status_ == bb_failed; }
    bool successful() const { return status_ == bb_succeeded; }
    bool failure() const { return status_ == bb_failed; }

    // Append at the end; unlink. Neither deletes.
    void add(BULLETIN *b);
    void remove(BULLETIN *b);

    // Rolls the bulletins last first and reverses the list.
    void roll();
    // Merges the next older board of the delta state into this one; 0 when there is none.
    // flag 1: the caller has set this board's rollback pointers.
    int merge_next(int flag);
    void debug(FILE *fp) const;

    // The saved history section (inside its delta state's record).
    int save(ENTITY_LIST &list, DELTA_STATE_LIST &states);
    int restore(BULLETIN_BOARD *previous);
    int fix_pointers(ENTITY_ARRAY &array, DELTA_STATE_LIST &states);

    void *operator new(size_t size);
    void operator delete(void *p, size_t size);
};

// In line: every bulletin made is added.
inline void BULLETIN_BOARD::add(BULLETIN *b) {
    b->previous_ = end_;
    b->next_ = nullptr;
    if (end_)
        end_->next_ = b;
    else
        start_ = b;
    end_ = b;
}

// The board of ds that takes bulletins now (or null): open, or closed and still current while
// boards are not settled as they close.
inline BULLETIN_BOARD *current_board_of(DELTA_STATE const *ds) {
    if (ds == nullptr)
        return nullptr;
    BULLETIN_BOARD *bb = ds->bb();
    if (bb == nullptr)
        return nullptr;
    return bb->open() || (bb->closed() && !bb_immediate_close_option.on()) ? bb : nullptr;
}

// current_bb where the default stream is yet to be made.
BULLETIN_BOARD *current_bb_of_new_stream();

// The default stream's current board (or null). In line: every bulletin asks.
inline BULLETIN_BOARD *current_bb() {
    HISTORY_STREAM const *s = default_history_stream;
    return s ? current_board_of(s->current_delta_state()) : current_bb_of_new_stream();
}
void open_bulletin_board(int stacked);
BULLETIN_BOARD *close_bulletin_board(int success, int discard);
void discard_bb(BULLETIN_BOARD *bb);
void release_bb();
void abort_bb();
void clear_rollback_ptrs(BULLETIN_BOARD *bb);
void set_rollback_ptrs(BULLETIN_BOARD *bb);
void update_from_bb();
