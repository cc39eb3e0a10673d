#include "kernel/geomhusk/del_entity.h"

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

namespace {

// Lost already in this operation (by the loss of an owner): losing it again would raise, and
// unrecorded it would be gone.
bool lost_already(ENTITY *e) {
    BULLETIN_TYPE t = bulletin_type(e->rollback());
    return e->rollback() != nullptr && (t == DELETE_BULLETIN || t == NO_BULLETIN);
}

// Reached, held by nothing and lost by no owner: a record of an unknown type (named through
// data kept unread), or geometry no one uses. It goes with what reached it, or nothing ever
// would lose it.
bool goes_along(ENTITY const *r) {
    if (r->held_by_others())
        return false;
    if (r->unknown_text() != nullptr && r->identity() == ENTITY_TYPE)
        return true;
    return is_APOINT(r) || is_CURVE(r) || is_SURFACE(r) || is_PCURVE(r);
}

// Reads a list that may grow, in order, a few entries ahead of their use, asking for each
// entity's memory as its entry is read: each entry is read once and in order, so the list's
// own steps only go forward.
class read_ahead {
    ENTITY_LIST &list_;
    ENTITY *ring_[8] = {};
    int read_ = 0;

public:
    explicit read_ahead(ENTITY_LIST &list) : list_(list) {}
    // Entry i, for i below the count and never below the one asked before.
    ENTITY *operator[](int i) {
        int const n = list_.count();
        while (read_ < n && read_ <= i + 4) {
            ENTITY *p = list_[read_];
            if (p != nullptr && p != LIST_ENTRY_DELETED)
                __builtin_prefetch(p);
            ring_[read_ & 7] = p;
            ++read_;
        }
        return ring_[i & 7];
    }
};

}  // namespace

void del_entity(ENTITY *e) {
    if (e == nullptr)
        return;
    ENTITY_LIST *reached = nullptr;
    ENTITY_LIST *doomed = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        reached = new ENTITY_LIST;
        doomed = new ENTITY_LIST;
        reached->add(e);
        read_ahead scanning(*reached);
        for (int i = 0; i < reached->count(); ++i) {
            ENTITY *r = scanning[i];
            if (r && r != LIST_ENTRY_DELETED)
                r->copy_scan(*reached);
        }
        read_ahead choosing(*reached);
        for (int i = 0; i < reached->count(); ++i) {
            ENTITY *r = choosing[i];
            if (r && r != LIST_ENTRY_DELETED && r != e && (r->deletable() || goes_along(r)))
                doomed->add(r);
        }
        doomed->add(e);
        read_ahead losing(*doomed);
        for (int i = 0; i < doomed->count(); ++i) {
            ENTITY *d = losing[i];
            if (d == nullptr || d == LIST_ENTRY_DELETED || lost_already(d))
                continue;
            d->backup();
            d->lose();
        }
    EXCEPTION_CATCH(true)
        delete doomed;
        delete reached;
    EXCEPTION_END
}
