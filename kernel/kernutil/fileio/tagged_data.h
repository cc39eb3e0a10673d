#pragma once
// Values labelled with their data kind: what the streams' generic read_data returns and
// write_data writes, and what records and subtype objects of unknown type keep so that a later
// save writes them back unchanged.
//
// Plain data with owned raw pointers (kept data hangs off entities). Strings handed to or
// returned from these classes are allocated with new[] and freed with delete[].

#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class subtype_object;

class TaggedData {
public:
    // The kind numbers are the tag bytes of the tagged binary form: one byte each.
    enum DataType : unsigned char {
        no_type = 0,
        byte_type = 1,
        char_type = 2,
        short_type = 3,
        long_type = 4,
        float_type = 5,
        double_type = 6,
        string_type = 7,        // length 0 to 254
        long_string_type = 8,   // length 255 to 32767
        huge_string_type = 9,   // longer
        true_type = 10,
        false_type = 11,
        pointer_type = 12,      // a record index held in a pointer
        level1_id_type = 13,    // last part of a type name
        level2_id_type = 14,    // a part followed by another
        subtype_start_type = 15,
        subtype_end_type = 16,
        terminator_type = 17,
        literal_type = 18,      // text held verbatim
        position_type = 19,
        vector_type = 20,
        enum_type = 21,
    };

    explicit TaggedData(unsigned char v);
    explicit TaggedData(char v);
    explicit TaggedData(short v);
    explicit TaggedData(long v);
    explicit TaggedData(float v);
    explicit TaggedData(double v);
    // Kind 8; takes the string (new[] storage).
    explicit TaggedData(char *text);
    // Any kind; takes the pointer as the value: the string of a string kind, the position or
    // vector of kinds 19 and 20 (new storage), the subtype object of kind 15, the record index
    // of kind 12, and for the integer kinds (1 to 4, 21) the integer held in the pointer's bits.
    TaggedData(DataType kind, void *value);
    explicit TaggedData(position const &p);
    explicit TaggedData(vector const &v);
    // Strings, positions and vectors are copied; a subtype object is shared.
    TaggedData(TaggedData const &other);
    TaggedData &operator=(TaggedData const &) = delete;
    ~TaggedData();

    DataType type() const { return (DataType)kind_; }
    char const *type_name() const;
    // The value on fp; nothing for a null fp or a kind above 21.
    void debug_value(FILE *fp) const;

    // The value by kind (each answers 0 or null for a kind that does not hold it).
    long long_value() const;            // 1 to 4 and 21
    double double_value() const;        // 5 and 6
    char const *string_value() const;   // 7, 8, 9, 13, 14, 18
    void *pointer_value() const;        // 12
    subtype_object *subtype_value() const;  // 15
    position const *position_value() const;  // 19
    vector const *vector_value() const;      // 20
    // A subtype-start item read by read_data gets its object when the object has been read.
    void set_subtype(subtype_object *obj);

private:
    int32_t kind_;
    union {
        unsigned char byte_;
        char char_;
        short short_;
        long long_;
        float float_;
        double double_;
        char *string_;
        void *pointer_;
        subtype_object *subtype_;
        position *position_;
        vector *vector_;
    } value_;
    bool owns_string() const;
};

// How kept data maps entity references when it is copied or saved (implemented by the entity
// part over the entity list of the copy or the save).
class UnknownPointerHelper {
public:
    virtual ~UnknownPointerHelper();
    // The reference to put into a copy of kept data.
    virtual void *map_pointer(void *old) = 0;
    // Writes a reference of kept data to the active stream.
    virtual void save_pointer(void *entity) = 0;
    // Whether map_pointer gives entities (a restore's fix-up) rather than indices (a save's or
    // a copy's list).
    virtual int gives_entities() const;
};

class TaggedDataList {
    struct node {
        TaggedData *data;
        node *next;
    };
    node *first_;
    node *last_;
    friend class TaggedDataIterator;
    void empty();

public:
    TaggedDataList();
    // Copies as copy_from with no helper.
    TaggedDataList(TaggedDataList const &other);
    TaggedDataList &operator=(TaggedDataList const &other);
    ~TaggedDataList();

    // Takes ownership of the item.
    void append(TaggedData *item);
    int is_empty() const;
    // Empties this list, then appends a copy of each item of the other: pointer items mapped
    // through the helper when one is given, subtype objects shared with one more use (a kept
    // subtype of unknown name is copied with its references mapped too, when a helper is given).
    void copy_from(TaggedDataList const *other, UnknownPointerHelper *helper);
    // Writes the items to the active stream; pointer items through the helper only.
    void save(UnknownPointerHelper *helper) const;
    // Reads items until the end of the record or until a subtype-end item was appended.
    void restore();
    // As restore, after the list's first item, already read (taken over; null reads nothing).
    void restore_from(TaggedData *first);
};

class TaggedDataIterator {
    TaggedDataList const *list_;
    TaggedDataList::node const *current_;
    bool started_;  // past the first call: a null current node then means past the last

public:
    explicit TaggedDataIterator(TaggedDataList const *list);
    ~TaggedDataIterator();
    // The next item, or null after the last.
    TaggedData *next();
    void reset();
};
