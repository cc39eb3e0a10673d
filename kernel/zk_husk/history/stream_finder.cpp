/*
 * Works out which history stream an entity belongs to and remembers the answer. A lookup climbs to
 * the top owner and reads the stream attached there; a hit is mapped for the entity and what it
 * reaches, and a miss falls back on what earlier calls mapped. Answers can therefore depend on the
 * order of lookups since the map was last cleared. Mapping an entity and mapping its geometry call
 * each other, and the chain ends at geometry, which has none of its own here.
 */
#include "kernel/zk_husk/history/stream_finder.h"

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/zk_husk/history/history_errmod.h"
#include "kernel/zk_husk/history/history_manager.h"

namespace {
// Hashed from the start.
constexpr int finder_map_capacity = 10001;
}  // namespace

StreamFinder::StreamFinder() : map_(new ENTITYHISTORY_STREAMAfcPPMap(finder_map_capacity)) {}

// The copy gets a map object of its own, because each finder's destructor deletes the map it
// holds.
StreamFinder::StreamFinder(StreamFinder const &other) : map_(new ENTITYHISTORY_STREAMAfcPPMap(*other.map_)) {}

StreamFinder &StreamFinder::operator=(StreamFinder const &other) {
    if (this != &other)
        *map_ = *other.map_;
    return *this;
}

StreamFinder::~StreamFinder() { delete map_; }

ENTITY *StreamFinder::findOwningEntity(ENTITY *e) const {
    if (e == nullptr)
        return nullptr;
    // Owner chains are short; a damaged one that loops must not hang.
    int steps = 0;
    while (ENTITY *o = e->owner()) {
        if (o == e || ++steps > 1000000)
            break;
        e = o;
    }
    return e;
}

HISTORY_STREAM *StreamFinder::findStreamFromAttribute(ENTITY *e) {
    ENTITY *top = findOwningEntity(e);
    HISTORY_STREAM *s = top ? HISTORY_MANAGER::getAttachedStream(top) : nullptr;
    // Without an attached stream, e still gets an answer if an earlier call mapped it, for
    // instance as something another entity references.
    if (s == nullptr)
        return findInStreamMap(e);
    addToStreamMap(e, s);
    return s;
}

HISTORY_STREAM *StreamFinder::findInStreamMap(ENTITY *e) const { return e ? map_->get(e) : nullptr; }

void StreamFinder::addToStreamMap(ENTITY *e, HISTORY_STREAM *s) {
    HISTORY_STREAM *mapped = findInStreamMap(e);
    if (mapped && mapped != s) {
        sys_error(HM_ENTITY_IN_TWO_STREAMS);
        return;
    }
    // An entity already mapped to s is not scanned again, which saves the walk on repeated
    // lookups.
    if (mapped == nullptr && e && s) {
        map_->put(e, s);
        ENTITY_LIST *reached = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            reached = new ENTITY_LIST;
            reached->add(e);
            // The list grows as each member adds what it references.
            for (int i = 0; i < reached->count(); ++i) {
                ENTITY *r = (*reached)[i];
                if (r == nullptr || r == LIST_ENTRY_DELETED)
                    continue;
                map_->put(r, s);
                // Appends what r references to the list being walked. An entity list holds an
                // entity once, so reference cycles still let the loop end.
                r->copy_scan(*reached);
            }
        EXCEPTION_CATCH(true)
            delete reached;
        EXCEPTION_END
    }
    // Also done for an entity that was mapped before, so the scan above may be skipped but its
    // geometry is still looked at.
    if (e && s)
        addGeometryFromTopology(e, s);
}

void StreamFinder::addGeometryFromTopology(ENTITY *e, HISTORY_STREAM *s) {
    if (e == nullptr)
        return;
    int const type = e->identity(0);
    ENTITY *geometry = nullptr;
    if (type == VERTEX_TYPE)
        geometry = static_cast<VERTEX *>(e)->geometry();
    else if (type == COEDGE_TYPE)
        geometry = static_cast<COEDGE *>(e)->geometry();
    else if (type == EDGE_TYPE)
        geometry = static_cast<EDGE *>(e)->geometry();
    else if (type == FACE_TYPE)
        geometry = static_cast<FACE *>(e)->geometry();
    else if (type == BODY_TYPE)
        geometry = reinterpret_cast<ENTITY *>(static_cast<BODY *>(e)->transform());
    // Stays null for other types and for topology that has no geometry yet; then nothing is
    // mapped.
    if (geometry)
        addToStreamMap(geometry, s);
}

void StreamFinder::clearMap() { map_->clear(); }
