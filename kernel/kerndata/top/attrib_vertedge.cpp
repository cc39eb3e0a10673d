/*
 * Keeps a growable array of edge pointers as an attribute of an entity, each object owning its
 * array alone. Adding and deleting call backup() before changing the array, and fill or close up
 * slots so that used ones stay in front of empty ones. A restore first leaves record indices in
 * the slots, which fix_common later turns into edges. In a copy, copy_scan lists the edges so that
 * copy_common can look up their counterparts.
 */
#include "kernel/kerndata/top/attrib_vertedge.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kernutil/errorsys/errorsys.h"

ENTITY_DEF_LISTS(ATTRIB_VERTEDGE, ATTRIB_SYS, "vertedge", "vertedge", "ATTRIBUTE")

void ATTRIB_VERTEDGE_anchor() {}

namespace {

// Serves as the starting size, the growth step and the number of spare slots at which delete_edge
// shrinks the array.
constexpr int slot_step = 4;

EDGE **copied_slots(EDGE *const *from, int slots) {
    if (from == nullptr || slots <= 0)
        return nullptr;
    EDGE **to = new EDGE *[slots];
    for (int i = 0; i < slots; ++i)
        to[i] = from[i];
    return to;
}

}  // namespace

// Without a first edge there is no array at all, and second is ignored.
ATTRIB_VERTEDGE::ATTRIB_VERTEDGE(ENTITY *owner, EDGE *first, EDGE *second)
    : ATTRIB_SYS(owner), edges_(nullptr), slots_(0) {
    if (first == nullptr)
        return;
    slots_ = slot_step;
    edges_ = new EDGE *[slots_];
    edges_[0] = first;
    edges_[1] = second;
    edges_[2] = nullptr;
    edges_[3] = nullptr;
}

// Each object owns its array, so that a backup copy and the entity never free the same one.
ATTRIB_VERTEDGE::ATTRIB_VERTEDGE(ATTRIB_VERTEDGE const &other)
    : ATTRIB_SYS(other), edges_(copied_slots(other.edges_, other.slots_)), slots_(edges_ ? other.slots_ : 0) {}

ATTRIB_VERTEDGE &ATTRIB_VERTEDGE::operator=(ATTRIB_VERTEDGE const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    // Copying before freeing leaves the old array in place if the allocation fails.
    EDGE **mine = copied_slots(other.edges_, other.slots_);
    delete[] edges_;
    edges_ = mine;
    slots_ = mine ? other.slots_ : 0;
    return *this;
}

ATTRIB_VERTEDGE::~ATTRIB_VERTEDGE() {
    check_destroy();
    delete[] edges_;
}

// The assignment of make_copy already gave the copy its own array.
void ATTRIB_VERTEDGE::fixup_copy(ENTITY *copy) const { ATTRIB_SYS::fixup_copy(copy); }

EDGE *ATTRIB_VERTEDGE::edge(int i) const {
    if (i < 0 || i >= slots_ || edges_ == nullptr)
        return nullptr;
    return edges_[i];
}

// Searches from the back, so the result is the last used position plus one, and an empty slot
// before it would be counted too.
int ATTRIB_VERTEDGE::count_edges() const {
    for (int i = slots_ - 1; i >= 0; --i)
        if (edges_[i])
            return i + 1;
    return 0;
}

// A null argument can match an empty slot, yet still gives -1.
int ATTRIB_VERTEDGE::edge_index(EDGE *e) const {
    for (int i = 0; i < slots_; ++i)
        if (edges_[i] == e)
            return e ? i : -1;
    return -1;
}

void ATTRIB_VERTEDGE::add_edge(EDGE *e) {
    // Null and duplicate edges leave before backup(), so they change nothing.
    if (e == nullptr || edge_index(e) >= 0)
        return;
    backup();
    int n = count_edges();
    if (n < slots_) {
        edges_[n] = e;
        return;
    }
    // A fifth edge on a full array of 4 gives 8 slots, with the edge in slot 4 and slots 5 to 7
    // null.
    int grown = slots_ + slot_step;
    EDGE **to = new EDGE *[grown];
    for (int i = 0; i < grown; ++i)
        to[i] = i < n ? edges_[i] : nullptr;
    to[n] = e;
    delete[] edges_;
    edges_ = to;
    slots_ = grown;
}

// A non-null result is the one edge left, and means that the attribute has been lost. Null means
// either that e was not held or that the attribute stays.
EDGE *ATTRIB_VERTEDGE::delete_edge(EDGE *e) {
    int at = edge_index(e);
    if (at < 0)
        return nullptr;
    backup();
    int n = count_edges();
    for (int i = at; i + 1 < n; ++i)
        edges_[i] = edges_[i + 1];
    // Shifting leaves the last edge twice: deleting a from a, b, c gives b, c, c until this slot
    // is cleared.
    edges_[n - 1] = nullptr;
    --n;
    if (n == 1) {
        EDGE *last = edges_[0];
        lose();
        return last;
    }
    // Going from 5 edges to 4 in 8 slots leaves 4 spare, so the array is cut to 4. With no edges
    // left, copied_slots gives null and slots_ becomes 0.
    if (slots_ - n >= slot_step) {
        EDGE **to = copied_slots(edges_, n);
        delete[] edges_;
        edges_ = to;
        slots_ = to ? n : 0;
    }
    return nullptr;
}

void ATTRIB_VERTEDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("vertedge", ATTRIB_VERTEDGE_LEVEL);
    ATTRIB_SYS::save_common(list);
    // Empty slots are written as well, since restore_common reads exactly this many pointers.
    write_int(slots_);
    for (int i = 0; i < slots_; ++i)
        write_ptr(edges_[i], list);
}

void ATTRIB_VERTEDGE::restore_common() {
    ATTRIB_SYS::restore_common();
    int n = read_int();
    if (n < 0) {
        sys_error(BAD_RESTORE_FILE);
        n = 0;
    }
    delete[] edges_;
    edges_ = nullptr;
    slots_ = 0;
    // The array grows as the slots are read, so that a damaged count fails on the record's
    // end rather than on one huge allocation.
    int capacity = 0;
    for (int i = 0; i < n; ++i) {
        if (i == capacity) {
            // For n = 200 the capacity runs 64, 128, 200. Comparing the remainder with capacity,
            // rather than doubling first, keeps 2 * capacity from overflowing.
            int grown = capacity == 0 ? (n < 64 ? n : 64) : (n - capacity < capacity ? n : 2 * capacity);
            EDGE **to = new EDGE *[grown];
            for (int k = 0; k < grown; ++k)
                to[k] = k < i ? edges_[k] : nullptr;
            delete[] edges_;
            edges_ = to;
            capacity = grown;
        }
        // This is a record index in pointer form, not to be dereferenced before fix_common.
        edges_[i] = reinterpret_cast<EDGE *>(read_ptr());
        // Counting only the slots already read keeps the object consistent if a later read raises.
        slots_ = i + 1;
    }
}

void ATTRIB_VERTEDGE::fix_common(ENTITY **array) {
    ATTRIB_SYS::fix_common(array);
    for (int i = 0; i < slots_; ++i) {
        ENTITY *e = read_array(array, pointer_index(edges_[i]));
        // A slot must name an edge: anything else is a damaged file.
        if (e != nullptr && !is_EDGE(e)) {
            // Cleared before the error is raised, so that no index stays behind in this slot
            // posing as an edge.
            edges_[i] = nullptr;
            sys_error(BAD_ENTITY_ID);
            continue;
        }
        edges_[i] = static_cast<EDGE *>(e);
    }
}

void ATTRIB_VERTEDGE::copy_common(ENTITY_LIST &list, ATTRIB_VERTEDGE const *from) {
    ATTRIB_SYS::copy_common(list, from);
    delete[] edges_;
    edges_ = nullptr;
    slots_ = 0;
    if (from->slots_ <= 0)
        return;
    edges_ = new EDGE *[from->slots_];
    slots_ = from->slots_;
    for (int i = 0; i < slots_; ++i)
        edges_[i] = copied_reference<EDGE>(list, from->edges_[i]);
}

void ATTRIB_VERTEDGE::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_SYS::copy_scan(list);
    for (int i = 0; i < slots_; ++i)
        list.add(edges_[i]);
}

void ATTRIB_VERTEDGE::debug_ent(FILE *fp) const {
    ATTRIB_SYS::debug_ent(fp);
    // Stops at the first empty slot, and only the first edge gets the label.
    for (int i = 0; i < slots_ && edges_[i]; ++i) {
        debug_new_pointer(i == 0 ? "Edge" : "", edges_[i], fp);
        debug_add(edges_[i]->coedge());
    }
}
