#include "kernel/kerndata/bulletin/bulletin_board.h"

#include <utility>

#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"

namespace {

free_list_desc &board_free_list() {
    static free_list_desc list("BULLETIN_BOARD", (int)sizeof(BULLETIN_BOARD));
    return list;
}

struct board_free_list_at_load {
    board_free_list_at_load() { board_free_list(); }
} board_free_list_made;

bool tracing(unsigned level) { return bulletin_module_header.level >= level && debug_file_ptr; }

char const *status_word(int status) {
    switch (status) {
    case bb_mainline:
        return "mainline";
    case bb_stacked:
        return "stacked";
    case bb_succeeded:
        return "succeeded";
    case bb_failed:
        return "failed";
    }
    return "unknown";
}

void trace_pointers(char const *what, BULLETIN const *b) {
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "%s", what);
        b->debug(debug_file_ptr);
    }
}

// A successful board stays (merged into the older one when "compress#_bb" is on); any other
// is undone and deleted.
void settle(BULLETIN_BOARD *bb) {
    if (bb->successful()) {
        if (compress_bb_option.on())
            bb->merge_next(1);
        clear_rollback_ptrs(bb);
    } else {
        discard_bb(bb);
    }
}

}  // namespace

void *BULLETIN_BOARD::operator new(size_t size) { return entity_allocate(board_free_list(), size); }
void BULLETIN_BOARD::operator delete(void *p, size_t size) { entity_discard(board_free_list(), p, size); }

BULLETIN_BOARD::BULLETIN_BOARD(DELTA_STATE *ds) {
    if (restoring_history)
        return;
    start_ = end_ = nullptr;
    next_ = nullptr;
    status_ = bb_mainline;
    delta_state_ = nullptr;
    if (ds == nullptr)
        ds = get_default_stream()->get_current_ds();
    if (ds == nullptr) {
        sys_error(NO_CUR_DS);
        return;
    }
    ds->add(this);
}

BULLETIN_BOARD::~BULLETIN_BOARD() {
    if (delta_state_)
        delta_state_->unlink(this);
    BULLETIN *b = start_;
    start_ = end_ = nullptr;
    BULLETIN::delete_chain(b);
}

HISTORY_STREAM *BULLETIN_BOARD::history_stream() const {
    return delta_state_ ? delta_state_->history_stream() : nullptr;
}

void BULLETIN_BOARD::remove(BULLETIN *b) {
    if (b->previous_)
        b->previous_->next_ = b->next_;
    else if (start_ == b)
        start_ = b->next_;
    if (b->next_)
        b->next_->previous_ = b->previous_;
    else if (end_ == b)
        end_ = b->previous_;
    b->next_ = b->previous_ = nullptr;
}

void BULLETIN_BOARD::roll() {
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "BULLETIN_BOARD::roll() called for ");
        debug_pointer(this, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    history_edit_scope edit;
    for (BULLETIN *b = end_; b;) {
        BULLETIN *p = b->previous_;
        std::swap(b->next_, b->previous_);
        b->roll();
        b = p;
    }
    std::swap(start_, end_);
    edit.end();
}

int BULLETIN_BOARD::merge_next(int flag) {
    BULLETIN_BOARD *older = next_;
    if (older == nullptr)
        return 0;
    history_edit_scope edit;
    if (flag == 0) {
        clear_rollback_ptrs(current_bb());
        set_rollback_ptrs(this);
    }
    for (BULLETIN *b = older->start_, *b_next; b; b = b_next) {
        b_next = b->next_;
        ENTITY *e = b->new_entity_ ? b->new_entity_ : b->old_entity_;
        if (e == nullptr)
            continue;
        BULLETIN *n = e->rollback();
        if (n == nullptr) {
            e->rollback() = b;
            continue;
        }
        BULLETIN_TYPE bt = b->type();
        BULLETIN_TYPE nt = n->type();
        if (nt == CREATE_BULLETIN)
            continue;
        if (bt == CREATE_BULLETIN || bt == CHANGE_BULLETIN) {
            if (nt == NO_BULLETIN || nt == CHANGE_BULLETIN) {
                // The older bulletin already holds the state from before both boards.
                remove(n);
                delete n;
                e->rollback() = b;
            } else if (bt == CREATE_BULLETIN) {
                // Created in the older board, deleted in the newer: nothing is left of it.
                older->remove(b);
                delete b;
                remove(n);
                delete n;
            } else {
                // Changed, then deleted: the entity takes back its contents from before the
                // older board; the deletion stays. Its bulletin stays the deletion, whatever
                // the exchange of contents moved.
                ENTITY *copy = b->old_entity_;
                BULLETIN::swap(e, copy);
                e->rollback() = n;
                copy->rollback() = b;
                older->remove(b);
                delete b;
            }
        }
    }
    if (older->start_) {
        if (end_) {
            end_->next_ = older->start_;
            older->start_->previous_ = end_;
        } else {
            start_ = older->start_;
        }
        end_ = older->end_;
        older->start_ = older->end_ = nullptr;
    }
    delete older;
    if (flag == 0) {
        clear_rollback_ptrs(this);
        set_rollback_ptrs(current_bb());
    }
    edit.end();
    return 1;
}

void BULLETIN_BOARD::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "Bulletin board: (%s)\n", status_word(status_));
    for (BULLETIN *b = start_; b; b = b->next_)
        b->debug(fp);
}

void clear_rollback_ptrs(BULLETIN_BOARD *bb) {
    if (bb == nullptr)
        return;
    for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
        trace_pointers("clearing rollback ptrs for bulletin ", b);
        if (b->new_entity_ptr())
            b->new_entity_ptr()->rollback() = nullptr;
        // A lost entity keeps naming its deletion: a later operation that reaches it (a
        // caller's stale pointer, a reference kept in unknown data) then finds it lost rather
        // than recording a second loss of a record this bulletin owns.
        if (b->old_entity_ptr() && b->type() != DELETE_BULLETIN)
            b->old_entity_ptr()->rollback() = nullptr;
    }
}

void set_rollback_ptrs(BULLETIN_BOARD *bb) {
    if (bb == nullptr)
        return;
    for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
        trace_pointers("setting rollback ptrs for bulletin ", b);
        if (b->new_entity_ptr())
            b->new_entity_ptr()->rollback() = b;
        if (b->old_entity_ptr())
            b->old_entity_ptr()->rollback() = b;
    }
}

void discard_bb(BULLETIN_BOARD *bb) {
    if (bb == nullptr)
        return;
    history_edit_scope edit;
    bb->roll();
    delete bb;
    HISTORY_STREAM *s = get_default_stream();
    DELTA_STATE *ds = s->get_current_ds();
    if (ds && ds->bb() == nullptr && ds != s->get_root_ds()) {
        delete ds;
        s->set_current_ds(nullptr);
    }
    edit.end();
}

void release_bb() {
    if (BULLETIN_BOARD *bb = current_bb()) {
        history_edit_scope edit;
        settle(bb);
        edit.end();
    }
}

void abort_bb() {
    history_edit_scope edit;
    for (BULLETIN_BOARD *bb = current_bb(); bb && bb->open(); bb = current_bb())
        discard_bb(bb);
    get_default_stream()->set_nesting_level(0);
    edit.end();
}

namespace {

// Whether opening a board at this nesting level deletes the state that holds bb (no logging:
// each outermost operation starts a state of its own), with nothing to show in a trace.
bool state_goes_with(HISTORY_STREAM *s, BULLETIN_BOARD const *bb, int level) {
    if (logging_option.on() || level != 0 || compress_bb_option.on() || tracing(DEBUG_DETAILS))
        return false;
    DELTA_STATE *ds = s->get_current_ds();
    return ds != nullptr && ds != s->get_root_ds() && bb->delta_state() == ds;
}

}  // namespace

void open_bulletin_board(int stacked) {
    if (tracing(DEBUG_CALLS))
        obri_fprintf(debug_file_ptr, "open_bulletin_board called\n");
    HISTORY_STREAM *s = get_default_stream();
    int level = s->nesting_level();
    if (stacked == 0 && level > 0) {
        s->set_nesting_level(level + 1);
        return;
    }
    history_edit_scope edit;
    BULLETIN_BOARD *bb = current_bb();
    if (!bb_immediate_close_option.on() && bb) {
        if (level > 0 || bb->successful()) {
            if (compress_bb_option.on())
                bb->merge_next(1);
            // Unless its state goes just below: each bulletin deleted then clears the pointer of
            // the entity it names, so a pass over the entities now would be a second one.
            if (!state_goes_with(s, bb, level))
                clear_rollback_ptrs(bb);
        } else {
            discard_bb(bb);
        }
    }
    if (!logging_option.on() && level == 0) {
        DELTA_STATE *ds = s->get_current_ds();
        if (ds && ds != s->get_root_ds())
            delete ds;
        s->set_current_ds(nullptr);
    }
    if (s->get_current_ds() == nullptr)
        new DELTA_STATE(s);
    BULLETIN_BOARD *made = new BULLETIN_BOARD(nullptr);
    if (stacked)
        made->set_status(bb_stacked);
    s->set_nesting_level(level + 1);
    edit.end();
}

BULLETIN_BOARD *close_bulletin_board(int success, int discard) {
    if (tracing(DEBUG_CALLS))
        obri_fprintf(debug_file_ptr, "close_bulletin_board called\n");
    HISTORY_STREAM *s = get_default_stream();
    int level = s->nesting_level();
    if (level <= 0) {
        sys_error(BAD_AUTO_CHECK);
        return nullptr;
    }
    s->set_nesting_level(--level);
    BULLETIN_BOARD *bb = current_bb();
    if (bb == nullptr)
        return nullptr;
    history_edit_scope edit;
    if (discard) {
        discard_bb(bb);
        if (level > 0)
            set_rollback_ptrs(current_bb());
        edit.end();
        return nullptr;
    }
    if (level > 0) {
        edit.end();
        return nullptr;
    }
    bb->set_status(success ? bb_succeeded : bb_failed);
    bool kept = true;
    if (bb_immediate_close_option.on()) {
        kept = bb->successful();
        settle(bb);
    }
    edit.end();
    // A failed board settled at once is gone: never hand it out.
    return kept && logging_option.on() ? bb : nullptr;
}

void update_from_bb() {
    HISTORY_STREAM *s = get_default_stream();
    if (s->nesting_level() == 1 && update_func)
        update_func();
}
