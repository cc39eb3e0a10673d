#include "kernel/kernutil/subtype/restore_subtype.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_errmod.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"

namespace {

constinit restore_subtype_def *subtype_defs = nullptr;

option_header test_share_option("test_share", 1);

constexpr int name_size = 256;

constinit int reading_depth = 0;

struct reading_one {
    reading_one() { ++reading_depth; }
    ~reading_one() { --reading_depth; }
    reading_one(reading_one const &) = delete;
    reading_one &operator=(reading_one const &) = delete;
};

// The registration of name, else of name followed by the suffix.
restore_subtype_def *find_def(char const *name, char const *suffix) {
    restore_subtype_def *def = search_subtype_table(name);
    if (def || suffix == nullptr)
        return def;
    char full[name_size + 64];
    size_t n = strlen(name), k = strlen(suffix);
    if (n + k >= sizeof full)
        return nullptr;
    memcpy(full, name, n);
    memcpy(full + n, suffix, k + 1);
    return search_subtype_table(full);
}

bool ends_with_subtype_end(TaggedDataList const &data) {
    TaggedDataIterator it(&data);
    TaggedData const *last = nullptr;
    for (TaggedData const *item = it.next(); item; item = it.next())
        last = item;
    return last && last->type() == TaggedData::subtype_end_type;
}

}  // namespace

restore_subtype_def::restore_subtype_def(char const *name, subtype_object *(*restore)())
    : next_(subtype_defs), name_(name), restore_(restore) {
    subtype_defs = this;
}

restore_subtype_def::~restore_subtype_def() {
    for (restore_subtype_def **link = &subtype_defs; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

subtype_object *restore_subtype_def::restore() const { return restore_ ? restore_() : nullptr; }

int restore_subtype_depth() { return reading_depth; }

restore_subtype_def *search_subtype_table(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (restore_subtype_def *d = subtype_defs; d; d = d->next())
        if (d->name() && strcmp(d->name(), name) == 0)
            return d;
    return nullptr;
}

subtype_object *dispatch_restore_subtype(char const *suffix, char const *given_name, int bracket_read) {
    subtype_object *volatile result = nullptr;
    EXCEPTION_BEGIN
        char name[name_size];
        int slot = -1;
        subtype_object *volatile fresh = nullptr;  // made here and not yet in the table
    EXCEPTION_TRY
        int bracket = 0;
        char const *id = given_name;
        if (id == nullptr) {
            // Files before 104 have no brackets; the binary form cannot look ahead, and its
            // bracket read would swallow the name.
            bracket = bracket_read ? 1 : restore_version_number >= 104 ? read_subtype_start() : 0;
            name[0] = 0;
            read_id(name, name_size);
            id = name;
        }
        if (strncmp(id, "null", 4) == 0) {
            if (bracket)
                read_subtype_end();
        } else if (strcmp(id, "ref") == 0) {
            // No use count is taken: the table holds one until the restore ends.
            int index = read_int();
            if (bracket)
                read_subtype_end();
            result = subtype_io_table_entry(index);
        } else {
            restore_subtype_def const *def = find_def(id, suffix);
            if (def) {
                // The slot is reserved first, so that nested objects number after this one.
                slot = add_to_subtype_io_table(nullptr);
                {
                    reading_one const inside;
                    fresh = def->restore();
                }
                if (bracket)
                    read_subtype_end();
            } else if (unknown_types_ok() && bracket) {
                slot = add_to_subtype_io_table(nullptr);
                UnknownSubtype *kept = new UnknownSubtype(id);
                fresh = kept;
                kept->data().restore();
                // The record ended before the object's closing bracket: the data that follows
                // would be read as this record's.
                if (!ends_with_subtype_end(kept->data()))
                    sys_error(RESTORE_NO_INT);
            } else {
                sys_error(unknown_types_ok() ? UNKNOWN_SUBTYPE_OLD : UNKNOWN_SUBTYPE_BINARY);
            }
            subtype_object *obj = fresh;
            if (obj && test_share_option.on()) {
                int count = subtype_io_table_count();
                for (int i = 0; i < count; ++i) {
                    subtype_object *entry = subtype_io_table_entry(i);
                    if (entry && *obj == *entry) {
                        delete fresh;
                        fresh = nullptr;
                        obj = entry;
                        break;
                    }
                }
            }
            set_subtype_io_table_entry(slot, obj);
            fresh = nullptr;
            result = obj;
        }
    EXCEPTION_CATCH(false)
        // The reserved slot stays null.
        delete fresh;
        result = nullptr;
    EXCEPTION_END
    return result;
}
