#pragma once
// ENTITYHISTORY_STREAMAfcPPMap: the pointer map typed for entities and the streams they belong
// to, as the stream finder keeps it.

#include "kernel/zk_husk/history/afc_pp_map.h"

class ENTITY;
class HISTORY_STREAM;

class ENTITYHISTORY_STREAMAfcPPMap : public AfcPPMapBase {
public:
    explicit ENTITYHISTORY_STREAMAfcPPMap(int capacity = 100, AfcHashFunction hash = nullptr,
                                          AfcEqualFunction equal = nullptr)
        : AfcPPMapBase(capacity, hash, equal) {}

    void put(ENTITY *e, HISTORY_STREAM *s) { AfcPPMapBase::put(e, s); }
    HISTORY_STREAM *get(ENTITY const *e) const { return (HISTORY_STREAM *)AfcPPMapBase::get(e); }
    int lookup(ENTITY const *e) const { return AfcPPMapBase::lookup(e); }
    int remove(ENTITY *e) { return AfcPPMapBase::remove(e); }
    ENTITY *key(int i) const { return (ENTITY *)AfcPPMapBase::key(i); }
    HISTORY_STREAM *value(int i) const { return (HISTORY_STREAM *)AfcPPMapBase::value(i); }
};
