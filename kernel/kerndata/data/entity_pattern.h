#pragma once
// The entity pattern as macros. An entity class X at derivation level L under PARENT:
//
//   header, at namespace scope:   ENTITY_DECLARATIONS(X, L)
//   inside the class:             ENTITY_FUNCTIONS(X)
//   one .cpp:                     ENTITY_DEF(X, PARENT, "saved name")
//                                 (or ENTITY_DEF_LISTS(X, PARENT, "name", "free list", "debug list"))
//
// The class itself defines save_common (write_id_level(name, L), the parent's, its fields),
// restore_common, fix_common, copy_common, copy_scan and debug_ent, each calling its parent's
// first; a class with no fields of its own uses ENTITY_NO_FIELDS_DEF(X, PARENT, "name").
// fixup_copy, lose, roll_notify, owner, deletable and apply_transform are overridden only
// where the class needs them.

#include <stddef.h>
#include <string.h>
#include <type_traits>

#include "kernel/kerndata/data/debug_list.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/freelist.h"

// A setter of one field: backs the entity up (its first change in the board records its old
// state), then stores the value, unconditionally.
template <class E, class T, class V>
void backed_up_set(E *entity, T &field, V const &value) {
    entity->backup();
    field = value;
}

#define ENTITY_DECLARATIONS(X, LEVEL)                                                           \
    class X;                                                                                     \
    constexpr int X##_LEVEL = (LEVEL);                                                           \
    extern int X##_TYPE;                                                                         \
    extern restore_def *X##_subclasses;                                                          \
    int is_##X(ENTITY const *e);

#define ENTITY_FUNCTIONS(X)                                                                      \
public:                                                                                          \
    int identity(int level = 0) const override;                                                  \
    char const *type_name() const override;                                                      \
    int size() const override;                                                                   \
    void debug_ent(FILE *fp) const override;                                                     \
    void save(ENTITY_LIST &list) const override;                                                 \
    void copy_scan(ENTITY_LIST &list) const override;                                            \
    ENTITY *copy_data(ENTITY_LIST &list) const override;                                         \
    void fix_pointers(ENTITY **array) override;                                                  \
    int call_method(METHOD_ID const &id, METHOD_ARGS const &args) override;                      \
    int lookup(int create) const override;                                                       \
    static METHOD_FUNCTION add_method(METHOD_ID const &id, METHOD_FUNCTION fn);                  \
    static ENTITY *restore_data();                                                               \
    static free_list_desc &free_list();                                                          \
    void *operator new(size_t size);                                                             \
    void operator delete(void *p, size_t size);                                                  \
    void restore_common();                                                                       \
                                                                                                 \
protected:                                                                                       \
    void save_common(ENTITY_LIST &list) const;                                                   \
    void fix_common(ENTITY **array);                                                             \
    void copy_common(ENTITY_LIST &list, X const *from);                                          \
                                                                                                 \
private:                                                                                         \
    ENTITY *make_copy() const override;                                                          \
    static METHOD_TABLE X##_method_table;                                                        \
    static DEBUG_LIST *X##_debug_list;

#define ENTITY_DEF_LISTS(X, PARENT, NAME, FREE_LIST_NAME, DEBUG_LIST_NAME)                       \
    int X##_TYPE = 0;                                                                            \
    constinit restore_def *X##_subclasses = nullptr;                                             \
    constinit METHOD_TABLE X::X##_method_table;                                                  \
    constinit DEBUG_LIST *X::X##_debug_list = nullptr;                                           \
    static_assert(std::is_base_of_v<PARENT, X>, "an entity class derives from its parent");     \
    static_assert(X##_LEVEL == PARENT##_LEVEL + 1, "a class is one level below its parent");    \
    static_assert(alignof(X) <= alignof(max_align_t), "free-list blocks have only malloc's alignment"); \
    static_assert(!std::is_abstract_v<X>, "a registered entity class is made by its restore");   \
    namespace {                                                                                  \
    /* The list once made: operator new and delete read it without a call. */                    \
    constinit free_list_desc *X##_free_list_made_ptr = nullptr;                                  \
    }                                                                                            \
    free_list_desc &X::free_list() {                                                             \
        static free_list_desc list(FREE_LIST_NAME, (int)sizeof(X));                              \
        X##_free_list_made_ptr = &list;                                                          \
        return list;                                                                             \
    }                                                                                            \
    namespace {                                                                                  \
    restore_def X##_restore_def(PARENT##_subclasses, NAME, X##_TYPE, X::restore_data,           \
                                &X##_subclasses);                                                \
    struct X##_free_list_at_load {                                                               \
        X##_free_list_at_load() { X::free_list(); }                                              \
    } X##_free_list_made;                                                                        \
    }                                                                                            \
    int is_##X(ENTITY const *e) { return e != nullptr && e->identity(X##_LEVEL) == X##_TYPE; }    \
    int X::identity(int level) const {                                                           \
        if (level == 0 || level == X##_LEVEL)                                                    \
            return X##_TYPE;                                                                     \
        if (level < 0)                                                                           \
            return PARENT::identity(level + 1);                                                  \
        if (level > X##_LEVEL)                                                                   \
            return -1;                                                                           \
        return PARENT::identity(level);                                                          \
    }                                                                                            \
    char const *X::type_name() const { return NAME; }                                            \
    int X::size() const { return (int)sizeof(X); }                                               \
    void X::save(ENTITY_LIST &list) const {                                                      \
        entity_save_pointer_scope pointer_scope(list);                                           \
        save_begin(0);                                                                           \
        save_common(list);                                                                       \
        save_end(list);                                                                          \
    }                                                                                            \
    ENTITY *X::copy_data(ENTITY_LIST &list) const {                                              \
        X *copy = new X;                                                                         \
        copy->copy_common(list, this);                                                           \
        return copy;                                                                             \
    }                                                                                            \
    void X::fix_pointers(ENTITY **array) { fix_common(array); }                                  \
    int X::call_method(METHOD_ID const &id, METHOD_ARGS const &args) {                           \
        if (strcmp(args.id(), id.arg_id() ? id.arg_id() : "") != 0)                              \
            return 0;                                                                            \
        if (METHOD_FUNCTION fn = X##_method_table.find(id))                                      \
            return fn(this, args);                                                               \
        return PARENT::call_method(id, args);                                                    \
    }                                                                                            \
    int X::lookup(int create) const {                                                            \
        if (X##_debug_list == nullptr) {                                                         \
            if (!create)                                                                         \
                return -1;                                                                       \
            new DEBUG_LIST(X##_debug_list, DEBUG_LIST_NAME);                                     \
        }                                                                                        \
        return X##_debug_list->lookup(this, create);                                             \
    }                                                                                            \
    METHOD_FUNCTION X::add_method(METHOD_ID const &id, METHOD_FUNCTION fn) {                     \
        return X##_method_table.add(id, fn);                                                     \
    }                                                                                            \
    ENTITY *X::restore_data() {                                                                  \
        X *x = new X;                                                                            \
        x->restore_common();                                                                     \
        return x;                                                                                \
    }                                                                                            \
    void *X::operator new(size_t size) {                                                         \
        free_list_desc *made = X##_free_list_made_ptr;                                           \
        return entity_allocate(made ? *made : X::free_list(), size);                             \
    }                                                                                            \
    void X::operator delete(void *p, size_t size) {                                              \
        free_list_desc *made = X##_free_list_made_ptr;                                           \
        entity_discard(made ? *made : X::free_list(), p, size);                                  \
    }                                                                                            \
    ENTITY *X::make_copy() const {                                                               \
        X *copy = new X;                                                                         \
        *copy = *this;                                                                           \
        fixup_copy(copy);                                                                        \
        return copy;                                                                             \
    }

#define ENTITY_DEF(X, PARENT, NAME) ENTITY_DEF_LISTS(X, PARENT, NAME, NAME, NAME)

#define ENTITY_NO_FIELDS_DEF(X, PARENT, NAME)                                                    \
    void X::save_common(ENTITY_LIST &list) const {                                               \
        write_id_level(NAME, X##_LEVEL);                                                         \
        PARENT::save_common(list);                                                               \
    }                                                                                            \
    void X::restore_common() { PARENT::restore_common(); }                                       \
    void X::fix_common(ENTITY **array) { PARENT::fix_common(array); }                            \
    void X::copy_common(ENTITY_LIST &list, X const *from) { PARENT::copy_common(list, from); }   \
    void X::copy_scan(ENTITY_LIST &list) const { PARENT::copy_scan(list); }                      \
    void X::debug_ent(FILE *fp) const { PARENT::debug_ent(fp); }
