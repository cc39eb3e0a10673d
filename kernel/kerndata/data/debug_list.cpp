/*
 * Keeps numbered entity lists on one global chain and prints what has not been printed yet. The
 * constructor appends a list and stores its address in the owner's pointer; the destructor undoes
 * both. lookup hands out positions as numbers, and debug_list resumes at the first unprinted
 * position.
 */
#include "kernel/kerndata/data/debug_list.h"

#include <ctype.h>
#include <string.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {

constinit DEBUG_LIST *chain_head = nullptr;
// Address of the link that takes the next list: chain_head while the chain is empty, else the last
// list's next_.
constinit DEBUG_LIST **chain_tail = &chain_head;

char *copy_name(char const *s) {
    if (s == nullptr)
        return nullptr;
    size_t n = strlen(s) + 1;
    char *c = new char[n];
    memcpy(c, s, n);
    return c;
}

}  // namespace

DEBUG_LIST *get_debug_lists() { return chain_head; }

DEBUG_LIST::DEBUG_LIST(DEBUG_LIST *&owner, char const *name)
    : next_(nullptr), owner_(&owner), name_(copy_name(name)), next_to_print_(0) {
    owner = this;
    *chain_tail = this;
    chain_tail = &next_;
}

DEBUG_LIST::~DEBUG_LIST() {
    if (owner_ && *owner_ == this)
        *owner_ = nullptr;
    // Unlink from the chain (clear_debug_lists empties it from the front).
    for (DEBUG_LIST **link = &chain_head; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            // The last list's next_ goes with it, so the tail falls back to the link that held the
            // list.
            if (chain_tail == &next_)
                chain_tail = link;
            break;
        }
    }
    delete[] name_;
}

int DEBUG_LIST::size_list() const {
    int total = 0;
    for (int i = 0; ENTITY *e = fetch(i); ++i)
        total += e->size();
    return total;
}

void DEBUG_LIST::debug(ENTITY const *e, FILE *fp) const { e->debug_ent(fp); }

int DEBUG_LIST::lookup(ENTITY const *e, int add) {
    if (e == nullptr)
        return -1;
    return add == 1 ? entities_.add(const_cast<ENTITY *>(e)) : entities_.lookup(e);
}

int DEBUG_LIST::count() const { return entities_.count(); }

ENTITY *DEBUG_LIST::fetch(int i) const {
    if (i < 0 || i >= entities_.count())
        return nullptr;
    return entities_[i];
}

char const *DEBUG_LIST::print_name() const {
    if (name_)
        return name_;
    ENTITY *first = fetch(0);
    return first ? first->type_name() : "";
}

int DEBUG_LIST::debug_list(FILE *fp) {
    if ((name_ && name_[0] == '\0') || fetch(next_to_print_) == nullptr)
        return 0;
    if (fp) {
        obri_fprintf(fp, "================ ");
        for (char const *c = print_name(); *c; ++c)
            obri_fprintf(fp, "%c", toupper((unsigned char)*c));
        obri_fprintf(fp, " LIST ================\n\n");
    }
    int i = next_to_print_;
    // fetch checks the count on each pass, so entities added while printing are printed in the
    // same run.
    for (; ENTITY *e = fetch(i); ++i) {
        debug(e, fp);
        if (fp)
            obri_fprintf(fp, "\n");
    }
    // After positions 0 to 4 this is 5; it moves on even when fp is null.
    next_to_print_ = i;
    return 1;
}
