/*
 * Each operation is handed to a LIST_HEADER that the first add makes, so a list never added to is
 * one null pointer and answers -1, 0 or null by itself.
 */
#include "kernel/kernutil/list/void_list.h"

namespace {
constinit VOID_LIST null_void_list;
}  // namespace

template <>
VOID_LIST &null_ref_object<VOID_LIST>() {
    return null_void_list;
}

VOID_LIST::~VOID_LIST() { delete header_; }

void VOID_LIST::clear() {
    delete header_;
    // Nulled so that the destructor does not delete it again; the next add starts from index 0.
    header_ = nullptr;
}

int VOID_LIST::add(void *p) {
    // The null list is one shared object: an item added here would show through every null
    // reference.
    if (is_null_ref(*this))
        return -1;
    if (header_ == nullptr)
        header_ = new LIST_HEADER;
    if (list_item_invalid(p))
        return -1;
    return header_->add(p);
}

int VOID_LIST::lookup(void const *p) const {
    if (header_ == nullptr || list_item_invalid(p))
        return -1;
    return header_->lookup(p);
}

int VOID_LIST::remove(void const *p) {
    if (header_ == nullptr || list_item_invalid(p))
        return -1;
    return header_->remove(p);
}

int VOID_LIST::count() const { return header_ ? header_->count() : 0; }

int VOID_LIST::iteration_count() const { return header_ ? header_->iteration_count() : 0; }

void *VOID_LIST::operator[](int i) const { return header_ ? header_->at(i) : nullptr; }

void VOID_LIST::init() const {
    if (header_)
        header_->init();
}

void *VOID_LIST::next() const { return header_ ? header_->next() : nullptr; }
