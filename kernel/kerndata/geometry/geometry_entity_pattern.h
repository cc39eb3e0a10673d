#pragma once
// What every geometry entity that holds one geometry object by value (its def_) does the same
// way. An entity X of CURVE holding a G (likewise SURFACE):
//
//   inside the class, after ENTITY_FUNCTIONS(X):   CURVE_ENTITY_FUNCTIONS(X, G)
//   its .cpp, after ENTITY_DEF:                     CURVE_ENTITY_DEF(X, G)
//                                                   GEOMETRY_ENTITY_RECORD(X, CURVE, "saved name")
//   and, where the geometry writes its debug text whole:
//                                                   GEOMETRY_ENTITY_DEBUG(X, CURVE, "Curve type")
//
// A class whose record holds more than its geometry's data writes save_common and
// restore_common itself in place of GEOMETRY_ENTITY_RECORD.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/transf.h"

// What an entity does before it hands its geometry out or works with it: nothing, but for a
// geometry that may leave work to first use (an overload beside that geometry's class).
template <class G>
inline void settle_geometry(G const &) {}

#define GEOMETRY_ENTITY_FUNCTIONS(X, G, BASE, TRANS)                                            \
public:                                                                                          \
    X();                                                                                         \
    explicit X(G const &g);                                                                      \
    X(X const &other);                                                                           \
    X &operator=(X const &other);                                                                \
    BASE const &equation() const override;                                                       \
    BASE &equation_for_update() override;                                                        \
    BASE *TRANS(transf const &t = NULL_REF, int negate = 0) const override;                      \
    void operator*=(transf const &t) override;                                                   \
    void lose() override;                                                                        \
                                                                                                 \
protected:                                                                                       \
    ~X() override;                                                                               \
                                                                                                 \
public:

#define CURVE_ENTITY_FUNCTIONS(X, G) GEOMETRY_ENTITY_FUNCTIONS(X, G, curve, trans_curve)
#define SURFACE_ENTITY_FUNCTIONS(X, G) GEOMETRY_ENTITY_FUNCTIONS(X, G, surface, trans_surface)

// The copies, the equation, the transforms, and the pointer steps: the entity holds no
// pointers of its own, so fix-up and the copy scan pass to the parent and copy_common copies
// the geometry.
#define GEOMETRY_ENTITY_DEF(X, PARENT, G, BASE, TRANS)                                           \
    X::X() {}                                                                                    \
    X::X(G const &g) : def_(g) {}                                                                \
    X::X(X const &other) : PARENT(other), def_(other.def_) {}                                    \
    X &X::operator=(X const &other) {                                                            \
        PARENT::operator=(other);                                                                \
        def_ = other.def_;                                                                       \
        return *this;                                                                            \
    }                                                                                            \
    X::~X() { check_destroy(); }                                                                 \
    void X::lose() { PARENT::lose(); }                                                           \
    BASE const &X::equation() const {                                                            \
        settle_geometry(def_);                                                                   \
        return def_;                                                                             \
    }                                                                                            \
    BASE &X::equation_for_update() {                                                             \
        backup();                                                                                \
        settle_geometry(def_);                                                                   \
        return def_;                                                                             \
    }                                                                                            \
    BASE *X::TRANS(transf const &t, int negate) const {                                          \
        settle_geometry(def_);                                                                   \
        G *made = new G(def_);                                                                   \
        if (!is_null_ref(t))                                                                     \
            *made *= t;                                                                          \
        if (negate)                                                                              \
            made->negate();                                                                      \
        return made;                                                                             \
    }                                                                                            \
    void X::operator*=(transf const &t) {                                                        \
        backup();                                                                                \
        settle_geometry(def_);                                                                   \
        def_ *= t;                                                                               \
    }                                                                                            \
    void X::fix_common(ENTITY **array) { PARENT::fix_common(array); }                            \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                      \
        PARENT::copy_common(list, from);                                                         \
        def_ = from->def_;                                                                       \
    }                                                                                            \
    void X::copy_scan(ENTITY_LIST &list) const { PARENT::copy_scan(list); }

#define CURVE_ENTITY_DEF(X, G) GEOMETRY_ENTITY_DEF(X, CURVE, G, curve, trans_curve)
#define SURFACE_ENTITY_DEF(X, G) GEOMETRY_ENTITY_DEF(X, SURFACE, G, surface, trans_surface)

// The record: the saved name at the class's level, the parent's part, then the geometry's data.
#define GEOMETRY_ENTITY_RECORD(X, PARENT, NAME)                                                  \
    void X::save_common(ENTITY_LIST &list) const {                                               \
        write_id_level(NAME, X##_LEVEL);                                                         \
        PARENT::save_common(list);                                                               \
        def_.save_data();                                                                        \
    }                                                                                            \
    void X::restore_common() {                                                                   \
        PARENT::restore_common();                                                                \
        def_.restore_data();                                                                     \
    }

// The debug text: the parent's part, then the geometry's own text under the title.
#define GEOMETRY_ENTITY_DEBUG(X, PARENT, TITLE)                                                  \
    void X::debug_ent(FILE *fp) const {                                                          \
        PARENT::debug_ent(fp);                                                                   \
        if (fp == nullptr)                                                                       \
            return;                                                                              \
        debug_title(TITLE, fp);                                                                  \
        settle_geometry(def_);                                                                   \
        def_.debug(debug_leader(), fp);                                                          \
        obri_fprintf(fp, "\n");                                                                  \
    }

// A curve's box: the curve's own bound between the points (a missing one bounds the whole
// range) under t.
#define CURVE_ENTITY_BOX(X)                                                                      \
    box X::make_box(APOINT *start, APOINT *end, transf const *t) const {                         \
        position const &p0 = start ? start->coords() : null_ref_object<position>();              \
        position const &p1 = end ? end->coords() : null_ref_object<position>();                  \
        transf const &tr = t ? *t : null_ref_object<transf>();                                   \
        return def_.bound(p0, p1, tr);                                                           \
    }

// A procedural surface's box: its whole bound, none while it is undefined.
#define SPLINE_SURFACE_ENTITY_BOX(X)                                                             \
    box X::make_box(LOOP *) const {                                                              \
        settle_geometry(def_);                                                                   \
        if (def_.undef())                                                                        \
            return box();                                                                        \
        par_box const &whole = NULL_REF;                                                         \
        transf const &none = NULL_REF;                                                           \
        return def_.bound(whole, none);                                                          \
    }
