#include "kernel/geomhusk/del_entity.h"

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <typeinfo>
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
// order a list filled by every member's copy scan would have. Each member's references are read
// directly or scanned into a short scratch list; membership is one probe of a table of pointers
// instead of a walk of a long list's chains.
class reach_order {
    std::vector<ENTITY *> order_;  // sized to the most the table holds; the first count_ are the order
    size_t count_ = 0;
    std::vector<ENTITY *> slots_;  // open addressing, kept at most half full; null is free
    size_t mask_ = 0;
    int bits_ = 0;

    // Entities made one after another lie near each other, a class's at its item size apart:
    // a multiplicative hash spreads them, its top bits the slot.
    static size_t slot_of(uintptr_t k, int shift) { return (size_t)((k * 0x9E3779B97F4A7C15ull) >> shift); }
    size_t home(ENTITY const *e) const {
        return slot_of((uintptr_t)e, 64 - bits_);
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
        order_.resize(n / 2);
        mask_ = n - 1;
        bits_ = __builtin_ctzll((unsigned long long)n);
        for (ENTITY *e : old)
            if (e != nullptr)
                place(e);
    }

public:
    reach_order() = default;
    // Empty again for the next deletion; a table grown large for a big one is let go.
    void reset() {
        count_ = 0;
        if (slots_.size() > 4096) {
            std::vector<ENTITY *>().swap(slots_);
            std::vector<ENTITY *>().swap(order_);
            mask_ = 0;
            bits_ = 0;
        } else if (!slots_.empty()) {
            memset((void *)slots_.data(), 0, slots_.size() * sizeof(ENTITY *));
        }
    }
    // Adds e when it is new; nulls and removed slots are never members.
    void add(ENTITY *e) {
        ENTITY *one[1] = {e};
        add_all(one, 1);
    }
    // Adds each of the n entities of a scan in turn (as add would). The table's fields are
    // held in locals: the list's reads between them move its cursor, which would reload them.
    template <class At>
    void add_all(At const &at, int n) {
        ENTITY **slots = slots_.data();
        ENTITY **order = order_.data();
        size_t mask = mask_;
        int shift = 64 - bits_;
        size_t count = count_;
        size_t room = slots_.size() / 2 - count;
        for (int j = 0; j < n; ++j) {
            ENTITY *e = at[j];
            // Null and the removed slot's all-ones in one comparison.
            static_assert(LIST_TOMBSTONE_BITS == -1, "a removed slot reads as all ones");
            if ((uintptr_t)e + 1 <= 1)
                continue;
            if (room == 0) {
                count_ = count;
                grow();
                slots = slots_.data();
                order = order_.data();
                mask = mask_;
                shift = 64 - bits_;
                room = slots_.size() / 2 - count;
            }
            size_t i = slot_of((uintptr_t)e, shift);
            bool known = false;
            for (; slots[i] != nullptr; i = (i + 1) & mask)
                if (slots[i] == e) {
                    known = true;
                    break;
                }
            if (known)
                continue;
            slots[i] = e;
            --room;
            order[count++] = e;
            // Its own scan comes later: asked for now, its memory arrives while others are scanned.
            __builtin_prefetch(e);
        }
        count_ = count;
    }
    size_t size() const { return count_; }
    ENTITY *operator[](size_t i) const { return order_[i]; }
    // The order itself, for the caller to filter in place once the reach is done.
    ENTITY **order() { return order_.data(); }
};

// Whether the backup copy of d would hold exactly its contents, and making and freeing it would
// change nothing else, so that a byte image of d may stand for it (BULLETIN::record_with_image):
// an entity of a plain class whose declaration allows an image (member by member copies, the
// caches that the copy drops not held, freed from its free list), with no attribute and no kept
// text. A trace that would show the copy takes the copy.
constexpr size_t image_bytes = plain_image_most;

bool plain_backup(ENTITY *d) {
    if (d->rollback() != nullptr || d->attrib() != nullptr || d->unknown_text() != nullptr || !logging_opt_on() ||
        newest_entity_scope::any_open())
        return false;
    if (debug_file_ptr != nullptr &&
        (bulletin_module_header.level >= DEBUG_DETAILS || freelist_module_header.level >= DEBUG_DETAILS))
        return false;
    plain_class const *p = plain_class_of(&typeid(*d));
    return p != nullptr && p->image != nullptr && p->image(d);
}

// The most references plain_scan gives.
constexpr int most_scanned = plain_most_scanned;

// Where r goes in a set's losses: 0 what uses geometry (and is used by none), 1 a parameter
// curve (which uses a curve), 2 the other use-counted geometry (used, using none).
int use_rank(ENTITY const *r) {
    if (is_PCURVE(r))
        return 1;
    return is_APOINT(r) || is_CURVE(r) || is_SURFACE(r) ? 2 : 0;
}

// What the copy scan of r would add to an untraced list, in its order (nulls included, which
// the reach table skips as the list does), for the plain classes, whose scan is their own
// fields (with no attribute, no kept text): the table takes them with no list in between. -1
// for any other entity, or a traced list, which scans as ever.
int plain_scan(ENTITY const *r, ENTITY *to[most_scanned]) {
    if (r->attrib() != nullptr || r->unknown_text() != nullptr || list_tracing())
        return -1;
    plain_class const *p = plain_class_of(&typeid(*r));
    return p != nullptr ? p->scan(r, to) : -1;
}

// What del_entity holds while it works: freed on the way out, also when an error unwinds past
// the scan.
struct deletion {
    reach_order reached;
    ENTITY_LIST scan;
    // The image standing for the backup copy of the entity being lost, and its bulletin while
    // that may still be pending.
    alignas(max_align_t) unsigned char image[image_bytes];
    BULLETIN *pending = nullptr;
    // Which of the entities lost are roots, where the roots are not all at the end.
    std::vector<unsigned char> is_root;
};

// The last deletion's workspace (its tables, not its list), kept for the next (a deletion that
// a loss starts meanwhile makes its own).
constinit deletion *spare_work = nullptr;

void put_back(deletion *work) {
    if (work == nullptr)
        return;
    if (spare_work != nullptr) {
        delete work;
        return;
    }
    work->reached.reset();
    // Its entries are free-list items: kept, they would count as in use between deletions.
    work->scan.clear();
    spare_work = work;
}

// The deletion's work, out of the function that sets the error trap (where every local is
// kept in memory across the calls). The roots are the n first entities of the set (n > 0).
__attribute__((noinline)) void delete_with(deletion *work, ENTITY *const *roots, int n_roots) {
    // Each scan adds a few entities, read back by index and reset: an array, no entries.
    work->scan.keep_flat();
    reach_order &reached = work->reached;
    reached.add_all(roots, n_roots);
    // The roots, told apart by their place at the head of the order.
    size_t const root_count = reached.size();
    if (root_count == 0)
        return;
    // The order grows as each member adds what it references.
    for (size_t i = 0; i < reached.size(); ++i) {
        ENTITY *to[most_scanned];
        int const n = plain_scan(reached[i], to);
        if (n >= 0) {
            reached.add_all(to, n);
            continue;
        }
        // Emptied only when the last scan added something (geometry mostly adds nothing).
        if (work->scan.count() != 0)
            work->scan.reset();
        reached[i]->copy_scan(work->scan);
        reached.add_all(work->scan, work->scan.count());
    }
    // What goes, kept in the order's own array (each kept entity moves to or before its own
    // place; the roots, first reached, go last, after all that they reach). Geometry goes
    // after what uses it, parameter curves before the curves they refer to: a loss frees at
    // once where nothing records, and a user lost later would reach it freed (or, recorded,
    // back up what is lost already).
    ENTITY **doomed = reached.order();
    size_t const reach_count = reached.size();
    ENTITY *only_root = doomed[0];
    std::vector<ENTITY *> root_set;
    if (root_count > 1)
        root_set.assign(doomed, doomed + root_count);
    size_t doomed_count = 0;
    // The geometry that goes along, lost after the rest (seldom any).
    std::vector<ENTITY *> along;
    for (size_t i = root_count; i < reach_count; ++i) {
        ENTITY *r = doomed[i];
        if (r->deletable())
            doomed[doomed_count++] = r;
        else if (goes_along(r))
            along.push_back(r);
    }
    // Then what goes along and the roots, by use_rank. The roots are the entities from
    // first_root on; or, when what goes along is among them, those marked there in is_root.
    size_t const first_root = doomed_count;
    bool marked = false;
    std::vector<unsigned char> &is_root = work->is_root;
    if (root_count == 1 && along.empty() && use_rank(only_root) == 0) {
        doomed[doomed_count++] = only_root;
    } else {
        if (root_count == 1)
            root_set.assign(1, only_root);
        std::vector<ENTITY *> ordered;
        ordered.reserve(along.size() + root_set.size());
        is_root.clear();
        for (int rank = 0; rank <= 2; ++rank) {
            for (ENTITY *r : along)
                if (use_rank(r) == rank) {
                    ordered.push_back(r);
                    is_root.push_back(0);
                }
            for (ENTITY *r : root_set)
                if (use_rank(r) == rank) {
                    ordered.push_back(r);
                    is_root.push_back(1);
                }
        }
        for (ENTITY *r : ordered)
            doomed[doomed_count++] = r;
        marked = !along.empty();
    }
    // A root that another's loss takes along (an attribute listed with its owner, geometry
    // with its last use) is lost with it, and freed then when it was made in the open board or
    // nothing records: the roots still waiting are kept in a list that each loss takes its
    // entity off, and one taken off is passed by unread. (Only while no other such list is
    // kept: then each is read as before.)
    ENTITY_LIST waiting;
    struct waiting_scope {
        ENTITY_LIST *was = active_entities;
        bool const on;
        explicit waiting_scope(ENTITY_LIST *l, bool want) : on(want && active_entities == nullptr) {
            if (on)
                active_entities = l;
        }
        ~waiting_scope() {
            if (on)
                active_entities = was;
        }
    } tracking(&waiting, root_count > 1);
    if (tracking.on)
        for (ENTITY *r : root_set)
            waiting.add(r);
    for (size_t i = 0; i < doomed_count; ++i) {
        if (i + 4 < doomed_count)
            __builtin_prefetch(doomed[i + 4]);
        ENTITY *d = doomed[i];
        bool const a_root = i >= first_root && (!marked || is_root[i - first_root] != 0);
        if (tracking.on && a_root && waiting.lookup(d) < 0)
            continue;
        if (lost_already(d))
            continue;
        // Geometry that something out of the set still uses goes with its last use, not now.
        if (a_root && d->held_by_others() && use_rank(d) != 0)
            continue;
        if (plain_backup(d) &&
            (work->pending = BULLETIN::record_with_image(d, reinterpret_cast<ENTITY *>(work->image)))) {
            d->lose();
            // A loss that never reached its bulletin leaves it a change: with a real copy.
            BULLETIN::keep_image(std::exchange(work->pending, nullptr));
            continue;
        }
        d->backup();
        d->lose();
    }
}

}  // namespace

namespace {

void delete_all_of(ENTITY *const *roots, int n) {
    deletion *work = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work = spare_work != nullptr ? std::exchange(spare_work, nullptr) : new deletion;
        delete_with(work, roots, n);
    EXCEPTION_CATCH(true)
        // Before the workspace goes: an error in a loss leaves its bulletin a change, whose
        // backup must be a real copy by the time the board rolls back.
        if (work != nullptr)
            BULLETIN::keep_image(std::exchange(work->pending, nullptr));
        put_back(work);
    EXCEPTION_END
}

}  // namespace

void del_entity(ENTITY *e) {
    if (e != nullptr)
        delete_all_of(&e, 1);
}

void del_entities(ENTITY_LIST const &list) {
    std::vector<ENTITY *> roots;
    roots.reserve((size_t)list.count());
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY *e = list[i]; e != nullptr && e != (ENTITY *)LIST_ENTRY_DELETED)
            roots.push_back(e);
    if (!roots.empty())
        delete_all_of(roots.data(), (int)roots.size());
}

void left_by_deleting(ENTITY_LIST const &roots, ENTITY_LIST const &among, ENTITY_LIST &left) {
    ENTITY_LIST reached;
    for (int i = 0; i < roots.count(); ++i)
        if (ENTITY *e = roots[i]; e != nullptr && e != (ENTITY *)LIST_ENTRY_DELETED && !lost_already(e))
            reached.add(e);
    int const root_count = reached.count();
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *e = reached[i]; e != nullptr && e != (ENTITY *)LIST_ENTRY_DELETED)
            e->copy_scan(reached);
    // A transform goes with a body that holds it and with nothing else: one reached only
    // through another record (an unknown record's kept data) is left.
    ENTITY_LIST with_bodies;
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *r = reached[i]; r != nullptr && r != (ENTITY *)LIST_ENTRY_DELETED && is_BODY(r))
            if (TRANSFORM *t = static_cast<BODY *>(r)->transform())
                with_bodies.add(t);
    ENTITY_LIST gone;
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *r = reached[i]; r != nullptr && r != (ENTITY *)LIST_ENTRY_DELETED)
            if (i < root_count || r->deletable() || goes_along(r) ||
                (is_TRANSFORM(r) ? with_bodies.lookup(r) >= 0 : r->held_by_others()))
                gone.add(r);
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = among.next_from(index, entry))
        if (gone.lookup(e) < 0)
            left.add(e);
}
