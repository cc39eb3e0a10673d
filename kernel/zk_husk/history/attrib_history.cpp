#include "kernel/zk_husk/history/attrib_history.h"

#include <stdint.h>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/zk_husk/history/afc_pp_map.h"
#include "kernel/zk_husk/history/history_manager.h"

ENTITY_DEF_LISTS(ATTRIB_HISTORY, ATTRIB, "history", "history", "ATTRIBUTE")

namespace {

// Uses of each stream named by a history attribute: the attributes naming it, plus one for each
// stream it was merged into (whose merged list refers to its delta states).
AfcPPMapBase &stream_uses() {
    static AfcPPMapBase uses(32);
    return uses;
}

// Pairs (merged stream, the stream it was merged into), in parallel arrays.
struct merge_record {
    AfcPtrArrayBase merged{32, 1};
    AfcPtrArrayBase into{32, 1};
};
merge_record &merges() {
    static merge_record record;
    return record;
}

int uses_of(HISTORY_STREAM const *s) { return (int)(intptr_t)stream_uses().get(s); }

void add_use(HISTORY_STREAM *s) {
    if (s)
        stream_uses().put(s, (void *)(intptr_t)(uses_of(s) + 1));
}

// A stream's records stop naming an entity that goes while the stream stays: a record of its
// creation or change forgets it, a record that would own it is dropped without freeing it.
void forget_in_stream(HISTORY_STREAM *s, ENTITY const *gone) {
    DELTA_STATE_LIST states;
    s->list_delta_states(states);
    if (DELTA_STATE *root = s->get_root_ds())
        states.add(root);
    for (int i = 0; i < states.count(); ++i) {
        DELTA_STATE *ds = states[i];
        if (ds == nullptr || ds == LIST_ENTRY_DELETED || ds->history_stream() != s)
            continue;
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b;) {
                BULLETIN *next = b->next();
                if (gone && b->old_entity_ptr() == gone) {
                    bb->remove(b);
                    b->set_new_bulletin(nullptr);
                    delete b;
                } else if (gone ? b->new_entity_ptr() == gone : b->new_entity_ptr() != nullptr) {
                    b->clear_entities();
                }
                b = next;
            }
    }
}

// The stream's history is dropped with the model left as it is: entities the stream saw
// created or changed stay in the model.
void drop_stream(HISTORY_STREAM *s, ENTITY const *self) {
    forget_in_stream(s, nullptr);
    if (self)
        forget_in_stream(s, self);
    if (s->get_attribute() == self)
        s->set_attribute(nullptr);
    delete s;
}

void release_use(HISTORY_STREAM *s, ENTITY const *self) {
    if (s == nullptr)
        return;
    int const n = uses_of(s) - 1;
    if (n > 0) {
        stream_uses().put(s, (void *)(intptr_t)n);
        return;
    }
    stream_uses().remove(s);
    // Never the stream every operation records into.
    if (s == find_default_stream())
        return;
    drop_stream(s, self);
    // What was merged into it is referred to no more.
    merge_record &m = merges();
    for (int i = m.into.length() - 1; i >= 0; --i) {
        if (m.into.get(i) != s)
            continue;
        HISTORY_STREAM *child = (HISTORY_STREAM *)m.merged.get(i);
        m.merged.removeAtIndex(i);
        m.into.removeAtIndex(i);
        release_use(child, self);
        i = m.into.length();
    }
}

// The stream each history attribute object owns (by address: contents move between an
// attribute and its backup copies, the object stays).
AfcPPMapBase &owned_streams() {
    static AfcPPMapBase owned(32);
    return owned;
}

// a now owns s (null: nothing), giving up what it owned before.
void own(ATTRIB_HISTORY *a, HISTORY_STREAM *s) {
    HISTORY_STREAM *before = (HISTORY_STREAM *)owned_streams().get(a);
    if (before == s)
        return;
    if (s) {
        add_use(s);
        owned_streams().put(a, s);
    } else {
        owned_streams().remove(a);
    }
    release_use(before, a);
}

}  // namespace

int history_stream_uses(HISTORY_STREAM const *s) { return s ? uses_of(s) : 0; }

ATTRIB_HISTORY::ATTRIB_HISTORY(ENTITY *owner, HISTORY_STREAM *stream) : ATTRIB(owner), stream_(stream) {
    if (stream) {
        own(this, stream);
        if (stream->get_attribute() == nullptr)
            stream->set_attribute(this);
    }
}

ATTRIB_HISTORY::~ATTRIB_HISTORY() {
    stream_ = nullptr;
    AfcPPMapBase &uses = stream_uses();
    if (uses.length() == 0)
        return;
    // Changing history links: an interrupt waits until it is done, and a destructor raises
    // nothing (a deferred interrupt stays pending for the next trap).
    history_edit_scope quiet;
    // Streams that stay (owned by others too) must not go on naming this attribute, whose
    // creation they may record.
    for (int i = 0; i < uses.length(); ++i)
        if (HISTORY_STREAM *s = (HISTORY_STREAM *)uses.key(i))
            forget_in_stream(s, this);
    if (owned_streams().lookup(this) >= 0)
        own(this, nullptr);
}

void ATTRIB_HISTORY::fixup_copy(ENTITY *copy) const {
    // The copy keeps naming the stream, so that whichever contents the attribute has after a
    // roll name it; only the attribute object itself owns it.
    ATTRIB::fixup_copy(copy);
}

void ATTRIB_HISTORY::setStream(HISTORY_STREAM *s) {
    stream_ = s;
    if (s && s->get_attribute() == nullptr)
        s->set_attribute(this);
    history_edit_scope quiet;
    own(this, s);
    quiet.end();
}

void ATTRIB_HISTORY::merge_owner(ENTITY *other, int deleting_owner) {
    if (deleting_owner != 1)
        return;
    HISTORY_STREAM *s = HISTORY_MANAGER::getAttachedStream(other);
    if (s == nullptr || s == stream_)
        return;
    if (stream_) {
        s->merge(stream_);
        // The merged stream lives while the one it went into refers to its states.
        add_use(stream_);
        merges().merged.add(stream_);
        merges().into.add(s);
    }
    backup();
    stream_ = s;
    history_edit_scope quiet;
    own(this, s);
    quiet.end();
    rollback() = nullptr;
}

void ATTRIB_HISTORY::save_common(ENTITY_LIST &list) const {
    write_id_level("history", ATTRIB_HISTORY_LEVEL);
    ATTRIB::save_common(list);
}

void ATTRIB_HISTORY::restore_common() { ATTRIB::restore_common(); }

void ATTRIB_HISTORY::fix_common(ENTITY **array) { ATTRIB::fix_common(array); }

void ATTRIB_HISTORY::copy_common(ENTITY_LIST &list, ATTRIB_HISTORY const *from) {
    ATTRIB::copy_common(list, from);
    stream_ = nullptr;
}

void ATTRIB_HISTORY::copy_scan(ENTITY_LIST &list) const { ATTRIB::copy_scan(list); }

void ATTRIB_HISTORY::debug_ent(FILE *fp) const { ATTRIB::debug_ent(fp); }
