#pragma once
// StreamFinder: answers the history stream an entity belongs to. The application derives one
// and implements findStream, normally through findStreamFromAttribute; what it learns goes
// into the map, which each distribution clears first.

#include "kernel/zk_husk/history/entity_stream_map.h"

class ENTITY;
class HISTORY_STREAM;

class StreamFinder {
    ENTITYHISTORY_STREAMAfcPPMap *map_;

public:
    StreamFinder();
    StreamFinder(StreamFinder const &other);
    StreamFinder &operator=(StreamFinder const &other);
    // Virtual, so that a finder deleted through its base frees what the application's holds.
    virtual ~StreamFinder();

    virtual HISTORY_STREAM *findStream(ENTITY *e) = 0;

    // The stream of the attribute of the entity's top owner (mapping e and what it reaches),
    // else what the map says.
    HISTORY_STREAM *findStreamFromAttribute(ENTITY *e);
    HISTORY_STREAM *findInStreamMap(ENTITY *e) const;
    // Maps e and everything it reaches by copy scan to s; HM_ENTITY_IN_TWO_STREAMS when e is
    // mapped to another stream already.
    void addToStreamMap(ENTITY *e, HISTORY_STREAM *s);
    // The geometry of a vertex, coedge, edge or face, and the transform of a body.
    void addGeometryFromTopology(ENTITY *e, HISTORY_STREAM *s);
    void clearMap();
    ENTITYHISTORY_STREAMAfcPPMap const &map() const { return *map_; }

protected:
    ENTITY *findOwningEntity(ENTITY *e) const;
};
