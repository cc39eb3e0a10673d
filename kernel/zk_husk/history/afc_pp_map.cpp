/*
 * Stores a value at the index the key set gives its key, so both arrays must be changed together.
 */
#include "kernel/zk_husk/history/afc_pp_map.h"

void AfcPPMapBase::put(void *key, void *value) {
    int const i = keys_.add(key);
    if (i >= 0)
        values_[i] = value;
}

void *AfcPPMapBase::get(void const *key) const {
    int const i = keys_.lookup(key);
    return i >= 0 ? values_.get(i) : nullptr;
}

int AfcPPMapBase::remove(void *key) {
    // Looked up first: once the key is gone, its index is lost.
    int const i = keys_.lookup(key);
    if (i >= 0)
        values_.removeAtIndex(i);
    return keys_.remove(key);
}

void AfcPPMapBase::clear() {
    keys_.clear();
    values_.clear(0);
}
