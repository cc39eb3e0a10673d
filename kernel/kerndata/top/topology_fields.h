#pragma once
// What every topology kind does the same way with its own fields: the setters that back the
// entity up and store, and the first steps of the transform walk.

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/top/owned_box.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/transf.h"

// The setter of a cached box (backed_up_set): the box given is taken over, the one held before
// deleted. A coedge's setters first test for a changed value themselves.
template <class E>
void backed_up_set(E *e, owned_box &cache, box *b) {
    e->backup();
    cache.set(b);
}

// The first steps of a transform walk: false when e is in done already; else it joins done and
// its attributes are told.
inline bool transform_visit(ENTITY *e, transf const &t, ENTITY_LIST &done) {
    if (done.lookup(e) >= 0)
        return false;
    done.add(e);
    trans_attrib(e, t);
    return true;
}

// The same for a kind with a cached box, which a motion (t given) clears.
template <class X>
bool transform_visit_boxed(X *x, transf const &t, ENTITY_LIST &done) {
    if (!transform_visit(x, t, done))
        return false;
    if (!is_null_ref(t) && x->bound())
        x->set_bound(nullptr);
    return true;
}

// An owner's setter of use-counted geometry: nothing when g is held already (false); else the
// owner is backed up, the old geometry releases this use (lost at zero), g is stored and takes
// a use of its own.
template <class G>
bool set_geometry_use(ENTITY *owner, G *&field, G *g) {
    if (g == field)
        return false;
    owner->backup();
    if (field)
        field->remove(1);
    field = g;
    if (field)
        field->add();
    return true;
}

// The copies of a kind whose one owned field is its cached box: member by member (owned_box
// copies the box deep), and the backup copy that make_copy keeps drops the box, a cache.
#define TOPOLOGY_BOXED_COPY_DEF(X)                                                               \
    X::X(X const &) = default;                                                                   \
    X &X::operator=(X const &) = default;                                                        \
    void X::fixup_copy(ENTITY *copy) const {                                                     \
        ENTITY::fixup_copy(copy);                                                                \
        static_cast<X *>(copy)->box_.clear();                                                    \
    }
