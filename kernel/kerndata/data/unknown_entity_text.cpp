#include "kernel/kerndata/data/unknown_entity_text.h"

#include <string.h>

#include <memory>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"

unknown_entity_text::unknown_entity_text(char const *id) : use_count_(0), id_(nullptr), data_(new TaggedDataList) {
    if (id && id[0]) {
        size_t n = strlen(id) + 1;
        id_ = new char[n];
        memcpy(id_, id, n);
    }
}

unknown_entity_text::~unknown_entity_text() {
    delete[] id_;
    delete data_;
}

unknown_entity_text *unknown_entity_text::add() {
    ++use_count_;
    return this;
}

unknown_entity_text *unknown_entity_text::remove() {
    if (--use_count_ <= 0) {
        delete this;
        return nullptr;
    }
    return this;
}

void unknown_entity_text::save_id(int top) const {
    if (id_ == nullptr)
        return;
    if (top)
        write_id(id_);
    else
        write_sub_id(id_);
}

void unknown_entity_text::save_text(ENTITY_LIST *list) const {
    entity_list_pointer_helper helper(list);
    data_->save(&helper);
}

namespace {

// The references of kept data, those inside kept subtypes of unknown name that were fixed up
// too.
void scan_kept(TaggedDataList const *data, ENTITY_LIST &list) {
    TaggedDataIterator it(data);
    while (TaggedData *d = it.next()) {
        if (d->type() == TaggedData::pointer_type)
            list.add((ENTITY *)d->pointer_value());
        else if (subtype_object *obj = d->subtype_value(); obj && obj->unknown_type())
            if (auto *kept = static_cast<UnknownSubtype const *>(obj); kept->refs_fixed())
                scan_kept(&kept->data(), list);
    }
}

}  // namespace

void unknown_entity_text::copy_scan(ENTITY_LIST &list) const { scan_kept(data_, list); }

unknown_entity_text *unknown_entity_text::copy_data(ENTITY_LIST &list) const {
    unknown_entity_text *copy = new unknown_entity_text(id_);
    entity_list_pointer_helper helper(&list);
    copy->data_->copy_from(data_, &helper);
    return copy;
}

void unknown_entity_text::fix_pointers(ENTITY **array) {
    entity_array_pointer_helper helper(array);
    // A reference refused half-way leaves the list made here to be freed, and the text as read.
    std::unique_ptr<TaggedDataList> fixed(new TaggedDataList);
    fixed->copy_from(data_, &helper);
    delete data_;
    data_ = fixed.release();
}

void unknown_entity_text::debug_ent(FILE *fp) const {
    if (id_ && fp)
        debug_string("Unknown ENTITY", id_, fp);
    TaggedDataIterator it(data_);
    bool first = true;
    while (TaggedData *d = it.next()) {
        debug_title(first ? "Extra data" : "", fp);
        first = false;
        switch (d->type()) {
        case TaggedData::pointer_type:
            debug_new_pointer((ENTITY const *)d->pointer_value(), fp);
            break;
        case TaggedData::subtype_start_type:
            if (d->subtype_value()) {
                if (fp)
                    d->subtype_value()->debug(debug_leader(), 1, fp);
                break;
            }
            [[fallthrough]];
        default:
            d->debug_value(fp);
            break;
        }
        debug_newline(fp);
    }
}

unknown_text_pointer::unknown_text_pointer(unknown_text_pointer const &other) : text_(other.text_) {
    if (text_)
        text_->add();
}

unknown_text_pointer &unknown_text_pointer::operator=(unknown_text_pointer const &other) {
    return *this = other.text_;
}

unknown_text_pointer &unknown_text_pointer::operator=(unknown_entity_text *text) {
    if (text != text_) {
        if (text_)
            text_->remove();
        text_ = text ? text->add() : nullptr;
    }
    return *this;
}

namespace {

// What is left of a record with a name left over or an item after its data (first, owned
// here): out of line, so that the common call, which finds nothing, sets up no trap.
__attribute__((noinline)) unknown_entity_text *restore_left_over_text(char const *id, TaggedData *first_item) {
    std::unique_ptr<TaggedData> first(first_item);
    unknown_entity_text *text = new unknown_entity_text(id);
    // A damaged record may fail half-way: the text is not kept then.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        text->data()->restore_from(first.release());
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete text;
        }
    EXCEPTION_END
    if (text->id() == nullptr && text->data()->is_empty()) {
        delete text;
        return nullptr;
    }
    if (unknown_module_header.level >= DEBUG_CALLS && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "Restored unknown ENTITY %s\n", id ? id : "");
    return text;
}

}  // namespace

unknown_entity_text *restore_unknown_entity_text(char const *id) {
    // The stream's own answers, as unknown_types_ok and read_data give them: every record
    // asks here once.
    FileInterface *const file = ActiveFile;
    if (file == nullptr || !file->unknown_types_ok())
        return nullptr;
    // The first item tells whether anything was left: a record read whole makes nothing.
    TaggedData *const first = file->read_data();
    if (!first && (id == nullptr || id[0] == 0))
        return nullptr;
    return restore_left_over_text(id, first);
}
