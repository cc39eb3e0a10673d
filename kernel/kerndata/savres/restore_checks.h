#pragma once
// The checks every fix-up of restored records uses: a reference read from a file names an
// entity of the field's class, a subtype object read from a file is of the holder's family,
// and a walk over restored links takes no more steps than there are records. Each refuses a
// damaged file with BAD_ENTITY_ID. Record kinds added later fix their references through
// these, so that one damaged byte cannot make a reference of the wrong class or an endless
// walk.

#include <typeinfo>
#include <stddef.h>
#include <stdint.h>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/subtype/subtype_check.h"

// The bound read_array_bound_scope sets (negative: none).
extern int restored_slot_bound;

// The record indices that read_array answers for one array, in order (see
// fix_entities_in_entity_array, which notes them for the reach check): at[0..count) of a
// buffer of room entries, grown out of line. A restore never fails for want of room here.
struct noted_slots {
    ENTITY **ents = nullptr;
    int *at = nullptr;
    size_t count = 0, room = 0;
    explicit noted_slots(ENTITY **array) : ents(array) {}
    ~noted_slots();
    noted_slots(noted_slots const &) = delete;
    noted_slots &operator=(noted_slots const &) = delete;
    void note(int index) {
        if (count == room && !grow())
            return;
        at[count++] = index;
    }
    // FALSE when no more room is to be had: the noting stops (ents cleared) and what it noted
    // is not to be used.
    bool grow();
};
// Where they are noted now (null: nowhere).
extern noted_slots *noting_slots;

// What read_array answers, inline for the fix-ups' many references: null for a negative index
// or no array, BAD_ENTITY_ID at or beyond the bound.
__attribute__((always_inline)) inline ENTITY *restored_slot(ENTITY **ents, int index) {
    if (index < 0 || ents == nullptr)
        return nullptr;
    if (restored_slot_bound >= 0 && index >= restored_slot_bound) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    if (noted_slots *const noted = noting_slots; noted != nullptr && noted->ents == ents)
        noted->note(index);
    return ents[index];
}

// The type record of each record's entity, as the record loop stored it (null where it stored
// none), for the class tests of the fix-up of one array (see fix_entities_in_entity_array).
struct known_record_types {
    ENTITY **ents;
    std::type_info const *const *types;
};
extern known_record_types const *record_types;

// Class tests that answer by the entity's class alone (is_X of a registered class): their
// answers are kept per type record, so that a fix-up's test of a reference need not read the
// entity named. Set at load.
void add_class_test_by_type(int (*is_class)(ENTITY const *));
struct class_answer {
    std::type_info const *type;
    int (*test)(ENTITY const *);
    bool answer;
};
// Room enough that the few pairs of a restore seldom share a slot.
constexpr unsigned class_answer_slots = 256;
extern class_answer class_answers[class_answer_slots];
inline unsigned class_answer_slot(std::type_info const *t, int (*is_class)(ENTITY const *)) {
    return (unsigned)(((uintptr_t)t >> 4) ^ ((uintptr_t)is_class >> 4) ^ ((uintptr_t)is_class >> 10)) &
           (class_answer_slots - 1);
}
// is_class(e), kept when the test answers by class.
bool class_answer_of(std::type_info const *t, int (*is_class)(ENTITY const *), ENTITY const *e);
// Drops the kept answers: each restore keeps its own (a type record of a library unloaded
// since could be another class's now).
void forget_class_answers();

// is_class of the restored entity e of slot index of array.
__attribute__((always_inline)) inline bool restored_is(ENTITY **array, int index, ENTITY const *e, int (*is_class)(ENTITY const *)) {
    if (known_record_types const *const known = record_types; known != nullptr && known->ents == array)
        if (std::type_info const *const t = known->types[index]) {
            class_answer const &a = class_answers[class_answer_slot(t, is_class)];
            if (a.type == t && a.test == is_class)
                return a.answer;
            return class_answer_of(t, is_class, e);
        }
    return is_class(e) != 0;
}

// The entity of a held index (null for a negative one). An entity of another class than the
// field's is a damaged file: BAD_ENTITY_ID.
// Inline always: a fix-up resolves every reference of every record through these.
template <class T>
__attribute__((always_inline)) inline T *fixed_reference(ENTITY **array, T *held, int (*is_class)(ENTITY const *)) {
    int const index = pointer_index(held);
    ENTITY *e = restored_slot(array, index);
    if (e != nullptr && !restored_is(array, index, e, is_class)) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    return static_cast<T *>(e);
}

// The entity of a held owner index that may be of one of several classes (a null is_class
// ends the list): any other class is a damaged file, BAD_ENTITY_ID.
__attribute__((always_inline)) inline ENTITY *fixed_owner(ENTITY **array, ENTITY *held, int (*is_a)(ENTITY const *),
                                                          int (*is_b)(ENTITY const *), int (*is_c)(ENTITY const *) = nullptr) {
    int const index = pointer_index(held);
    ENTITY *e = restored_slot(array, index);
    if (e != nullptr && !restored_is(array, index, e, is_a) && !restored_is(array, index, e, is_b) &&
        !(is_c && restored_is(array, index, e, is_c))) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    return e;
}

// Whether every backup of e returns at once, recording nothing (the test ENTITY::backup makes
// first): e was made or changed in the open board already, as a record being fixed up was. A
// fix-up may then store fields its setters would have stored, without a backup per setter.
inline bool backed_up_already(ENTITY const *e) {
    BULLETIN const *const b = e->rollback();
    return b != nullptr && b->new_entity_ptr() != nullptr;
}

// Subtype objects are checked for their family with restored_subtype_as
// (kernel/kernutil/subtype/subtype_check.h).

// Counts the steps of one walk over restored links: a walk that takes more steps than there
// are records has met a cycle. step() is FALSE (after raising BAD_ENTITY_ID) once the bound
// is passed.
class restore_walk {
    long left_;

public:
    explicit restore_walk(long records) : left_(records) {}
    bool step() {
        if (--left_ >= 0)
            return true;
        sys_error(BAD_ENTITY_ID);
        return false;
    }
};

// The one structural pass over what a restore made, after fix-up and before any other code
// walks it: see restored_structure.h. Set by the topology at load; the restore runs it when
// set.
typedef void (*restored_structure_check)(ENTITY **ents, int count);
void set_restored_structure_check(restored_structure_check check);
restored_structure_check get_restored_structure_check();

// Checks of what a restore made that a subsystem adds at load (references kept in pairs, which
// no single record's fix-up can see): run after the structural pass, each raising
// BAD_ENTITY_ID for a break. The records' chains are sound by then.
void add_restored_records_check(restored_structure_check check);
void run_restored_records_checks(ENTITY **ents, int count);

// The classes whose fix-up resolves only references that it stores, as resolved, in fields
// that the class's restore_scan lists (the class exactly, not one derived from it): the reach
// check may follow the indices their fix-ups resolved instead of scanning them. Set by the
// topology at load; few.
void add_followed_class(std::type_info const &type);
// The followed type records by address, open addressing in a table never more than half full.
constexpr int max_followed_classes = 24;
constexpr unsigned followed_slots = 64;
extern std::type_info const *followed_at[followed_slots];
inline unsigned followed_slot(std::type_info const *t) { return (unsigned)((uintptr_t)t >> 4) & (followed_slots - 1); }
// The type record itself is compared: each class's is made once, with its virtual table, in
// its library (one compared unequal only takes the scanning path).
inline bool followed_class(ENTITY const *e) {
    std::type_info const *const t = &typeid(*e);
    for (unsigned i = followed_slot(t);; i = (i + 1) & (followed_slots - 1)) {
        std::type_info const *const f = followed_at[i];
        if (f == t)
            return true;
        if (f == nullptr)
            return false;
    }
}

// An entity a fix-up makes beside the records (the lump a body of an old file gets for its
// shells): it goes with the records when the restore fails, which would otherwise leave it
// behind, held by nothing. Outside a fix-up it is the caller's.
void note_made_in_fix_up(ENTITY *e);
