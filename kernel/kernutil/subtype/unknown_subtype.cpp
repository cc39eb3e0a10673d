/*
 * Holds a subtype by name with its data as tagged values, and chooses how the references in that
 * data are written. mapped builds a copy whose references went through a helper and notes in
 * refs_fixed_ whether they are now entities. save_data later uses that flag together with the
 * process-wide helper, which must therefore be set before the save begins.
 */
#include "kernel/kernutil/subtype/unknown_subtype.h"

#include <string.h>

#include <memory>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"

namespace {

constinit UnknownPointerHelper *record_pointer_helper = nullptr;

// Without the record's helper a reference goes out as the index it was read with.
class as_read_pointer_helper : public UnknownPointerHelper {
public:
    void *map_pointer(void *old) override { return old; }
    void save_pointer(void *entity) override { write_pointer(entity); }
};

// A null name becomes an empty string, so name_ is never null, and the destructor's delete[]
// matches the new[] here.
char *copy_name(char const *s) {
    size_t n = s ? strlen(s) : 0;
    char *c = new char[n + 1];
    if (n)
        memcpy(c, s, n);
    c[n] = 0;
    return c;
}

}  // namespace

UnknownPointerHelper *set_unknown_subtype_pointer_helper(UnknownPointerHelper *helper) {
    UnknownPointerHelper *old = record_pointer_helper;
    record_pointer_helper = helper;
    return old;
}

UnknownPointerHelper *get_unknown_subtype_pointer_helper() { return record_pointer_helper; }

UnknownSubtype::UnknownSubtype(char const *name) : name_(copy_name(name)) {}

UnknownSubtype::UnknownSubtype(UnknownSubtype const &other)
    : subtype_object(other), name_(copy_name(other.name_)), data_(other.data_), refs_fixed_(other.refs_fixed_) {}

UnknownSubtype *UnknownSubtype::mapped(UnknownPointerHelper *helper, int to_entities) const {
    // Built from the name and not by the copy constructor, so the use count starts at 0. The
    // unique_ptr frees the copy if copy_from throws; release hands it to the caller.
    std::unique_ptr<UnknownSubtype> copy(new UnknownSubtype(name_));
    copy->data_.copy_from(&data_, helper);
    copy->refs_fixed_ = to_entities != 0;
    return copy.release();
}

UnknownSubtype::~UnknownSubtype() { delete[] name_; }

int UnknownSubtype::unknown_type() const { return 1; }
// Lies outside the numbers of assign_subtype_number, which start at 1. Unknown subtypes share it,
// so only type_name tells them apart.
int UnknownSubtype::type() const { return -1; }
char const *UnknownSubtype::type_name() const { return name_; }

void UnknownSubtype::save_data() const {
    if (record_pointer_helper && refs_fixed_) {
        data_.save(record_pointer_helper);
        return;
    }
    as_read_pointer_helper as_read;
    data_.save(&as_read);
}

void UnknownSubtype::debug(char const *leader, int level, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "%s", name_);
    TaggedDataIterator it(&data_);
    for (TaggedData *item = it.next(); item; item = it.next()) {
        obri_fprintf(fp, "\n%s", leader);
        subtype_object *nested = item->subtype_value();
        if (nested) {
            size_t n = strlen(leader);
            // The leader, one more tab and the terminator need n + 2 characters; the buffer lives
            // until the nested call returns.
            std::unique_ptr<char[]> deeper(new char[n + 2]);
            memcpy(deeper.get(), leader, n);
            deeper[n] = '\t';
            deeper[n + 1] = 0;
            nested->debug(deeper.get(), level, fp);
        } else {
            item->debug_value(fp);
        }
    }
}
