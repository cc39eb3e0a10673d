#pragma once
// ENTITY: the base of every object that belongs to a model and can be saved. It holds the
// entity's bulletin in the open board, its attribute chain and the kept text of unrecognised
// saved data, and its virtual operations fix the pattern every entity class follows
// (entity_pattern.h).
//
// Entities are moved as raw bytes (BULLETIN::swap exchanges a whole object with its backup
// copy): every entity class holds only plain data, raw pointers and relocatable value types.

#include <stddef.h>
#include <stdio.h>

#include "kernel/kerndata/bulletin/bulletin_type.h"
#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/data/unknown_entity_text.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"

class ATTRIB;
class BULLETIN;
class DEBUG_LIST;
class transf;

// The type number of ENTITY itself; never registered.
constexpr int ENTITY_TYPE = 0;
constexpr int ENTITY_LEVEL = 0;

// Debug modules: "entity" at 30 traces every lose; "unknown" at 10 every kept unknown record.
extern module_debug entity_module_header;
extern module_debug unknown_module_header;

class ENTITY {
    friend class BULLETIN;

    BULLETIN *rollback_ptr_;
    ATTRIB *attrib_ptr_;
    unknown_text_pointer unknown_text_;

    static METHOD_TABLE ENTITY_method_table;
    static DEBUG_LIST *ENTITY_debug_list;

    // Called by BULLETIN::roll just before this entity's bulletin rolls, with the bulletin's
    // type before the roll; other is the stored copy of a change.
    virtual void roll_notify(BULLETIN_TYPE type, ENTITY *other);
    // A new object of the same class with the same contents (a backup copy).
    virtual ENTITY *make_copy() const;

protected:
    virtual ~ENTITY();

public:
    virtual int identity(int level = 0) const;
    virtual char const *type_name() const;
    virtual int size() const;
    virtual void debug_ent(FILE *fp) const;
    virtual void save(ENTITY_LIST &list) const;
    virtual void copy_scan(ENTITY_LIST &list) const;
    virtual ENTITY *copy_data(ENTITY_LIST &list) const;
    virtual void fix_pointers(ENTITY **array);
    virtual int call_method(METHOD_ID const &id, METHOD_ARGS const &args);
    virtual void lose();
    virtual ENTITY *owner() const;
    virtual bool deletable() const;
    virtual int lookup(int create) const;
    virtual int apply_transform(transf const &t, ENTITY_LIST &list, int flag);
    // Whether something besides its caller keeps the entity: an owner, or uses counted on it
    // (geometry). When all history is deleted, what nothing holds goes as well.
    virtual bool held_by_others() const;
    // Every entity a restored record names: what a copy collects, and the references a copy
    // shares rather than copies. The restore's walks over what its records reach follow these.
    virtual void restore_scan(ENTITY_LIST &list) const;

    // Records a creation bulletin when the internal logging flag is on.
    ENTITY();
    // Neither records anything; both share the unknown text.
    ENTITY(ENTITY const &other);
    ENTITY &operator=(ENTITY const &other);

    // Records the entity before its first change in the open board: the copy made, or null.
    ENTITY *backup();

private:
    // backup for an entity without a creation or change in the open board.
    ENTITY *backup_first();

public:

    ATTRIB *attrib() const { return attrib_ptr_; }
    void set_attrib(ATTRIB *a);
    BULLETIN *&rollback() { return rollback_ptr_; }
    BULLETIN *rollback() const { return rollback_ptr_; }
    bool needs_rollback() const { return rollback_ptr_ == nullptr; }
    unknown_entity_text *unknown_text() const { return unknown_text_; }

    static METHOD_FUNCTION add_method(METHOD_ID const &id, METHOD_FUNCTION fn);
    // Reads the ENTITY part of a record; restore_end takes the unrecognised part of the type
    // name ("" when all of it was recognised) and keeps the rest of the record.
    void restore_common();
    void restore_end(char *id);

    void *operator new(size_t size);
    void operator delete(void *p, size_t size);

    // Set while destroy runs the deleting destructor.
    static int in_destroy;

    // The free list of ENTITY records, "unknown_entity".
    static free_list_desc &free_list();

    // Frees an entity that a failed or superseded restore made: its references may still be
    // record indices, so nothing is followed. Its creation bulletin goes with it; made with the
    // logging flag off, it is freed at once.
    void lose_restored();

protected:
    void check_destroy() {}
    void fixup_copy(ENTITY *copy) const;
    void save_begin(int top) const;
    void save_common(ENTITY_LIST &list) const;
    void save_end(ENTITY_LIST &list) const;
    void fix_common(ENTITY **array);
    void copy_common(ENTITY_LIST &list, ENTITY const *from);

private:
    void destroy();
    // The attribute chain seen as entities.
    ENTITY *attrib_entity() const;
};

// Any registered class's type test is `is_X`; ENTITY's answers 1 for any entity.
int is_ENTITY(ENTITY const *e);

// The list of live entities while all history is deleted (null otherwise); lose takes each
// entity off it.
extern ENTITY_LIST *active_entities;

// Notes the first entity constructed while it lives (the entity a record's reader made), so
// that a reader failing half-way leaks nothing. Scopes nest.
class newest_entity_scope {
    ENTITY *made_;
    newest_entity_scope *previous_;

public:
    newest_entity_scope();
    ~newest_entity_scope();
    newest_entity_scope(newest_entity_scope const &) = delete;
    newest_entity_scope &operator=(newest_entity_scope const &) = delete;
    ENTITY *entity() const { return made_; }
    // Whether any scope is open (each entity made meanwhile may be noted).
    static bool any_open() { return innermost_ != nullptr; }
    static newest_entity_scope *innermost() { return innermost_; }

private:
    static newest_entity_scope *innermost_;

public:
    void note(ENTITY *e) {
        if (made_ == nullptr)
            made_ = e;
    }
    // The noted entity is someone else's now (a loop of readers notes one per record).
    void forget() { made_ = nullptr; }
    // In the catch of the trap round the reader: after an error (err, the trap's error_no)
    // or with an interrupt pending (which the trap's end raises), what it made is lost.
    void lose_if_failed(int err) const;
};

// Unhooks and loses one attribute; set by the attribute class at load. While unset an entity
// drops its chain when lost.
typedef void (*attrib_lose_function)(ATTRIB *);
attrib_lose_function set_attrib_lose_function(attrib_lose_function fn);

// Records of a class's free list: items of the class's size; a request of another size (a
// derived class that lacks its own) goes to the runtime's allocator.
inline void *entity_allocate(free_list_desc &list, size_t size) {
    if (list.data && size <= (size_t)list.data->item_size)
        return list.allocate();
    return ::operator new(size);
}

inline void entity_discard(free_list_desc &list, void *p, size_t size) {
    if (p == nullptr)
        return;
    if (list.data && size <= (size_t)list.data->item_size)
        list.discard(p);
    else
        ::operator delete(p);
}

#include "kernel/kerndata/data/entity_pattern.h"
