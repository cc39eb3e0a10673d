#include "kernel/kerndata/top/restored_structure.h"

#include <stdint.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/restore_checks.h"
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

namespace {

bool broken() {
    sys_error(BAD_ENTITY_ID);
    return false;
}

// A walk along next links that must end, or come back to its start, within the bound; the
// open end of a chain may also point at itself. Visits each member once; FALSE when the walk
// or a visit fails.
template <class T, class Next, class Visit>
bool walk_chain(T *first, long bound, Next next, Visit visit) {
    restore_walk walk(bound);
    for (T *x = first; x;) {
        if (!walk.step() || !visit(x))
            return false;
        T *after = next(x);
        if (after == first || after == x)
            break;
        x = after;
    }
    return true;
}

// Open chains: a return to the start is a cycle too.
template <class T, class Next, class Visit>
bool walk_list(T *first, long bound, Next next, Visit visit) {
    restore_walk walk(bound);
    for (T *x = first; x; x = next(x)) {
        if (!walk.step() || !visit(x))
            return false;
    }
    return true;
}

bool check_attributes(ENTITY *e, long bound, long &reached) {
    ATTRIB *previous = nullptr;
    return walk_list(e->attrib(), bound, [](ATTRIB *a) { return a->next(); }, [&](ATTRIB *a) {
        if (a->entity() != e || a->previous() != previous)
            return broken();
        previous = a;
        ++reached;
        return true;
    });
}

// A loop's coedges run through next and through previous back to the start, or end; a coedge
// pointing at itself short of the start is a cycle that never returns.
bool check_ring(COEDGE *start, LOOP *loop, long bound, bool forward) {
    restore_walk walk(bound);
    for (COEDGE *c = start; c;) {
        if (!walk.step())
            return false;
        if (c->owner() != loop)
            return broken();
        c = forward ? c->next() : c->previous();
        if (c == start)
            return true;
    }
    return true;
}

bool check_loop(LOOP *loop, long bound) {
    return check_ring(loop->start(), loop, bound, true) && check_ring(loop->start(), loop, bound, false);
}

bool check_face(FACE *face, long bound) {
    return walk_list(face->loop(), bound, [](LOOP *l) { return l->next(); }, [&](LOOP *l) {
        if (l->face() != face)
            return broken();
        return true;
    });
}

bool check_wire(WIRE *wire, long bound) {
    COEDGE *start = wire->coedge();
    return walk_chain(start, bound, [](COEDGE *c) { return c->next(); }, [](COEDGE *) { return true; }) &&
           walk_chain(start, bound, [](COEDGE *c) { return c->previous(); }, [](COEDGE *) { return true; });
}

bool check_wire_list(WIRE *first, ENTITY *owner, SUBSHELL *sub, long bound) {
    return walk_list(first, bound, [](WIRE *w) { return w->next_in_list(); }, [&](WIRE *w) {
        if (sub ? w->subshell() != sub : (w->owner() != owner || w->subshell() != nullptr))
            return broken();
        return true;
    });
}

// The subshell tree below a shell: each member reached once from its parent, the whole tree
// within the bound.
bool check_subshells(SUBSHELL *first, long bound) {
    restore_walk walk(bound);
    // Depth first without a stack: child, else sibling, else the nearest ancestor's sibling.
    SUBSHELL *parent = nullptr;
    SUBSHELL *s = first;
    while (s) {
        if (!walk.step())
            return false;
        if (s->parent() != parent)
            return broken();
        bool const faces = walk_list(s->face_list(), bound, [](FACE *f) { return f->next_in_list(); },
                                     [&](FACE *f) { return f->subshell() == s ? true : broken(); });
        if (!faces || !check_wire_list(s->wire_list(), nullptr, s, bound))
            return false;
        if (s->child()) {
            parent = s;
            s = s->child();
            continue;
        }
        while (s && !s->sibling()) {
            s = s->parent();
            parent = s ? s->parent() : nullptr;
            if (!walk.step())
                return false;
        }
        if (s)
            s = s->sibling();
    }
    return true;
}

bool check_shell(SHELL *shell, long bound) {
    bool const faces = walk_list(shell->face_list(), bound, [](FACE *f) { return f->next_in_list(); },
                                 [&](FACE *f) { return f->shell() == shell ? true : broken(); });
    return faces && check_wire_list(shell->wire_list(), shell, nullptr, bound) &&
           check_subshells(shell->subshell(), bound);
}

bool check_lump(LUMP *lump, long bound) {
    return walk_list(lump->shell(), bound, [](SHELL *s) { return s->next(); },
                     [&](SHELL *s) { return s->lump() == lump ? true : broken(); });
}

bool check_body(BODY *body, long bound) {
    bool const lumps = walk_list(body->lump(), bound, [](LUMP *l) { return l->next(); },
                                 [&](LUMP *l) { return l->body() == body ? true : broken(); });
    return lumps && check_wire_list(body->wire(), body, nullptr, bound);
}

// The partners of an edge's coedges form one ring, which closes on every member.
bool check_partners(COEDGE *start, long bound) {
    restore_walk walk(bound);
    for (COEDGE *c = start; c;) {
        if (!walk.step())
            return false;
        c = c->partner();
        if (c == start)
            return true;
    }
    return true;
}

// What check_one does with a record, by its level-1 class.
enum class record_kind : unsigned char { other, body, lump, shell, face, loop, wire, coedge };

record_kind kind_of(int type) {
    if (type == BODY_TYPE)
        return record_kind::body;
    if (type == LUMP_TYPE)
        return record_kind::lump;
    if (type == SHELL_TYPE)
        return record_kind::shell;
    if (type == FACE_TYPE)
        return record_kind::face;
    if (type == LOOP_TYPE)
        return record_kind::loop;
    if (type == WIRE_TYPE)
        return record_kind::wire;
    if (type == COEDGE_TYPE)
        return record_kind::coedge;
    return record_kind::other;
}

bool check_one(ENTITY *e, record_kind kind, long bound) {
    switch (kind) {
    case record_kind::body:
        return check_body(static_cast<BODY *>(e), bound);
    case record_kind::lump:
        return check_lump(static_cast<LUMP *>(e), bound);
    case record_kind::shell:
        return check_shell(static_cast<SHELL *>(e), bound);
    case record_kind::face:
        return check_face(static_cast<FACE *>(e), bound);
    case record_kind::loop:
        return check_loop(static_cast<LOOP *>(e), bound);
    case record_kind::wire:
        return check_wire(static_cast<WIRE *>(e), bound);
    case record_kind::coedge:
        return check_partners(static_cast<COEDGE *>(e), bound);
    case record_kind::other:
        break;
    }
    return true;
}

// The level-1 type and kind of each class met, by its type record: the class alone decides
// both, so that the records of a class met before ask nothing of the entity but its type.
class kinds_met {
    struct slot {
        std::type_info const *type = nullptr;
        int level1 = 0;
        record_kind kind = record_kind::other;
    };
    static constexpr unsigned slots = 32;
    slot at_[slots];

public:
    slot const &of(ENTITY const *e) {
        std::type_info const *const t = &typeid(*e);
        slot &s = at_[((uintptr_t)t >> 4) & (slots - 1)];
        if (s.type != t) {
            s.type = t;
            s.level1 = e->identity(1);
            s.kind = kind_of(s.level1);
        }
        return s;
    }
};

struct structure_check_at_load {
    structure_check_at_load() {
        set_restored_structure_check(check_restored_structure);
        // The plain classes register their own class tests and the following of their indices
        // (see plain_class.h). These others answer by the entity's class alone too.
        for (int (*test)(ENTITY const *) : {is_SUBSHELL, is_WIRE, is_CURVE, is_SURFACE, is_PCURVE})
            add_class_test_by_type(test);
    }
} const structure_check_registered;

}  // namespace

void check_restored_structure(ENTITY **ents, int count) {
    if (ents == nullptr || count <= 0)
        return;
    // Lumps made for files before 101 are not records: allow for one per record.
    long const bound = 2L * count + 1;
    long attributes = 0, reached = 0;
    kinds_met kinds;
    std::vector<TRANSFORM const *> transforms;
    for (int i = 0; i < count; ++i) {
        if (i + 4 < count)
            __builtin_prefetch(ents[i + 4]);
        ENTITY *e = ents[i];
        if (e == nullptr)
            continue;
        auto const &met = kinds.of(e);
        if (met.level1 == ATTRIB_TYPE)
            ++attributes;
        if ((e->attrib() && !check_attributes(e, bound, reached)) || !check_one(e, met.kind, bound))
            return;
        if (met.kind == record_kind::body)
            if (TRANSFORM const *t = static_cast<BODY *>(e)->transform())
                transforms.push_back(t);
    }
    // An attribute missing from its owner's chain would be unhooked through a stale link.
    if (reached != attributes) {
        broken();
        return;
    }
    // A body owns its transform and loses it with itself: one held by two would be lost twice.
    std::sort(transforms.begin(), transforms.end());
    if (std::adjacent_find(transforms.begin(), transforms.end()) != transforms.end())
        broken();
}

void check_restored_attribute_chains(ENTITY *const *records, int count) {
    long const bound = count + 1L;
    long attributes = 0, reached = 0;
    for (int i = 0; i < count; ++i) {
        ENTITY *e = records[i];
        if (e == nullptr)
            continue;
        if (is_ATTRIB(e))
            ++attributes;
        if (e->attrib() && !check_attributes(e, bound, reached))
            return;
    }
    if (reached != attributes)
        broken();
}
