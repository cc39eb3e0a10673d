/*
 * Holds a stream value together with its kind, and chains such values into a list that can be
 * read, copied and written back. The kind says which union member is valid, so construction,
 * copying, destruction and the accessors go by it. An item frees its own strings, positions and
 * vectors, while the list keeps the uses of subtype objects: it adds one on copy and restore and
 * drops it when emptied. Restoring appends what read_data returns; saving walks the nodes in the
 * same order, with a helper translating pointer items.
 */
#include "kernel/kernutil/fileio/tagged_data.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"

namespace {

// Gives new[] storage, as the destructor's delete[] requires; null stays null, so an item without
// text copies as one without text.
char *copy_text(char const *s) {
    if (s == nullptr)
        return nullptr;
    size_t n = strlen(s);
    char *c = new char[n + 1];
    // The terminating zero is copied too: "abc" takes 4 bytes.
    memcpy(c, s, n + 1);
    return c;
}

// Components this close to 0 print as 0.
double tidy(double v) { return fabs(v) < 1e-14 ? 0.0 : v; }

}  // namespace

// ---- TaggedData

TaggedData::TaggedData(unsigned char v) : kind_(byte_type) { value_.byte_ = v; }
TaggedData::TaggedData(char v) : kind_(char_type) { value_.char_ = v; }
TaggedData::TaggedData(short v) : kind_(short_type) { value_.short_ = v; }
TaggedData::TaggedData(long v) : kind_(long_type) { value_.long_ = v; }
TaggedData::TaggedData(float v) : kind_(float_type) { value_.float_ = v; }
TaggedData::TaggedData(double v) : kind_(double_type) { value_.double_ = v; }
TaggedData::TaggedData(char *text) : kind_(long_string_type) { value_.string_ = text; }

// The integer kinds narrow the pointer's bits to their own width: 300 given as byte_type is kept
// as 44. The other cases store the pointer itself and copy nothing.
TaggedData::TaggedData(DataType kind, void *value) : kind_(kind) {
    switch (kind) {
    case byte_type:
        value_.byte_ = (unsigned char)(intptr_t)value;
        break;
    case char_type:
        value_.char_ = (char)(intptr_t)value;
        break;
    case short_type:
        value_.short_ = (short)(intptr_t)value;
        break;
    case long_type:
    case enum_type:
        value_.long_ = (long)(intptr_t)value;
        break;
    case string_type:
    case long_string_type:
    case huge_string_type:
    case level1_id_type:
    case level2_id_type:
    case literal_type:
        value_.string_ = (char *)value;
        break;
    case subtype_start_type:
        value_.subtype_ = (subtype_object *)value;
        break;
    case position_type:
        value_.position_ = (position *)value;
        break;
    case vector_type:
        value_.vector_ = (vector *)value;
        break;
    default:
        value_.pointer_ = value;
        break;
    }
}

TaggedData::TaggedData(position const &p) : kind_(position_type) { value_.position_ = new position(p); }
TaggedData::TaggedData(vector const &v) : kind_(vector_type) { value_.vector_ = new vector(v); }

// The initialiser copies the raw union, which is enough for numbers and shared pointers. Owned
// storage is then duplicated, or two destructors would free the same block. A subtype object's use
// count is untouched here; copy_from adds the use.
TaggedData::TaggedData(TaggedData const &other) : kind_(other.kind_), value_(other.value_) {
    if (owns_string())
        value_.string_ = copy_text(other.value_.string_);
    else if (kind_ == position_type && other.value_.position_)
        value_.position_ = new position(*other.value_.position_);
    else if (kind_ == vector_type && other.value_.vector_)
        value_.vector_ = new vector(*other.value_.vector_);
}

// A subtype object is not released here: its use belongs to the list, and TaggedDataList::empty
// drops it before deleting the item.
TaggedData::~TaggedData() {
    if (owns_string())
        delete[] value_.string_;
    else if (kind_ == position_type)
        delete value_.position_;
    else if (kind_ == vector_type)
        delete value_.vector_;
}

// The copy constructor, the destructor and string_value rely on this one set; a string kind left
// out of it would leak, and its copies would share one text.
bool TaggedData::owns_string() const {
    switch (kind_) {
    case string_type:
    case long_string_type:
    case huge_string_type:
    case level1_id_type:
    case level2_id_type:
    case literal_type:
        return true;
    default:
        return false;
    }
}

char const *TaggedData::type_name() const {
    // Indexed by kind number, so the order must follow DataType; the last entry, "enum", is index
    // 21.
    static char const *const names[] = {"no type",    "byte",       "char",          "short",       "long",
                                        "float",      "double",     "char*",         "char*",       "char*",
                                        "logical",    "logical",    "pointer",       "level 1 id",  "level 2 id",
                                        "subtype start", "subtype end", "terminator", "literal",    "position",
                                        "vector",     "enum"};
    // The kind and value constructor checks no range, so 22 and above must be stopped before the
    // index.
    if (kind_ < 0 || kind_ > enum_type)
        return "unknown";
    return names[kind_];
}

void TaggedData::debug_value(FILE *fp) const {
    if (fp == nullptr || kind_ < 0 || kind_ > enum_type)
        return;
    switch (kind_) {
    case byte_type:
        obri_fprintf(fp, "%d", (int)value_.byte_);
        break;
    case char_type:
        obri_fprintf(fp, "%d", (int)value_.char_);
        break;
    case short_type:
        obri_fprintf(fp, "%d", (int)value_.short_);
        break;
    case long_type:
    case enum_type:
        obri_fprintf(fp, "%ld", value_.long_);
        break;
    case float_type:
        obri_fprintf(fp, "%g", (double)value_.float_);
        break;
    case double_type:
        obri_fprintf(fp, "%g", value_.double_);
        break;
    case true_type:
        obri_fprintf(fp, "TRUE");
        break;
    case false_type:
        obri_fprintf(fp, "FALSE");
        break;
    case pointer_type:
        // Record index 5 prints as $5.
        obri_fprintf(fp, "$%d", (int)(intptr_t)value_.pointer_);
        break;
    case subtype_start_type:
        obri_fprintf(fp, "{");
        break;
    case subtype_end_type:
        obri_fprintf(fp, "}");
        break;
    case terminator_type:
        obri_fprintf(fp, "ENTITY terminator");
        break;
    case position_type:
        // Components go through tidy, so (1e-15, 2, 3) prints as "0 , 2 , 3".
        if (value_.position_)
            obri_fprintf(fp, "%g , %g , %g", tidy(value_.position_->x()), tidy(value_.position_->y()),
                         tidy(value_.position_->z()));
        break;
    case vector_type:
        if (value_.vector_)
            obri_fprintf(fp, "%g , %g , %g", tidy(value_.vector_->x()), tidy(value_.vector_->y()),
                         tidy(value_.vector_->z()));
        break;
    case no_type:
        break;
    // What remains here is the string kinds, identifiers and literals included; null text prints
    // nothing.
    default:
        if (value_.string_)
            obri_fprintf(fp, "%s", value_.string_);
        break;
    }
}

long TaggedData::long_value() const {
    switch (kind_) {
    case byte_type:
        return value_.byte_;
    case char_type:
        return value_.char_;
    case short_type:
        return value_.short_;
    case long_type:
    case enum_type:
        return value_.long_;
    default:
        return 0;
    }
}

double TaggedData::double_value() const {
    if (kind_ == float_type)
        return value_.float_;
    if (kind_ == double_type)
        return value_.double_;
    return 0.0;
}

// The text stays owned by the item and ends with it, so a caller that needs it longer must copy
// it.
char const *TaggedData::string_value() const { return owns_string() ? value_.string_ : nullptr; }
void *TaggedData::pointer_value() const { return kind_ == pointer_type ? value_.pointer_ : nullptr; }
subtype_object *TaggedData::subtype_value() const { return kind_ == subtype_start_type ? value_.subtype_ : nullptr; }
position const *TaggedData::position_value() const { return kind_ == position_type ? value_.position_ : nullptr; }
vector const *TaggedData::vector_value() const { return kind_ == vector_type ? value_.vector_ : nullptr; }

// Replaces the pointer without touching use counts; the caller adds the use itself, as
// restore_from does.
void TaggedData::set_subtype(subtype_object *obj) {
    if (kind_ == subtype_start_type)
        value_.subtype_ = obj;
}

// ---- UnknownPointerHelper

UnknownPointerHelper::~UnknownPointerHelper() {}

// The default suits helpers that map to indices; copy_from hands the answer on to
// UnknownSubtype::mapped.
int UnknownPointerHelper::gives_entities() const { return 0; }

// ---- TaggedDataList

TaggedDataList::TaggedDataList() : first_(nullptr), last_(nullptr) {}

// Both ends must be null before copy_from, which begins by emptying this list and would otherwise
// walk stray pointers.
TaggedDataList::TaggedDataList(TaggedDataList const &other) : first_(nullptr), last_(nullptr) {
    copy_from(&other, nullptr);
}

TaggedDataList &TaggedDataList::operator=(TaggedDataList const &other) {
    if (this != &other)
        copy_from(&other, nullptr);
    return *this;
}

TaggedDataList::~TaggedDataList() { empty(); }

void TaggedDataList::empty() {
    node *n = first_;
    // The chain is detached first, so the list already reads as empty while its objects are being
    // released.
    first_ = last_ = nullptr;
    while (n) {
        node *next = n->next;
        if (n->data) {
            // Pairs with the add_ref in copy_from and restore_from; a start item that holds no
            // object has no use to drop.
            if (n->data->type() == TaggedData::subtype_start_type && n->data->subtype_value())
                n->data->subtype_value()->remove_ref();
            delete n->data;
        }
        delete n;
        n = next;
    }
}

void TaggedDataList::append(TaggedData *item) {
    node *n = new node{item, nullptr};
    // With no last node the list is empty, and the new node becomes both ends.
    if (last_)
        last_->next = n;
    else
        first_ = n;
    last_ = n;
}

int TaggedDataList::is_empty() const { return first_ == nullptr; }

void TaggedDataList::copy_from(TaggedDataList const *other, UnknownPointerHelper *helper) {
    // Emptying comes next and would destroy the source if both were the same list.
    if (other == this)
        return;
    empty();
    if (other == nullptr)
        return;
    for (node const *n = other->first_; n; n = n->next) {
        if (n->data == nullptr)
            continue;
        TaggedData const &item = *n->data;
        TaggedData *copy;
        // Without a helper a pointer item reaches the plain copy below and keeps its old value,
        // and a subtype object of unknown type is shared like the others instead of being mapped.
        if (item.type() == TaggedData::pointer_type && helper)
            copy = new TaggedData(TaggedData::pointer_type, helper->map_pointer(item.pointer_value()));
        else if (subtype_object *obj = item.subtype_value(); helper && obj && obj->unknown_type())
            copy = new TaggedData(TaggedData::subtype_start_type,
                                  static_cast<UnknownSubtype *>(obj)->mapped(helper, helper->gives_entities()));
        else
            copy = new TaggedData(item);
        // Shared and mapped objects alike get one use for this list, which empty gives back later;
        // the TaggedData constructors add none.
        if (copy->type() == TaggedData::subtype_start_type && copy->subtype_value())
            copy->subtype_value()->add_ref();
        append(copy);
    }
}

void TaggedDataList::save(UnknownPointerHelper *helper) const {
    for (node const *n = first_; n; n = n->next) {
        if (n->data == nullptr)
            continue;
        TaggedData const &item = *n->data;
        switch (item.type()) {
        case TaggedData::subtype_start_type:
            // The object writes its own brackets.
            save_subtype(item.subtype_value());
            break;
        // Skipped, because the closing bracket is written with the object it ends; writing it here
        // would double it.
        case TaggedData::subtype_end_type:
            break;
        case TaggedData::pointer_type:
            if (helper)
                helper->save_pointer(item.pointer_value());
            break;
        default:
            write_data(item);
            break;
        }
    }
}

void TaggedDataList::restore() { restore_from(read_data()); }

void TaggedDataList::restore_from(TaggedData *item) {
    // The first pass takes the item passed in and later passes read the next one; a null item ends
    // the loop at either point.
    for (; item != nullptr; item = read_data()) {
        // Appended before its type is looked at, so the list owns the item while a nested object
        // is read, and a closing bracket is kept as the last item.
        append(item);
        if (item->type() == TaggedData::subtype_end_type)
            return;
        // Since a nested object consumes its own closing bracket, an end item seen by this loop
        // belongs to the enclosing level. For { a { b } c }, a list started after the first
        // bracket gets a, the inner object, c and the final bracket.
        if (item->type() == TaggedData::subtype_start_type) {
            // The object is read at once, its closing bracket with it.
            subtype_object *obj = dispatch_restore_subtype(nullptr, nullptr, 1);
            if (obj) {
                obj->add_ref();
                item->set_subtype(obj);
            }
        }
    }
}

// ---- TaggedDataIterator

TaggedDataIterator::TaggedDataIterator(TaggedDataList const *list)
    : list_(list), current_(nullptr), started_(false) {}
TaggedDataIterator::~TaggedDataIterator() {}

TaggedData *TaggedDataIterator::next() {
    if (list_ == nullptr)
        return nullptr;
    // Tells the two null states of current_ apart: before the first call it moves to the head,
    // while past the end it stays null, so repeated calls keep answering null until reset.
    if (!started_) {
        started_ = true;
        current_ = list_->first_;
    } else if (current_ != nullptr) {
        current_ = current_->next;
    }
    return current_ ? current_->data : nullptr;
}

// The list pointer stays, so the next call starts again at whatever node is then the head.
void TaggedDataIterator::reset() {
    current_ = nullptr;
    started_ = false;
}
