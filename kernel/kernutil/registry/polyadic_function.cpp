/*
 * Keeps registrations in a tree of sorted sibling lists, one level for each key, and finds them by
 * walking down it. Constructors go through enrol, which makes the header and inner entries as
 * needed and links the object itself in at the last level; the destructor unlinks it and removes
 * what that leaves empty. Both advance a shared generation number, which makes the remembered
 * two-key answers stale at once. find_diadic_function_entry tries that table first and falls back
 * to the tree walk.
 */
#include "kernel/kernutil/registry/polyadic_function.h"

#include <array>
#include <stdint.h>

#include "kernel/kernutil/registry/diadic_answers.h"

// Starts at 1 while the zeroed slots below carry 0, so an unused slot can't pass for an answer.
// Both are constant-initialised because static registrations in other files may be constructed
// first.
constinit unsigned long polyadic_registry_generation = 1;
constinit diadic_answer diadic_answers[diadic_answer_slots] = {};

polyadic_function_entry::polyadic_function_entry(int key, polyadic_function_entry *parent,
                                                 polyadic_function_header **header)
    : next_(nullptr), first_child_(nullptr), key_(key), parent_(parent), header_(header) {}

polyadic_function_entry::polyadic_function_entry(int n, int const *keys,
                                                 polyadic_function_header *&header)
    : next_(nullptr), first_child_(nullptr), key_(0), parent_(nullptr), header_(nullptr) {
    enrol(n, keys, header);
}

void polyadic_function_entry::enrol(int n, int const *keys, polyadic_function_header *&header) {
    ++polyadic_registry_generation;
    if (n < 1 || keys == nullptr)
        return;
    if (header == nullptr)
        header = new polyadic_function_header{n, nullptr};
    else if (header->key_count != n) {
        // Only the key is kept: parent_ and header_ stay null, which the destructor takes as not
        // being linked anywhere.
        key_ = keys[n - 1];
        return;
    }
    polyadic_function_entry **level = &header->first;
    polyadic_function_entry *parent = nullptr;
    for (int i = 0; i < n; ++i) {
        int const k = keys[i];
        polyadic_function_entry *before = nullptr;
        polyadic_function_entry *at = *level;
        // Stops at the first equal key, so a new leaf lands ahead of its duplicates and a search
        // meets the latest one first.
        while (at && at->key_ < k) {
            before = at;
            at = at->next_;
        }
        polyadic_function_entry *entry;
        if (i < n - 1) {
            if (at && at->key_ == k) {
                parent = at;
                level = &at->first_child_;
                continue;
            }
            // The entry gets the address of the registry's pointer, not the header itself, so
            // pruning can set that pointer back to null.
            entry = new polyadic_function_entry(k, parent, &header);
        } else {
            for (polyadic_function_entry *e = at; e && e->key_ == k; e = e->next_)
                if (e == this)
                    return;
            entry = this;
            key_ = k;
            parent_ = parent;
            header_ = &header;
        }
        entry->next_ = at;
        if (before)
            before->next_ = entry;
        else
            *level = entry;
        parent = entry;
        level = &entry->first_child_;
    }
}

polyadic_function_entry::~polyadic_function_entry() {
    ++polyadic_registry_generation;
    polyadic_function_entry **level;
    if (parent_)
        level = &parent_->first_child_;
    else if (header_ && *header_)
        level = &(*header_)->first;
    else
        return;
    polyadic_function_entry *before = nullptr;
    polyadic_function_entry *at = *level;
    while (at && at != this) {
        before = at;
        at = at->next_;
    }
    if (at == nullptr)
        return;
    if (before)
        before->next_ = next_;
    else if (next_)
        *level = next_;
    else {
        // The level is now empty: prune it upwards.
        *level = nullptr;
        // The parent's child link is already null; its own destructor unlinks it and may carry on
        // upwards. Removing the sole entry under (2, 7) deletes the inner entry 2 and, if no other
        // top-level key remains, the header.
        if (parent_)
            delete parent_;
        else {
            delete *header_;
            *header_ = nullptr;
        }
    }
    next_ = nullptr;
    parent_ = nullptr;
    header_ = nullptr;
}

polyadic_function_entry *find_polyadic_function_entry(int n, int const *keys,
                                                      polyadic_function_header *header) {
    if (header == nullptr || keys == nullptr || n < 1 || header->key_count != n)
        return nullptr;
    polyadic_function_entry *at = header->first;
    for (int i = 0;; ++i) {
        while (at && at->key() < keys[i])
            at = at->next();
        if (at == nullptr || at->key() != keys[i])
            return nullptr;
        if (i == n - 1)
            return at;
        at = at->first_child();
    }
}

monadic_function_entry::monadic_function_entry(int key, polyadic_function_header *&header)
    : polyadic_function_entry(1, &key, header) {}

monadic_function_entry *find_monadic_function_entry(int key, polyadic_function_header *header) {
    return static_cast<monadic_function_entry *>(find_polyadic_function_entry(1, &key, header));
}

// The temporary array lives until the base constructor returns, which is long enough because enrol
// only reads the keys.
diadic_function_entry::diadic_function_entry(int key1, int key2,
                                             polyadic_function_header *&header)
    : polyadic_function_entry(2, std::array<int, 2>{key1, key2}.data(), header) {}

diadic_function_entry *find_diadic_function_entry(int key1, int key2,
                                                  polyadic_function_header *header) {
    diadic_answer &a = diadic_answers[diadic_answer_slot(key1, key2, header)];
    if (a.generation == polyadic_registry_generation && a.header == header && a.key1 == key1 && a.key2 == key2)
        return a.entry;
    int const keys[2] = {key1, key2};
    auto *e = static_cast<diadic_function_entry *>(find_polyadic_function_entry(2, keys, header));
    // A null result is stored too, so repeated misses skip the walk until a registry changes;
    // look-ups sharing a slot overwrite each other.
    a = diadic_answer{header, key1, key2, polyadic_registry_generation, e};
    return e;
}
