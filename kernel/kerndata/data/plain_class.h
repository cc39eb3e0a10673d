#pragma once
// The plain classes: entity classes whose references are all in their own fields, each listed
// once by the class's own scan, and whose fix-up stores every reference it resolves in one of
// those fields. Each declares itself once, beside its scan, and the shortcuts that rest on this
// take their lists from the declarations alone: the deletion reads the references directly in
// place of scanning them into a list, backs the entity up by a byte image where the
// declaration allows one, and the restore's reach check follows the indices the fix-ups
// resolved; the class's own test answers by the class alone.
//
// A declaration is of the class exactly, not of one derived from it. Each class's type record
// is made once, with its virtual table, in its library: the same record is the same class.

#include <stdint.h>

#include <typeinfo>

class ENTITY;

// The most references a plain scan gives, and the largest entity an image stands for.
constexpr int plain_most_scanned = 6;
constexpr unsigned plain_image_most = 88;

struct plain_class {
    std::type_info const *type;
    // What the class's copy scan adds (its own fields only, nulls included), in its order, into
    // to; the count.
    int (*scan)(ENTITY const *e, ENTITY *to[plain_most_scanned]);
    // Whether a byte image may stand for the backup copy of e (its caches left aside, which the
    // copy drops: none may be held); null: never.
    bool (*image)(ENTITY const *e);
    // The class's own test, which answers by the class alone; null: none of its own.
    int (*is_class)(ENTITY const *e);
};

// Made at namespace scope in the class's own file, once: registers the class.
class plain_class_declaration {
public:
    plain_class_declaration(std::type_info const &type, int (*scan)(ENTITY const *, ENTITY *[plain_most_scanned]),
                            bool (*image)(ENTITY const *), int (*is_class)(ENTITY const *));
};

// The declaration of e's class exactly, or null.
plain_class const *plain_class_of(ENTITY const *e);

// The declared classes, in the order of their declarations.
int plain_class_count();
plain_class const &plain_class_at(int i);

// ---- the lookup by type record, in line: it runs for every entity a deletion reaches

constexpr unsigned plain_class_slots = 64;
extern plain_class const *plain_class_table[plain_class_slots];

inline plain_class const *plain_class_of(std::type_info const *t) {
    for (unsigned i = (unsigned)((uintptr_t)t >> 4) & (plain_class_slots - 1);;
         i = (i + 1) & (plain_class_slots - 1)) {
        plain_class const *p = plain_class_table[i];
        if (p == nullptr || p->type == t)
            return p;
    }
}
