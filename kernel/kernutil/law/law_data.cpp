/*
 * Counts the uses of law data items, numbers the items while a law's text is being listed, and
 * keeps the registry of data prototypes. During a listing string() takes a use of the item, puts
 * it on a chain and writes the next index after its symbol. Then finish() hands those uses to the
 * caller or gives them back. The chain, the counter and the registry are shared by the whole
 * process.
 */
#include "kernel/kernutil/law/law_data.h"

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/law_text.h"

namespace {
// Listing state, process-wide: -1 when no listing is under way.
int listing_counter = -1;
law_data_node *listed_items = nullptr;  // newest first
law_data_list *data_prototypes = nullptr;

void drop_listed() {
    while (listed_items) {
        law_data_node *n = listed_items;
        // Unlinked before remove(), which may run the item's destructor, so the chain is already
        // whole by then.
        listed_items = n->next;
        n->item->remove();
        delete n;
    }
}
}  // namespace

// The creator holds the first use, so a new item needs one remove() even when nobody else added a
// use.
law_data::law_data() : use_count_(1) {}

law_data::~law_data() {}

void law_data::remove() {
    if (--use_count_ == 0)
        delete this;
}

void law_data::save() { sys_error(LAW_DATA_SAVE); }

char *law_data::string(int form) {
    if (listing_counter < 0)
        return law_text_copy(symbol(form));
    // This use belongs to the chain and keeps the item alive until the listing ends. An item met
    // twice is listed twice: it reads EDGE1 and EDGE2 and fills two places.
    add();
    listed_items = new law_data_node(this, listed_items);
    ++listing_counter;
    return law_text_printf("%s%d", symbol(form), listing_counter);
}

int law_data::date() { return 202; }

law_data_listing::law_data_listing() : active_(1), nested_(listing_counter >= 0) {
    if (nested_)
        return;
    drop_listed();
    listing_counter = 0;
}

law_data_listing::~law_data_listing() {
    if (active_ && !nested_) {
        drop_listed();
        listing_counter = -1;
    }
}

void law_data_listing::finish(law_data ***items, int *count) {
    // The items stay on the chain for the outer listing, which numbers and hands them out with its
    // own.
    if (nested_) {
        if (items)
            *items = nullptr;
        if (count)
            *count = 0;
        active_ = 0;
        return;
    }
    int n = 0;
    for (law_data_node *p = listed_items; p; p = p->next)
        ++n;
    law_data **list = n > 0 ? new law_data *[n] : nullptr;
    int i = n;
    // The newest item comes off first, so the array fills from its end: of three items the third
    // goes to place 2 and the first to place 0. Index k in the text is thus place k - 1.
    while (listed_items) {
        law_data_node *p = listed_items;
        listed_items = p->next;
        if (items)
            list[--i] = p->item;
        else
            p->item->remove();
        delete p;
    }
    if (items)
        *items = list;
    else
        delete[] list;
    if (count)
        *count = n;
    listing_counter = -1;
    active_ = 0;
}

// Takes over the creator's use of d without adding one; clear_law_data_list() gives it back.
law_data_list::law_data_list(law_data *d) : item(d), next(data_prototypes) { data_prototypes = this; }

law_data_list *law_data_list_head() { return data_prototypes; }

void clear_law_data_list() {
    while (data_prototypes) {
        law_data_list *n = data_prototypes;
        data_prototypes = n->next;
        if (n->item)
            n->item->remove();
        delete n;
    }
}
