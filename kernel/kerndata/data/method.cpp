/*
 * Keeps one process-wide sorted list of counted entries for pairs of method name and argument id,
 * and lets method tables use an entry's number as a slot index. Making a METHOD_ID finds or
 * creates the entry and takes a use of it; METHOD_TABLE::add takes another for a filled slot. An
 * entry goes away with its last use, and its number is not handed out again.
 */
#include "kernel/kerndata/data/method.h"

#include <string.h>

namespace {

// Set before any dynamic initialiser runs, so that a static METHOD_ID in another file can already
// insert here.
constinit METHOD_ENTRY *entry_list = nullptr;
constinit int next_index = 0;

char *copy_text(char const *s) {
    if (s == nullptr)
        s = "";
    size_t n = strlen(s) + 1;
    char *c = new char[n];
    memcpy(c, s, n);
    return c;
}

// Byte order as unsigned characters, as strcmp does.
int compare(char const *a, char const *b) { return strcmp(a ? a : "", b ? b : ""); }

}  // namespace

METHOD_ENTRY *get_method_entry_list() { return entry_list; }

METHOD_ENTRY::METHOD_ENTRY(char const *name, char const *arg_id, METHOD_ENTRY **link)
    : name_(copy_text(name)), arg_id_(copy_text(arg_id)), index_(next_index++), use_count_(0),
      next_(nullptr) {
    if (link) {
        next_ = *link;
        *link = this;
    }
}

METHOD_ENTRY::~METHOD_ENTRY() {
    for (METHOD_ENTRY **link = &entry_list; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
    delete[] name_;
    delete[] arg_id_;
}

void METHOD_ENTRY::remove() {
    if (--use_count_ <= 0)
        delete this;
}

METHOD_ENTRY *METHOD_ENTRY::lookup(int n) {
    for (METHOD_ENTRY *e = entry_list; e; e = e->next_)
        if (e->index_ == n)
            return e;
    return nullptr;
}

METHOD_ENTRY *METHOD_ENTRY::lookup(char const *name, char const *arg_id) {
    METHOD_ENTRY **link = &entry_list;
    for (; *link; link = &(*link)->next_) {
        int c = compare((*link)->name_, name);
        // The first greater entry ends the search, and link is then the place to insert that keeps
        // the order. With ("a", "x") and ("c", "x") listed, a search for ("b", "x") stops at "c"
        // and links in before it.
        if (c > 0)
            break;
        if (c == 0) {
            int d = compare((*link)->arg_id_, arg_id);
            if (d > 0)
                break;
            if (d == 0)
                return *link;
        }
    }
    return new METHOD_ENTRY(name, arg_id, link);
}

METHOD_ID::METHOD_ID(char const *name, char const *arg_id)
    : entry_(METHOD_ENTRY::lookup(name, arg_id)) {
    entry_->add();
}

METHOD_ID::METHOD_ID(METHOD_ID const &other) : entry_(other.entry_) {
    if (entry_)
        entry_->add();
}

METHOD_ID &METHOD_ID::operator=(METHOD_ID const &other) {
    METHOD_ENTRY *old = entry_;
    entry_ = other.entry_;
    // Assigning a handle to itself takes a sole use from 1 to 2 and back to 1; removing first
    // would delete the entry.
    if (entry_)
        entry_->add();
    if (old)
        old->remove();
    return *this;
}

METHOD_ID::~METHOD_ID() {
    if (entry_)
        entry_->remove();
}

char const *METHOD_ID::name() const { return entry_ ? entry_->name() : nullptr; }
char const *METHOD_ID::arg_id() const { return entry_ ? entry_->arg_id() : nullptr; }
int METHOD_ID::index() const { return entry_ ? entry_->index() : -1; }

char const *METHOD_ARGS::id() const { return ""; }
METHOD_ARGS::~METHOD_ARGS() = default;
char const *VOID_ARGS::id() const { return "void"; }

METHOD_TABLE::~METHOD_TABLE() {
    for (int i = 0; i < slots_; ++i)
        if (table_[i])
            if (METHOD_ENTRY *e = METHOD_ENTRY::lookup(i))
                e->remove();
    delete[] table_;
    table_ = nullptr;
    slots_ = 0;
}

METHOD_FUNCTION METHOD_TABLE::add(METHOD_ID const &id, METHOD_FUNCTION fn) {
    int n = id.index();
    if (n < 0)
        return nullptr;
    if (n >= slots_) {
        // Spare slots save regrowing for the next few numbers: n = 7 in an empty table gives slots
        // 0 to 11.
        int grown = n + 5;
        METHOD_FUNCTION *t = new METHOD_FUNCTION[grown];
        for (int i = 0; i < grown; ++i)
            t[i] = i < slots_ ? table_[i] : nullptr;
        delete[] table_;
        table_ = t;
        slots_ = grown;
    }
    METHOD_FUNCTION old = table_[n];
    table_[n] = fn;
    // A slot holds one use while it is filled; replacing one function by another leaves the count
    // alone.
    if (old == nullptr && fn != nullptr)
        id.entry()->add();
    else if (old != nullptr && fn == nullptr)
        id.entry()->remove();
    return old;
}

METHOD_FUNCTION METHOD_TABLE::find(METHOD_ID const &id) const {
    int n = id.index();
    if (n < 0 || n >= slots_)
        return nullptr;
    return table_[n];
}
