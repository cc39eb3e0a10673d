/*
 * Counts the uses of shared definitions and writes them to a save file. save_subtype deals with a
 * null pointer and passes a real object to save, which calls back into the class for its name and
 * data. From save version 104 on, save asks the io table first, so a second meeting with the same
 * object writes only its index. The last remove_ref deletes the object, so instances must come
 * from new.
 */
#include "kernel/kernutil/subtype/subtype_object.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_errmod.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"

namespace {

option_header use_count_error_abort("use_count#_error_abort", 0);
option_header save_unknown_subtype_as_approx("save_unknown_subtype_as_approx", 0);

constinit int last_subtype_number = 0;

}  // namespace

bool save_unknown_subtype_as_approx_on() { return save_unknown_subtype_as_approx.on(); }

subtype_object::subtype_object() : use_count_(0) {}
subtype_object::subtype_object(subtype_object const &other) : use_count_(other.use_count_) {}
subtype_object &subtype_object::operator=(subtype_object const &) { return *this; }
subtype_object::~subtype_object() {}

int subtype_object::unknown_type() const { return 0; }
int subtype_object::operator==(subtype_object const &) const { return 0; }

void subtype_object::add_ref() { ++use_count_; }

void subtype_object::remove_ref() {
    --use_count_;
    // The count has already gone down, so a release at 0 leaves -1 and is reported here instead of
    // deleting the object again.
    if (use_count_ < 0) {
        if (use_count_error_abort.on())
            sys_error(SUBTYPE_USE_COUNT_ERROR);
        else
            sys_warning(SUBTYPE_USE_COUNT_ERROR);
        return;
    }
    // Nothing may touch the object after this, neither here nor in the caller.
    if (use_count_ == 0)
        delete this;
}

void subtype_object::save() const {
    if (save_version_number >= 104) {
        write_subtype_start();
        int index = lookup_subtype_io_table(this);
        if (index >= 0) {
            write_id("ref");
            write_int(index);
        } else {
            // Entered first, so that the objects it holds are numbered after it.
            add_to_subtype_io_table(const_cast<subtype_object *>(this));
            write_id(type_name());
            save_data();
        }
        write_subtype_end();
        return;
    }
    // No brackets and no sharing in old files: an object met twice is written twice.
    char const *name = type_name();
    // Five characters are compared, so a longer name that begins with exact is shortened to it.
    // The null test keeps strncmp from reading a null name.
    write_id(name && strncmp(name, "exact", 5) == 0 ? "exact" : name);
    save_data();
}

void save_subtype(subtype_object const *obj) {
    if (obj) {
        obj->save();
        return;
    }
    if (save_version_number >= 104) {
        write_subtype_start();
        write_id("null");
        write_subtype_end();
    } else {
        write_id("null");
    }
}

int assign_subtype_number() { return ++last_subtype_number; }
