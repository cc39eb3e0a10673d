#pragma once
// Shared subtype objects: large procedural definitions shared by use count between many
// geometry objects, written once per save and afterwards referred to by "ref" and an index.

#include <stdio.h>

class subtype_object {
    int use_count_;

public:
    subtype_object();
    // A copy starts with the original's use count.
    subtype_object(subtype_object const &other);
    // Assignment copies the definition's data in derived classes; the target keeps its own use
    // count, which belongs to its holders.
    subtype_object &operator=(subtype_object const &other);
    virtual ~subtype_object();

    // TRUE for the holder of a subtype of unknown type.
    virtual int unknown_type() const;
    // The class's type number (each class numbers itself once with assign_subtype_number).
    virtual int type() const = 0;
    // The saved name of the class.
    virtual char const *type_name() const = 0;
    // Classes compare their definitions; FALSE in the base.
    virtual int operator==(subtype_object const &other) const;
    // The shared save: brackets, then the name and data, or "ref" and the table index.
    virtual void save() const;
    // The class's own data.
    virtual void save_data() const = 0;
    virtual void debug(char const *leader, int level, FILE *fp) const = 0;

    int operator!=(subtype_object const &other) const { return !(*this == other); }

    void add_ref();
    // At 0 the object deletes itself; below 0 SUBTYPE_USE_COUNT_ERROR is warned (or raised
    // with "use_count#_error_abort" on) and the object is kept.
    void remove_ref();
    // TRUE while more than one use is counted.
    int mult_ref() const { return use_count_ > 1; }
    int use_count() const { return use_count_; }
};

// Saves a subtype object that may be null ("null" in brackets).
void save_subtype(subtype_object const *obj);

// The next subtype type number: 1 for the first call of the process, then 2, 3 ...
int assign_subtype_number();

// The option "save_unknown_subtype_as_approx": on, kinds that a saved version cannot hold write
// their approximation instead.
bool save_unknown_subtype_as_approx_on();
