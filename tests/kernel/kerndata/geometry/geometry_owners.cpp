/*
 * Defines two test entities, each holding one counted use of a geometry entity, a curve or a
 * point, from a single macro body. The constructor and fix_common take the geometry through
 * set_geometry, lose gives it back with remove(1), and roll_notify leaves the counts on roll back
 * to roll_geometry_use. Saving writes the identifier and level, the ENTITY part and then the
 * pointer, and restore_common reads the last two in the same order. After restore_common or
 * copy_common the pointer field carries an index, not an address, and must not be followed until
 * fix_common has run.
 */
#include "tests/kernel/kerndata/geometry/geometry_owners.h"

#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/top/topology_fields.h"

// The two owners differ only in the class of geometry they hold.
#define TEST_GEOMETRY_OWNER_DEF(X, G, NAME)                                                      \
    ENTITY_DEF(X, ENTITY, NAME)                                                                  \
                                                                                                 \
    X::X(G *g) : geometry_(nullptr) { set_geometry(g); }                                         \
                                                                                                 \
    void X::set_geometry(G *g) { set_geometry_use(this, geometry_, g); }                         \
                                                                                                 \
    void X::lose() {                                                                             \
        if (geometry_)                                                                           \
            geometry_->remove(1);                                                                \
        ENTITY::lose();                                                                          \
    }                                                                                            \
                                                                                                 \
    void X::roll_notify(BULLETIN_TYPE type, ENTITY *other) {                                     \
        roll_geometry_use(type, geometry_, other, other ? static_cast<X *>(other)->geometry_ : nullptr); \
    }                                                                                            \
                                                                                                 \
    void X::save_common(ENTITY_LIST &list) const {                                               \
        write_id_level(NAME, X##_LEVEL);                                                         \
        ENTITY::save_common(list);                                                               \
        write_ptr(geometry_, list);                                                              \
    }                                                                                            \
                                                                                                 \
    void X::restore_common() {                                                                   \
        ENTITY::restore_common();                                                                \
        geometry_ = reinterpret_cast<G *>(read_ptr());                                           \
    }                                                                                            \
                                                                                                 \
    void X::fix_common(ENTITY **array) {                                                         \
        ENTITY::fix_common(array);                                                               \
        G *g = static_cast<G *>(read_array(array, pointer_index(geometry_)));                    \
        geometry_ = nullptr;                                                                     \
        set_geometry(g);                                                                         \
    }                                                                                            \
                                                                                                 \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                      \
        ENTITY::copy_common(list, from);                                                         \
        geometry_ = reinterpret_cast<G *>(index_pointer(from->geometry_ ? list.lookup(from->geometry_) : -1)); \
    }                                                                                            \
                                                                                                 \
    void X::copy_scan(ENTITY_LIST &list) const {                                                 \
        ENTITY::copy_scan(list);                                                                 \
        list.add(geometry_);                                                                     \
    }                                                                                            \
                                                                                                 \
    void X::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }

// Both copying and restoring end in fix_common. copy_common parks the geometry's place in the copy
// list in geometry_, or -1 for none, and copy_scan must have added the geometry to that list for
// the lookup to find it. fix_common decodes the index, fetches the entity from the array and sets
// geometry_ to null before calling set_geometry; otherwise the setter would take the parked index
// for an old geometry and try to release it. Going through the setter is also what counts the use
// again. lose leaves geometry_ set, so a lost owner still leads to its geometry.
TEST_GEOMETRY_OWNER_DEF(TEST_CURVE_OWNER, CURVE, "tcowner")
TEST_GEOMETRY_OWNER_DEF(TEST_POINT_OWNER, APOINT, "tpowner")
