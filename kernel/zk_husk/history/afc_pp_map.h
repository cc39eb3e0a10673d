#pragma once
// AfcPPMapBase: a map from pointers to pointers, a pointer set of keys and a parallel array of
// values (value i belongs to key i). Relocatable like its parts.

#include "kernel/zk_husk/history/afc_ptr_set.h"

class AfcPPMapBase {
    AfcPtrSetBase keys_;
    AfcPtrArrayBase values_;

public:
    explicit AfcPPMapBase(int capacity = 32, AfcHashFunction hash = nullptr, AfcEqualFunction equal = nullptr)
        : keys_(capacity, hash, equal), values_(capacity, 1) {}
    AfcPPMapBase(AfcPPMapBase const &other) = default;
    AfcPPMapBase &operator=(AfcPPMapBase const &other) = default;
    ~AfcPPMapBase() = default;

    // Adds the key when absent; replaces the value of a present one.
    void put(void *key, void *value);
    // Null when absent.
    void *get(void const *key) const;
    int lookup(void const *key) const { return keys_.lookup(key); }
    // Removes the key and its value, compacting both; the keys' result.
    int remove(void *key);
    int length() const { return keys_.length(); }
    void *key(int i) const { return keys_.get(i); }
    void *value(int i) const { return values_.get(i); }
    void clear();
};
