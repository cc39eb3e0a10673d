#include "kernel/kerndata/bulletin/history_stream.h"

#include <stdint.h>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/list_header.h"

constinit bool deleting_all_states_flag = false;

namespace {

free_list_desc &stream_free_list() {
    static free_list_desc list("HISTORY_STREAM", (int)sizeof(HISTORY_STREAM));
    return list;
}

struct stream_free_list_at_load {
    stream_free_list_at_load() { stream_free_list(); }
} stream_free_list_made;

constinit ENTITY_LIST *survivors = nullptr;

bool tracing() { return bulletin_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

// Every member of the ring of ds (ds included).
template <class F>
void for_ring(DELTA_STATE *ds, F f) {
    DELTA_STATE *m = ds;
    do {
        DELTA_STATE *n = m->partner();
        f(m);
        m = n;
    } while (m != ds);
}

// Sets restoring_history for a stretch, also when an error unwinds.
struct restoring_scope {
    int saved = restoring_history;
    restoring_scope() { restoring_history = 1; }
    ~restoring_scope() { restoring_history = saved; }
};

int ds_number(DELTA_STATE const *ds) { return ds ? ds->id() : 0; }

}  // namespace

constinit HISTORY_STREAM *default_history_stream = nullptr;

ENTITY_LIST *surviving_entities() { return survivors; }

void *HISTORY_STREAM::operator new(size_t size) { return entity_allocate(stream_free_list(), size); }
void HISTORY_STREAM::operator delete(void *p, size_t size) {
    entity_discard(stream_free_list(), p, size);
}

HISTORY_STREAM::HISTORY_STREAM() { start(); }

void HISTORY_STREAM::initialize_delta_states() {
    check_list_ = nullptr;
    max_states_ = 0;
    merged_list_ = nullptr;
    attribute_ = nullptr;
    current_state_ = next_state_ = 1;
    current_ds_ = root_ds_ = active_ds_ = nullptr;
    link_states_ = 1;
    nesting_level_ = 0;
}

void HISTORY_STREAM::start() {
    initialize_delta_states();
    if (restoring_history)
        return;
    new DELTA_STATE(this);
    merged_list_ = nullptr;
    note_state(this);
    check_list_ = nullptr;
}

HISTORY_STREAM::~HISTORY_STREAM() {
    delete_delta_states();
    if (root_ds_) {
        obri_printf("root still here after delete_delta_states in HISTORY_STREAM destructor\n");
        DELTA_STATE *root = root_ds_;
        root->owner_ = nullptr;
        root_ds_ = active_ds_ = nullptr;
        delete root;
    }
    delete merged_list_;
    delete check_list_;
    if (default_history_stream == this)
        default_history_stream = nullptr;
}

int HISTORY_STREAM::new_state() {
    current_state_ = ++next_state_;
    return next_state_;
}

BULLETIN_BOARD *HISTORY_STREAM::current_bb() const { return current_board_of(current_ds_); }

void HISTORY_STREAM::add(DELTA_STATE *ds) {
    if (!link_states_)
        return;
    history_edit_scope edit;
    if (DELTA_STATE *a = active_ds_) {
        if (delete_forward_states_option.on())
            while (a->partner_ != a) {
                DELTA_STATE *p = a->partner_;
                prune(p);
                if (a->partner_ == p)  // not pruned: stop rather than spin
                    break;
            }
        for_ring(a, [ds](DELTA_STATE *m) { m->prev_ = ds; });
    }
    ds->next_ = active_ds_;
    ds->prev_ = nullptr;
    ds->partner_ = ds;
    ds->owner_ = this;
    active_ds_ = ds;
    if (root_ds_ == nullptr)
        root_ds_ = ds;
    edit.end();
}

void HISTORY_STREAM::unlink(DELTA_STATE *ds) {
    if (!link_states_)
        return;
    DELTA_STATE *partner = ds->partner_ != ds ? ds->partner_ : nullptr;
    if (ds == active_ds_)
        active_ds_ = partner ? partner : ds->next_;
    if (ds == root_ds_)
        root_ds_ = partner ? partner : ds->prev_;
    if (ds->next_ && ds->next_->prev_ == ds) {
        DELTA_STATE *p = partner ? partner : ds->prev_;
        for_ring(ds->next_, [p](DELTA_STATE *m) { m->prev_ = p; });
    }
    if (ds->prev_ && ds->prev_->next_ == ds)
        ds->prev_->next_ = partner ? partner : ds->next_;
    ds->next_ = nullptr;
    ds->leave_ring();
    ds->owner_ = nullptr;
}

void HISTORY_STREAM::remove(DELTA_STATE *ds) {
    if (!link_states_)
        return;
    unlink(ds);
    if (active_ds_ && root_ds_ == nullptr)
        sys_error(ROOT_DS_LOST);
}

void HISTORY_STREAM::roll_links(DELTA_STATE *ds) {
    if (!link_states_)
        return;
    DELTA_STATE *a = active_ds_;
    active_ds_ = ds == a ? ds->next_ : ds;
    DELTA_STATE *successor = ds->partner_;
    bool alone = successor == ds;
    for (DELTA_STATE *m = ds->partner_; m != ds; m = m->partner_)
        m->prev_ = ds;
    ds->leave_ring();
    DELTA_STATE *n = ds->next_;
    ds->next_ = alone ? nullptr : (ds == a ? successor : a);
    if (n) {
        for_ring(n, [](DELTA_STATE *m) { m->prev_ = nullptr; });
        ds->partner_ = n->partner_;
        n->partner_ = ds;
    }
}

HISTORY_STREAM *HISTORY_STREAM::detach(DELTA_STATE *ds) {
    if (!link_states_)
        return nullptr;
    history_edit_scope edit;
    DELTA_STATE *last = nullptr;
    if (ds->backward_) {
        if (ds == root_ds_) {
            root_ds_ = nullptr;
            sys_error(ROOT_DS_LOST);
            edit.end();
            return nullptr;
        }
        DELTA_STATE *older = ds->next_;
        for_ring(older, [ds](DELTA_STATE *m) {
            if (m->prev_ == ds)
                m->prev_ = nullptr;
        });
        last = active_ds_;
        active_ds_ = older;
        older->prev_ = nullptr;
        ds->next_ = nullptr;
    } else {
        if (ds->prev_ && ds->prev_->next_ == ds)
            ds->prev_->next_ = ds->partner_ != ds ? ds->partner_ : nullptr;
        ds->leave_ring();
    }
    HISTORY_STREAM *t = new HISTORY_STREAM;
    t->max_states_ = max_states_;
    t->attach(ds, last);
    t->set_owners();
    edit.end();
    return t;
}

void HISTORY_STREAM::attach(DELTA_STATE *ds, DELTA_STATE *last) {
    if (!link_states_)
        return;
    if (ds->backward_) {
        if (active_ds_)
            for_ring(active_ds_, [ds](DELTA_STATE *m) { m->prev_ = ds; });
        ds->next_ = active_ds_;
        active_ds_ = last;
    } else if (active_ds_ == nullptr) {
        active_ds_ = root_ds_ = ds;
    } else {
        // The attached state's ring joins the states that can be rolled forward from the
        // active one.
        DELTA_STATE *prev = active_ds_->prev_;
        for_ring(ds, [prev](DELTA_STATE *m) { m->prev_ = prev; });
        std::swap(ds->partner_, active_ds_->partner_);
    }
    set_owners();
}

void HISTORY_STREAM::merge(HISTORY_STREAM *other) {
    if (!link_states_ || other == nullptr)
        return;
    if (merged_list_ == nullptr)
        merged_list_ = new DELTA_STATE_LIST;
    if (other->active_ds_)
        merged_list_->add(other->active_ds_);
}

void HISTORY_STREAM::set_owners() {
    DELTA_STATE_LIST list;
    list_delta_states(list);
    for (int i = 0; i < list.count(); ++i) {
        DELTA_STATE *ds = list[i];
        if (ds && ds != LIST_ENTRY_DELETED)
            ds->owner_ = this;
    }
}

bool HISTORY_STREAM::in_stream(DELTA_STATE *ds) const {
    if (ds == nullptr)
        return false;
    DELTA_STATE_LIST list;
    list_delta_states(list);
    return list.lookup(ds) >= 0;
}

void HISTORY_STREAM::list_delta_states(DELTA_STATE_LIST &list) const {
    if (active_ds_ == nullptr)
        return;
    list.add(active_ds_);
    for (int i = 0; i < list.count(); ++i) {
        DELTA_STATE *ds = list[i];
        if (ds && ds != LIST_ENTRY_DELETED)
            ds->scan(list);
    }
}

void HISTORY_STREAM::delete_delta_states() {
    if (!link_states_ || (active_ds_ == nullptr && root_ds_ == nullptr))
        return;
    history_edit_scope edit;
    while (DELTA_STATE *a = active_ds_) {
        delete_ds_branch(a);
        if (active_ds_ == a)  // could not be deleted (a stream that does not link)
            break;
    }
    edit.end();
}

void delete_ds_branch(DELTA_STATE *ds) {
    if (ds == nullptr)
        return;
    HISTORY_STREAM *owner = ds->history_stream();
    if (owner && !owner->state_linking())
        return;
    while (DELTA_STATE *n = ds->next()) {
        delete_ds_branch(n);
        if (ds->next_ == n) {
            ds->next_ = nullptr;  // the links did not move on: never loop on them
            break;
        }
    }
    delete ds;
}

void HISTORY_STREAM::find_entities(int (*test)(ENTITY const *), ENTITY_LIST &list) const {
    DELTA_STATE_LIST states;
    list_delta_states(states);
    for (int i = 0; i < states.count(); ++i) {
        DELTA_STATE *ds = states[i];
        if (ds == nullptr || ds == LIST_ENTRY_DELETED)
            continue;
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
                if (test(b->old_entity_ptr()))
                    list.add(b->old_entity_ptr());
                if (test(b->new_entity_ptr()))
                    list.add(b->new_entity_ptr());
            }
    }
}

void HISTORY_STREAM::find_entities(int type, ENTITY_LIST &list) const {
    DELTA_STATE_LIST states;
    list_delta_states(states);
    if (type != 4) {
        for (int i = 0; i < states.count(); ++i) {
            DELTA_STATE *ds = states[i];
            if (ds && ds != LIST_ENTRY_DELETED)
                ds->find_entities(type, list);
        }
        return;
    }
    // Created somewhere and deleted nowhere, whatever order the states come in.
    ENTITY_LIST created, deleted;
    for (int i = 0; i < states.count(); ++i) {
        DELTA_STATE *ds = states[i];
        if (ds == nullptr || ds == LIST_ENTRY_DELETED)
            continue;
        ds->find_entities(0, created);
        ds->find_entities(2, deleted);
    }
    for (int i = 0; i < created.count(); ++i) {
        ENTITY *e = created[i];
        if (e && e != LIST_ENTRY_DELETED && deleted.lookup(e) < 0)
            list.add(e);
    }
}

void add_bulletin_to_state(BULLETIN *b, DELTA_STATE *ds) {
    BULLETIN_BOARD *bb = ds->bb();
    if (bb == nullptr) {
        bb = new BULLETIN_BOARD(ds);
    } else {
        while (bb->next())
            bb = bb->next();
    }
    bb->add(b);
}

void HISTORY_STREAM::prune(DELTA_STATE *ds) {
    if (ds == nullptr || root_ds_ == nullptr)
        return;
    if (ds == root_ds_ || ds->next_ == root_ds_)
        return;
    history_edit_scope edit;
    DELTA_STATE *a = active_ds_;
    HISTORY_STREAM *t = detach(ds);
    if (t == nullptr) {
        edit.end();
        return;
    }
    if (t->in_stream(a)) {
        // ds was applied: the part older than ds goes; what it created and still lives gets a
        // creation record in the fresh root.
        ENTITY_LIST alive;
        find_entities(4, alive);
        delete_delta_states();
        root_ds_ = t->root_ds_;
        active_ds_ = t->active_ds_;
        set_owners();
        active_ds_ = a;
        t->current_ds_ = t->root_ds_ = t->active_ds_ = nullptr;
        t->attribute_ = nullptr;
        DELTA_STATE *root = root_ds_;
        BULLETIN_BOARD *bb = new BULLETIN_BOARD(root);
        if (bb->next_) {
            // Goes after the oldest board, so that the survivors' creations come first.
            root->bb_ = bb->next_;
            BULLETIN_BOARD *oldest = root->bb_;
            while (oldest->next_)
                oldest = oldest->next_;
            oldest->next_ = bb;
            bb->next_ = nullptr;
        }
        {
            restoring_scope quiet;
            for (int i = 0; i < alive.count(); ++i) {
                ENTITY *e = alive[i];
                if (e == nullptr || e == LIST_ENTRY_DELETED)
                    continue;
                BULLETIN *b = new BULLETIN(nullptr, nullptr);
                b->set_new_bulletin(e);
                add_bulletin_to_state(b, root);
            }
        }
    }
    delete t;
    edit.end();
}

void HISTORY_STREAM::prune_previous(int n) {
    DELTA_STATE *ds = active_ds_;
    while (ds && ds != root_ds_ && n != 0) {
        if (!ds->hide_)
            --n;
        ds = ds->next_;
    }
    prune(ds);
}

void HISTORY_STREAM::prune_following() {
    while (active_ds_ && active_ds_->partner_ != active_ds_) {
        DELTA_STATE *p = active_ds_->partner_;
        prune(p);
        if (active_ds_->partner_ == p)
            break;
    }
}

void HISTORY_STREAM::prune_inactive() {
    for (DELTA_STATE *ds = active_ds_; ds; ds = ds == root_ds_ ? nullptr : ds->next_) {
        while (ds->partner_ != ds) {
            DELTA_STATE *p = ds->partner_;
            prune(p);
            if (ds->partner_ == p)
                break;
        }
    }
}

void HISTORY_STREAM::set_max_states_to_keep(int n) {
    max_states_ = n;
    if (n != 0)
        prune_previous(n);
}

bool HISTORY_STREAM::can_roll_back() const { return active_ds_ && active_ds_ != root_ds_; }
bool HISTORY_STREAM::can_roll_forward() const { return active_ds_ && active_ds_->partner_ != active_ds_; }

void HISTORY_STREAM::get_delta_state(int &current, int &next, DELTA_STATE *&ds) const {
    current = current_state_;
    next = next_state_;
    ds = current_ds_;
}

int HISTORY_STREAM::set_delta_state(int current, int next, DELTA_STATE *ds) {
    if (next < current)
        return 0;
    link_states_ = 0;
    current_state_ = current;
    next_state_ = next;
    current_ds_ = active_ds_ = ds;
    return 1;
}

int HISTORY_STREAM::set_current_state(int current, DELTA_STATE *ds) {
    if (current > next_state_)
        return 0;
    link_states_ = 0;
    current_state_ = current;
    current_ds_ = active_ds_ = ds;
    return 1;
}

void HISTORY_STREAM::dump(int level) {
    FILE *fp = debug_file_ptr;
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "%s", "-----------------------------------------------------------");
    obri_fprintf(fp, "\nHISTORY_STREAM :%lx", (unsigned long)(uintptr_t)this);
    obri_fprintf(fp, "\nattribute = %lx", (unsigned long)(uintptr_t)attribute_);
    obri_fprintf(fp, "\nactive_ds = %d", ds_number(active_ds_));
    obri_fprintf(fp, "\ncurrent_ds = %d", ds_number(current_ds_));
    obri_fprintf(fp, "\nroot_ds = %d", ds_number(root_ds_));
    obri_fprintf(fp, "\ncurrent_state = %d", current_state_);
    obri_fprintf(fp, "\nlink_states = %s", link_states_ ? "TRUE" : "FALSE");
    obri_fprintf(fp, "\nnext_state = %d", next_state_);
    obri_fprintf(fp, "\n%s\n", "-------------------------------------------------------");
    DELTA_STATE_LIST list;
    if (active_ds_)
        list.add(active_ds_);
    if (current_ds_)
        list.add(current_ds_);
    if (root_ds_)
        list.add(root_ds_);
    for (int i = 0; i < list.count(); ++i) {
        DELTA_STATE *ds = list[i];
        if (ds && ds != LIST_ENTRY_DELETED)
            ds->debug_list(list, level, fp);
    }
    fflush(fp);
}

HISTORY_STREAM *get_default_stream() {
    if (default_history_stream == nullptr)
        default_history_stream = new HISTORY_STREAM;
    return default_history_stream;
}

HISTORY_STREAM *find_default_stream() { return default_history_stream; }

BULLETIN_BOARD *current_bb_of_new_stream() { return get_default_stream()->current_bb(); }

void initialize_delta_states() {
    set_logging(1);
    if (HISTORY_STREAM *s = default_history_stream) {
        // What the stream held goes first, so that re-initialising leaks no record.
        s->delete_delta_states();
        s->start();
    }
    deleting_all_states_flag = false;
    delete survivors;
    survivors = nullptr;
}

DELTA_STATE *note_state(HISTORY_STREAM *hs) {
    if (hs == nullptr) {
        hs = get_default_stream();
        release_bb();
    }
    DELTA_STATE *ds = hs->current_ds_;
    if (ds == nullptr)
        return nullptr;
    history_edit_scope edit;
    int id = hs->new_state();
    ds->set_id(id);
    ds->set_from(id);
    if (tracing())
        obri_fprintf(debug_file_ptr, "note_state: DELTA_STATE made from state %d to %d\n", ds->from(),
                     ds->to());
    if (logging_option.on()) {
        hs->current_ds_ = nullptr;
        if (hs->max_states_ != 0)
            hs->prune_previous(hs->max_states_);
        edit.end();
        return ds;
    }
    if (ds != hs->root_ds_)
        delete ds;
    hs->current_ds_ = nullptr;
    edit.end();
    return nullptr;
}

int change_state(DELTA_STATE *ds, HISTORY_STREAM *hs) {
    if (ds == nullptr)
        return 1;
    if (hs == nullptr)
        hs = get_default_stream();
    if (ds->history_stream() != hs) {
        sys_error(STATE_NOT_IN_STREAM);
        return 0;
    }
    if (hs == default_history_stream)
        release_bb();
    if (hs->current_bb()) {
        sys_error(UNNOTED_STATE);
        return 0;
    }
    if (tracing())
        obri_fprintf(debug_file_ptr, "Changing state from %d to %d\n", hs->get_current_state(), ds->to());
    int to = ds->to();
    ds->roll();
    hs->reset_state(to);
    return 1;
}

void clear_current_ds(HISTORY_STREAM *hs) {
    if (hs == nullptr)
        hs = get_default_stream();
    if (hs->current_ds_ == nullptr)
        return;
    history_edit_scope edit;
    release_bb();
    if (DELTA_STATE *ds = hs->current_ds_) {
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
                b->clear_entities();
        delete ds;
        hs->current_ds_ = nullptr;
    }
    edit.end();
}

int set_state_linking(int flag) { return get_default_stream()->set_state_linking(flag); }

void delete_all_delta_states() {
    HISTORY_STREAM *s = default_history_stream;
    if (s == nullptr)
        return;
    // A failed operation's board waits for the next operation to roll it back: rolled back
    // here first, or what it lost (a curve its parameter curves still use) would be freed with
    // the history while the model still names it.
    if (s->nesting_level() == 0)
        if (BULLETIN_BOARD *bb = s->current_bb(); bb != nullptr && bb->failure())
            discard_bb(bb);
    set_logging(0);
    survivors = new ENTITY_LIST;
    deleting_all_states_flag = true;
    delete s;
    default_history_stream = nullptr;
    active_entities = survivors;
    for (int i = 0; i < survivors->count(); ++i) {
        ENTITY *e = (*survivors)[i];
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        if (e->deletable())
            e->lose();
    }
    // Then what nothing holds any more (geometry no owner uses, records of unknown types):
    // nothing else would ever lose it. A loss can free the last use of another, so the sweep
    // goes on until a round loses nothing.
    for (bool lost = true; lost;) {
        lost = false;
        for (int i = 0; i < survivors->count(); ++i) {
            ENTITY *e = (*survivors)[i];
            if (e == nullptr || e == LIST_ENTRY_DELETED || e->held_by_others())
                continue;
            e->lose();
            lost = true;
        }
    }
    delete survivors;
    survivors = nullptr;
    active_entities = nullptr;
    deleting_all_states_flag = false;
    free_bulletin_swap_buffer();
    set_logging(1);
}
