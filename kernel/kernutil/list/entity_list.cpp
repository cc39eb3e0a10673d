/*
 * Fronts a LIST_HEADER that does the storing and searching. The header is made by the first add,
 * defer_chains or keep_flat; until then, lookups and removals give -1 and iteration finds nothing.
 * When tracing is on, additions, removals and the lookup with a flag write their line before the
 * header acts.
 */
#include "kernel/kernutil/list/entity_list.h"

namespace {

// Constant-initialised, so it is usable from other files' static initialisers.
constinit ENTITY_LIST null_entity_list;

// "Add %s " and the like: the entity's type name and the entity.
void trace_entity(char const *fmt, ENTITY const *e) {
    list_trace(fmt, entity_type_name(e));
    list_trace_pointer(e);
}

}  // namespace

template <>
ENTITY_LIST &null_ref_object<ENTITY_LIST>() {
    return null_entity_list;
}

ENTITY_LIST::~ENTITY_LIST() { delete header_; }

void ENTITY_LIST::clear() {
    delete header_;
    header_ = nullptr;
}

void ENTITY_LIST::reset_any() {
    // Traced, the header goes and comes as with clear, so that the trace reads the same.
    if (header_ == nullptr || list_tracing())
        clear();
    else
        header_->reset();
}

int ENTITY_LIST::add_first(ENTITY *e) {
    // Stops the null list, one object shared by all its users, from gaining a header and entries.
    if (is_null_ref(*this))
        return -1;
    if (list_tracing()) {
        trace_entity("Add %s ", e);
        list_trace(" to entity list ");
        list_trace_pointer(this);
    }
    if (header_ == nullptr)
        header_ = new LIST_HEADER;
    // Tested after the header is made, so even a refused entity leaves the list with storage.
    if (list_item_invalid(e))
        return -1;
    return header_->add(e);
}

int ENTITY_LIST::lookup(ENTITY const *e) const {
    if (header_ == nullptr || list_item_invalid(e))
        return -1;
    return header_->lookup(e);
}

int ENTITY_LIST::lookup(ENTITY *e, int flag) {
    if (list_tracing()) {
        trace_entity("Lookup %s ", e);
        list_trace(" in void list ");
        list_trace_pointer(this);
    }
    // The cast selects the const overload, which neither traces again nor creates a header.
    return flag ? add(e) : lookup(static_cast<ENTITY const *>(e));
}

int ENTITY_LIST::remove(ENTITY const *e) {
    if (list_tracing()) {
        trace_entity("Delete %s ", e);
        list_trace(" from ENTITY_LIST ");
        list_trace_pointer(this);
    }
    if (header_ == nullptr || list_item_invalid(e))
        return -1;
    return header_->remove(e);
}

int ENTITY_LIST::remove(int i) {
    if (list_tracing()) {
        list_trace("Delete ENTITY[%d]", i);
        list_trace(" from ENTITY_LIST ");
        list_trace_pointer(this);
    }
    if (header_ == nullptr)
        return -1;
    return header_->remove(i);
}

void ENTITY_LIST::defer_chains() {
    if (is_null_ref(*this))
        return;
    if (header_ == nullptr)
        header_ = new LIST_HEADER;
    header_->defer_chains();
}

void ENTITY_LIST::keep_flat() {
    // A traced list is left as it is, without even a header being made.
    if (is_null_ref(*this) || list_tracing())
        return;
    if (header_ == nullptr)
        header_ = new LIST_HEADER;
    header_->keep_flat();
}

int ENTITY_LIST::iteration_count() const { return header_ ? header_->iteration_count() : 0; }

void ENTITY_LIST::init() const {
    if (header_)
        header_->init();
}

ENTITY *ENTITY_LIST::next() const { return header_ ? static_cast<ENTITY *>(header_->next()) : nullptr; }

// Lends the caller's cursor to the header for one step, then puts the list's own back, so nested
// walks do not disturb each other. With slots a, removed, b, index -1 yields a and index 0, then b
// and index 2.
ENTITY *ENTITY_LIST::next_from(int &index, void *&entry) const {
    if (header_ == nullptr)
        return nullptr;
    int saved_index;
    LIST_ENTRY *saved_entry;
    header_->get_cursor(saved_index, saved_entry);
    header_->set_cursor(index, static_cast<LIST_ENTRY *>(entry));
    ENTITY *e = static_cast<ENTITY *>(header_->next());
    LIST_ENTRY *at;
    header_->get_cursor(index, at);
    entry = at;
    header_->set_cursor(saved_index, saved_entry);
    return e;
}
