/*
 * Records on an entity which rendering contexts show it, as a linked list of context and datum
 * pairs, and releases each datum through its context when the record goes. set_data adds or
 * updates a record, remove takes one out, and lose and some rolls clear the whole list. The
 * revision number tells a roll whether the pictures held still fit the restored state. A single
 * cursor inside the attribute serves the first/next walk, so two walks over one attribute cannot
 * be interleaved.
 */
#include "viewkit/display/display_attrib.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "viewkit/display/rendering_context.h"

ENTITY_DEF(DISPLAY_ATTRIB, ATTRIB_KW, "display_attribute")

int DISPLAY_ATTRIB::auto_erase = 1;

DISPLAY_ATTRIB::DISPLAY_ATTRIB() : ATTRIB_KW(nullptr), revision_(0), records_(nullptr), cursor_(nullptr) {}

DISPLAY_ATTRIB::DISPLAY_ATTRIB(ENTITY *owner, rendering_context *context, void *datum)
    : ATTRIB_KW(owner), revision_(1), records_(new rendering_context_data(context, datum, nullptr)),
      cursor_(nullptr) {}

// The list starts empty because each destructor frees its own records; a shared list would be
// freed twice.
DISPLAY_ATTRIB::DISPLAY_ATTRIB(DISPLAY_ATTRIB const &other)
    : ATTRIB_KW(other), revision_(other.revision_), records_(nullptr), cursor_(nullptr) {}

DISPLAY_ATTRIB &DISPLAY_ATTRIB::operator=(DISPLAY_ATTRIB const &other) {
    // The records stay with the live attribute: a backup copy made through this never shares
    // them, and an attribute assigned to keeps its own.
    if (this != &other) {
        ATTRIB_KW::operator=(other);
        revision_ = other.revision_;
    }
    return *this;
}

DISPLAY_ATTRIB::~DISPLAY_ATTRIB() {
    while (rendering_context_data *r = records_) {
        records_ = r->next;
        delete r;
    }
    cursor_ = nullptr;
}

DISPLAY_ATTRIB *find_DISPLAY_ATTRIB(ENTITY const *entity) {
    return static_cast<DISPLAY_ATTRIB *>(find_attrib(entity, ATTRIB_KW_TYPE, DISPLAY_ATTRIB_TYPE));
}

// A context has at most one record, since set_data updates an existing one instead of adding a
// second, so the first match is the only one.
rendering_context_data *DISPLAY_ATTRIB::find_data(rendering_context const *context) const {
    for (rendering_context_data *r = records_; r; r = r->next)
        if (r->context == context)
            return r;
    return nullptr;
}

// Null means either no record or a record whose datum is null; has_record tells the two apart.
void *DISPLAY_ATTRIB::get_data(rendering_context const *context) const {
    rendering_context_data const *r = find_data(context);
    return r ? r->datum : nullptr;
}

void DISPLAY_ATTRIB::set_data(rendering_context *context, void *datum) {
    if (rendering_context_data *r = find_data(context)) {
        // The old datum is released only when it is really replaced. Setting the same pointer
        // again must not release it, as the record goes on using it.
        if (r->datum && r->context && r->datum != datum)
            r->context->remove_entity(entity(), r->datum);
        r->datum = datum;
        return;
    }
    // New records go to the head, which is what makes first_context the newest.
    records_ = new rendering_context_data(context, datum, records_);
}

void DISPLAY_ATTRIB::remove(rendering_context *context) {
    // Walking the links rather than the records lets the head and a middle record unlink alike:
    // for A, B, C with B removed, at ends on A's next link, which then points to C.
    rendering_context_data **at = &records_;
    while (*at && (*at)->context != context)
        at = &(*at)->next;
    rendering_context_data *r = *at;
    if (r == nullptr)
        return;
    // Unlinked first: the context's erase may ask the attribute about its records.
    *at = r->next;
    drop(r);
}

void DISPLAY_ATTRIB::drop(rendering_context_data *r) {
    // A walk standing on the dropped record ends here: get_next_rendering_context then returns
    // null, and a caller that wants the rest must start again from the first.
    if (cursor_ == r)
        cursor_ = nullptr;
    // The erase comes before remove_entity because it still needs the datum that remove_entity
    // gives up.
    if (r->context && r->datum) {
        if (auto_erase)
            r->context->erase(entity(), r->datum);
        r->context->remove_entity(entity(), r->datum);
    }
    delete r;
}

void DISPLAY_ATTRIB::erase_owner() {
    // Each record leaves the list before it is dropped, so a context that calls back finds only
    // the records still standing.
    while (rendering_context_data *r = records_) {
        records_ = r->next;
        drop(r);
    }
    cursor_ = nullptr;
}

rendering_context *DISPLAY_ATTRIB::get_first_rendering_context() {
    cursor_ = records_;
    return cursor_ ? cursor_->context : nullptr;
}

rendering_context *DISPLAY_ATTRIB::get_next_rendering_context() {
    if (cursor_)
        cursor_ = cursor_->next;
    return cursor_ ? cursor_->context : nullptr;
}

void DISPLAY_ATTRIB::update_revision() {
    // The backup must hold the old number, because roll_notify compares the two copies to see
    // whether the display has changed between them.
    backup();
    ++revision_;
}

void DISPLAY_ATTRIB::lose() {
    // Dropping the records passes entity() to the contexts, so it runs before the base class's
    // part of lose.
    erase_owner();
    ATTRIB_KW::lose();
}

void DISPLAY_ATTRIB::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CREATE_BULLETIN) {
        erase_owner();
    } else if (type == CHANGE_BULLETIN && other != nullptr && is_DISPLAY_ATTRIB(other)) {
        auto *copy = static_cast<DISPLAY_ATTRIB *>(other);
        // Equal revisions mean the pictures fit both states, so they are exchanged rather than
        // rebuilt. If update_revision ran after the backup, the copies hold for example 2 and 1,
        // and the pictures are erased instead.
        if (copy->revision_ == revision_) {
            // The pictures stay with whichever copy is live after the roll.
            rendering_context_data *const mine = records_;
            records_ = copy->records_;
            copy->records_ = mine;
            // Each cursor would now point into the list held by the other copy.
            cursor_ = nullptr;
            copy->cursor_ = nullptr;
        } else {
            erase_owner();
        }
    }
}

void DISPLAY_ATTRIB::save_common(ENTITY_LIST &list) const {
    write_id_level("display_attribute", DISPLAY_ATTRIB_LEVEL);
    ATTRIB_KW::save_common(list);
    // Only the number is saved; the records point to live contexts and mean nothing in a file.
    write_int(revision_);
}

void DISPLAY_ATTRIB::restore_common() {
    ATTRIB_KW::restore_common();
    // Restored entities are shown nowhere yet: no records, and any revision begins again at 1.
    revision_ = read_int() != 0 ? 1 : 0;
    records_ = nullptr;
    cursor_ = nullptr;
}

void DISPLAY_ATTRIB::fix_common(ENTITY **array) { ATTRIB_KW::fix_common(array); }

void DISPLAY_ATTRIB::copy_common(ENTITY_LIST &list, DISPLAY_ATTRIB const *from) {
    // A copied entity is not displayed: the copy is empty.
    ATTRIB_KW::copy_common(list, from);
    revision_ = 0;
}

void DISPLAY_ATTRIB::copy_scan(ENTITY_LIST &list) const { ATTRIB_KW::copy_scan(list); }

void DISPLAY_ATTRIB::debug_ent(FILE *fp) const {
    ATTRIB_KW::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_int("Display revision", revision_, fp);
}
