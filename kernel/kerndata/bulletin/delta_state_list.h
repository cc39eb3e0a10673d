#pragma once
// Typed pointer lists of delta states and of history streams.

#include "kernel/kernutil/list/void_list.h"

class DELTA_STATE;
class HISTORY_STREAM;

class DELTA_STATE_LIST {
    VOID_LIST list_;

public:
    int add(DELTA_STATE *d) { return list_.add(d); }
    int lookup(DELTA_STATE const *d) const { return list_.lookup(d); }
    int remove(DELTA_STATE const *d) { return list_.remove(d); }
    int count() const { return list_.count(); }
    int iteration_count() const { return list_.iteration_count(); }
    // LIST_ENTRY_DELETED for a removed slot, null past the end.
    DELTA_STATE *operator[](int i) const { return (DELTA_STATE *)list_[i]; }
    void init() const { list_.init(); }
    DELTA_STATE *next() const { return (DELTA_STATE *)list_.next(); }
    void clear() { list_.clear(); }
};

class HISTORY_STREAM_LIST {
    VOID_LIST list_;

public:
    int add(HISTORY_STREAM *s) { return list_.add(s); }
    int lookup(HISTORY_STREAM const *s) const { return list_.lookup(s); }
    int remove(HISTORY_STREAM const *s) { return list_.remove(s); }
    int count() const { return list_.count(); }
    int iteration_count() const { return list_.iteration_count(); }
    HISTORY_STREAM *operator[](int i) const { return (HISTORY_STREAM *)list_[i]; }
    void init() const { list_.init(); }
    HISTORY_STREAM *next() const { return (HISTORY_STREAM *)list_.next(); }
    void clear() { list_.clear(); }
};
