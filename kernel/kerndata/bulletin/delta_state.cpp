/*
 * Keeps the boards of one step of history as a chain, newest first, and undoes or redoes the step
 * by rolling them. A state joins its stream when constructed and leaves it when deleted, taking
 * its boards along. Rolling reverses the chain and swaps the state's two ends, so the same call
 * serves in both directions. Compressing folds the chain into its newest board, using the
 * entities' rollback pointers to match bulletins. The rest names, searches and prints states.
 */
#include "kernel/kerndata/bulletin/delta_state.h"

#include <stdint.h>
#include <string.h>
#include <utility>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/registry/string_match.h"

namespace {

free_list_desc &delta_state_free_list() {
    static free_list_desc list("DELTA_STATE", (int)sizeof(DELTA_STATE));
    return list;
}

// Makes the list during static initialisation; the function-local static also covers a state
// allocated earlier than that.
struct delta_state_free_list_at_load {
    delta_state_free_list_at_load() { delta_state_free_list(); }
} delta_state_free_list_made;

// A null state prints as -1.
int state_id(DELTA_STATE const *ds) { return ds ? ds->id() : -1; }

void print_link(char const *title, DELTA_STATE const *ds, FILE *fp) {
    obri_fprintf(fp, "%s %d, %lx\n", title, state_id(ds),
                 (unsigned long)(uintptr_t)(ds ? ds->history_stream() : nullptr));
}

}  // namespace

DELTA_STATE_user_data::~DELTA_STATE_user_data() = default;
void DELTA_STATE_user_data::debug(FILE *) {}

void *DELTA_STATE::operator new(size_t size) { return entity_allocate(delta_state_free_list(), size); }
void DELTA_STATE::operator delete(void *p, size_t size) {
    entity_discard(delta_state_free_list(), p, size);
}

DELTA_STATE::DELTA_STATE(HISTORY_STREAM *s) {
    // While history is being restored nothing is set here and no stream is joined; the fields are
    // left for the restoring code.
    if (restoring_history)
        return;
    if (s == nullptr)
        s = get_default_stream();
    owner_ = s;
    user_data_ = nullptr;
    name_ = nullptr;
    merged_states_ = nullptr;
    dependent_ = nullptr;
    bb_ = nullptr;
    prev_ = next_ = nullptr;
    // A state without partners is a ring of one, which lets leave_ring walk the ring with no null
    // test.
    partner_ = this;
    s->current_ds_ = this;
    to_ = s->current_state_;
    from_ = 0;
    backward_ = 1;
    id_ = 0;
    hide_ = 0;
    s->add(this);
}

// Each board's destructor unlinks it from bb_, which is what moves the deleting loop on. The chain
// must therefore be a proper list again before the first delete: C, B, A is relinked as A, B, C,
// and A goes first.
DELTA_STATE::~DELTA_STATE() {
    // Oldest board first.
    BULLETIN_BOARD *reversed = nullptr;
    while (BULLETIN_BOARD *b = bb_) {
        bb_ = b->next_;
        b->next_ = reversed;
        reversed = b;
    }
    bb_ = reversed;
    while (bb_)
        delete bb_;
    if (owner_) {
        HISTORY_STREAM *s = owner_;
        s->unlink(this);
        if (s->current_ds_ == this)
            s->current_ds_ = nullptr;
    }
    // Merges name delta states of other streams both ways: neither may keep naming this one.
    if (merged_states_)
        for (int i = 0; i < merged_states_->count(); ++i) {
            // Slots of removed entries can hold the LIST_ENTRY_DELETED marker, which must not be
            // dereferenced. A state that now depends on another one keeps its link.
            DELTA_STATE *m = (*merged_states_)[i];
            if (m && m != (DELTA_STATE *)LIST_ENTRY_DELETED && m->dependent_ == this)
                m->dependent_ = nullptr;
        }
    if (dependent_ && dependent_->merged_states_)
        dependent_->merged_states_->remove(this);
    delete user_data_;
    delete merged_states_;
    delete[] name_;
}

// The state owns its user data and deletes it at the end. Setting the same pointer again keeps the
// object alive.
void DELTA_STATE::set_user_data(DELTA_STATE_user_data *d) {
    if (d != user_data_)
        delete user_data_;
    user_data_ = d;
}

// New boards go to the head, so bb_ is the newest and next_ leads to older ones; current_board_of
// and merge_next both count on this.
void DELTA_STATE::add(BULLETIN_BOARD *bb) {
    bb->next_ = bb_;
    bb->delta_state_ = this;
    bb_ = bb;
}

// Walks the links rather than the boards, so the head needs no special case. An absent board gives
// false and changes nothing; remove turns that into an error, while the board's destructor ignores
// it.
bool DELTA_STATE::unlink(BULLETIN_BOARD *bb) {
    for (BULLETIN_BOARD **link = &bb_; *link; link = &(*link)->next_) {
        if (*link == bb) {
            *link = bb->next_;
            bb->next_ = nullptr;
            bb->delta_state_ = nullptr;
            return true;
        }
    }
    return false;
}

void DELTA_STATE::remove(BULLETIN_BOARD *bb) {
    if (!unlink(bb))
        sys_error(BAD_DELETE_BB);
}

// Finds the partner that points here and closes the ring behind it. From A, B, C, removing B
// leaves A pointing to C and B to itself; a ring of one stays as it was.
void DELTA_STATE::leave_ring() {
    DELTA_STATE *p = this;
    while (p->partner_ != this)
        p = p->partner_;
    p->partner_ = partner_;
    partner_ = this;
}

void DELTA_STATE::roll() {
    // Within a stream only a state with no predecessor, and not the root, may roll; otherwise
    // nothing is touched. A state without an owner skips the test.
    if (owner_ && (prev_ != nullptr || owner_->root_ds_ == this)) {
        sys_error(WRONG_STATE);
        return;
    }
    history_edit_scope edit;
    BULLETIN_BOARD *reversed = nullptr;
    while (BULLETIN_BOARD *b = bb_) {
        bb_ = b->next_;
        // The newest board rolls first, since older boards hold the contents from before it.
        // Relinking turns C, B, A into A, B, C, so the next roll replays them in the opposite
        // order.
        b->roll();
        b->next_ = reversed;
        reversed = b;
    }
    bb_ = reversed;
    // A state going from 5 to 8 now goes from 8 to 5. This comes before the stream relinks the
    // state.
    std::swap(from_, to_);
    if (owner_)
        owner_->roll_links(this);
    backward_ = !backward_;
    edit.end();
}

void DELTA_STATE::compress() {
    history_edit_scope edit;
    if (bb_ && bb_->next_) {
        // An entity has a single rollback pointer, and merge_next finds the newer bulletin through
        // it. The current board's pointers are therefore taken off first and put back once merging
        // is done.
        clear_rollback_ptrs(current_bb());
        set_rollback_ptrs(bb_);
        // Each merge deletes the older board, whose destructor unlinks it, so next_ reaches null
        // after the last one.
        while (bb_->next_)
            bb_->merge_next(1);
        clear_rollback_ptrs(bb_);
        set_rollback_ptrs(current_bb());
    }
    edit.end();
}

void DELTA_STATE::scan(DELTA_STATE_LIST &list) const {
    if (prev_)
        list.add(prev_);
    if (next_)
        list.add(next_);
    if (partner_)
        list.add(partner_);
    if (dependent_)
        list.add(dependent_);
}

// Keeps its own copy of the text; null leaves the state unnamed.
void DELTA_STATE::set_name(char const *name) {
    delete[] name_;
    name_ = nullptr;
    if (name) {
        size_t n = strlen(name) + 1;
        name_ = new char[n];
        memcpy(name_, name, n);
    }
}

// An unnamed state matches no pattern.
bool DELTA_STATE::is_named(char const *pattern) const {
    return name_ != nullptr && string_match(pattern, name_);
}

// Type 0 collects created entities, 1 changed, 2 deleted, 3 changed or deleted, and 4 those
// created but not also deleted in this state. Other values add nothing.
void DELTA_STATE::find_entities(int type, ENTITY_LIST &list) const {
    for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next())
        for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
            BULLETIN_TYPE t = b->type();
            switch (type) {
            case 0:
            case 4:
                if (t == CREATE_BULLETIN)
                    list.add(b->new_entity_ptr());
                break;
            case 1:
                if (t == CHANGE_BULLETIN)
                    list.add(b->new_entity_ptr());
                break;
            case 2:
                if (t == DELETE_BULLETIN)
                    list.add(b->old_entity_ptr());
                break;
            case 3:
                if (t == CHANGE_BULLETIN)
                    list.add(b->new_entity_ptr());
                else if (t == DELETE_BULLETIN)
                    list.add(b->old_entity_ptr());
                break;
            default:
                return;
            }
        }
    // Needs a second pass because newer boards come first: an entity created in an older board and
    // deleted in a newer one meets its deletion before its creation has put it in the list.
    if (type == 4)
        for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
                if (b->type() == DELETE_BULLETIN)
                    list.remove(b->old_entity_ptr());
}

void DELTA_STATE::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "Delta state ");
    debug_pointer(this, fp);
    obri_fprintf(fp, ": from %d to %d\n", from_, to_);
    obri_fprintf(fp, ": this %d backward %d\n", id_, backward_);
    if (owner_ && owner_->state_linking()) {
        obri_fprintf(fp, "\tnext ");
        debug_pointer(next_, fp);
        obri_fprintf(fp, " previous ");
        debug_pointer(prev_, fp);
        obri_fprintf(fp, " partner ");
        debug_pointer(partner_, fp);
        obri_fprintf(fp, "\n");
    }
    obri_fprintf(fp, "\towner_stream ");
    debug_pointer(owner_, fp);
    obri_fprintf(fp, "\tuser_data ");
    debug_pointer(user_data_, fp);
    if (user_data_)
        user_data_->debug(fp);
    obri_fprintf(fp, "\n");
    if (bb_ == nullptr)
        obri_fprintf(fp, "No bulletin boards\n");
    for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next()) {
        obri_fprintf(fp, "Bulletin board ");
        debug_pointer(bb, fp);
        obri_fprintf(fp, "\n");
        bb->debug(fp);
    }
}

// Adds itself to the list even when there is no file to print to. With state linking on, its
// neighbours are added too, so a caller can go on through the list. Level 0 prints the state
// alone, 1 adds the board addresses, 2 and above their bulletins.
void DELTA_STATE::debug_list(DELTA_STATE_LIST &list, int level, FILE *fp) {
    list.add(this);
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "Delta state ");
    print_link("this", this, fp);
    obri_fprintf(fp, ": this %d backward %d\n", id_, backward_);
    if (owner_ && owner_->state_linking()) {
        scan(list);
        print_link("next_ds", next_, fp);
        print_link("prev_ds", prev_, fp);
        print_link("partner_ds", partner_, fp);
    }
    obri_fprintf(fp, "\towner_stream %lx\n", (unsigned long)(uintptr_t)owner_);
    obri_fprintf(fp, "\tuser_data %lx\n", (unsigned long)(uintptr_t)user_data_);
    if (user_data_)
        user_data_->debug(fp);
    obri_fprintf(fp, "\tname %s\n", name_ ? name_ : "NULL");
    obri_fprintf(fp, "\n");
    if (level > 0) {
        if (bb_ == nullptr)
            obri_fprintf(fp, "No bulletin boards\n");
        for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next()) {
            obri_fprintf(fp, "Bulletin board ");
            debug_pointer(bb, fp);
            obri_fprintf(fp, "\n");
            if (level > 1)
                bb->debug(fp);
        }
    }
    obri_fprintf(fp, "\n\n");
    fflush(fp);
}

// A null state stands for the default stream's current one, if there is any.
void debug_delta_state(DELTA_STATE const *ds, FILE *fp) {
    if (ds == nullptr)
        if (HISTORY_STREAM *s = find_default_stream())
            ds = s->get_current_ds();
    if (ds)
        ds->debug(fp);
    else if (fp)
        obri_fprintf(fp, "No current delta state\n");
}
