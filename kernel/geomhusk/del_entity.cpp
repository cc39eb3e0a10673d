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

#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// The entities reached from the one deleted, each once and in the order of first reach: the
// order a list filled by every member's copy scan would have. Each member scans into a short
// scratch list; membership is one probe of a table of pointers instead of a walk of a long
// list's chains.
class reach_order {
    std::vector<ENTITY *> order_;
    std::vector<ENTITY *> slots_;  // open addressing, kept at most half full; null is free
    size_t mask_ = 0;
    int bits_ = 0;

    size_t home(ENTITY const *e) const {
        // Entities made one after another lie near each other: low bits dropped, high folded in.
        uintptr_t const k = (uintptr_t)e;
        return (size_t)((k >> 4) ^ (k >> (4 + bits_))) & mask_;
    }
    void place(ENTITY *e) {
        size_t i = home(e);
        while (slots_[i] != nullptr)
            i = (i + 1) & mask_;
        slots_[i] = e;
    }
    void grow() {
        size_t const n = slots_.empty() ? 256 : 2 * slots_.size();
        std::vector<ENTITY *> old(n, nullptr);
        old.swap(slots_);
        mask_ = n - 1;
        bits_ = __builtin_ctzll((unsigned long long)n);
        for (ENTITY *e : old)
            if (e != nullptr)
                place(e);
    }

public:
    reach_order() { order_.reserve(128); }
    // Empty again for the next deletion; a table grown large for a big one is let go.
    void reset() {
        order_.clear();
        if (slots_.size() > 4096) {
            std::vector<ENTITY *>().swap(slots_);
            mask_ = 0;
            bits_ = 0;
        } else {
            std::fill(slots_.begin(), slots_.end(), nullptr);
        }
    }
    // Adds e when it is new; nulls and removed slots are never members.
    void add(ENTITY *e) {
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            return;
        if (2 * (order_.size() + 1) > slots_.size())
            grow();
        size_t i = home(e);
        for (; slots_[i] != nullptr; i = (i + 1) & mask_)
            if (slots_[i] == e)
                return;
        slots_[i] = e;
        order_.push_back(e);
        // Its own scan comes later: asked for now, its memory arrives while others are scanned.
        __builtin_prefetch(e);
    }
    size_t size() const { return order_.size(); }
    ENTITY *operator[](size_t i) const { return order_[i]; }
};

// What del_entity holds while it works: freed on the way out, also when an error unwinds past
// the scan.
struct deletion {
    reach_order reached;
    ENTITY_LIST scan;
    std::vector<ENTITY *> doomed;
};

// The last deletion's workspace, kept for the next (a deletion that a loss starts meanwhile
// makes its own).
constinit deletion *spare_work = nullptr;

void put_back(deletion *work) {
    if (work == nullptr)
        return;
    if (spare_work != nullptr) {
        delete work;
        return;
    }
    work->reached.reset();
    work->scan.reset();
    work->doomed.clear();
    spare_work = work;
}

}  // namespace

void del_entity(ENTITY *e) {
    if (e == nullptr)
        return;
    deletion *work = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work = spare_work != nullptr ? std::exchange(spare_work, nullptr) : new deletion;
        reach_order &reached = work->reached;
        reached.add(e);
        // The order grows as each member adds what it references.
        for (size_t i = 0; i < reached.size(); ++i) {
            work->scan.reset();
            reached[i]->copy_scan(work->scan);
            for (int j = 0, n = work->scan.count(); j < n; ++j)
                reached.add(work->scan[j]);
        }
        std::vector<ENTITY *> &doomed = work->doomed;
        doomed.reserve(reached.size());
        for (size_t i = 0; i < reached.size(); ++i) {
            ENTITY *r = reached[i];
            if (r != e && (r->deletable() || goes_along(r)))
                doomed.push_back(r);
        }
        doomed.push_back(e);
        for (size_t i = 0; i < doomed.size(); ++i) {
            if (i + 4 < doomed.size())
                __builtin_prefetch(doomed[i + 4]);
            ENTITY *d = doomed[i];
            if (lost_already(d))
                continue;
            d->backup();
            d->lose();
        }
    EXCEPTION_CATCH(true)
        put_back(work);
    EXCEPTION_END
}
