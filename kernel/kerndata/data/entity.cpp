#include "kernel/kerndata/data/entity.h"

#include <string.h>
#include <utility>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/data_errmod.h"
#include "kernel/kerndata/data/debug_list.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/freelist.h"

module_debug entity_module_header("entity");
module_debug unknown_module_header("unknown");

constinit METHOD_TABLE ENTITY::ENTITY_method_table;
constinit DEBUG_LIST *ENTITY::ENTITY_debug_list = nullptr;
int ENTITY::in_destroy = 0;
ENTITY_LIST *active_entities = nullptr;
constinit newest_entity_scope *newest_entity_scope::innermost_ = nullptr;

namespace {

constinit attrib_lose_function attrib_loser = nullptr;

struct entity_free_list_at_load {
    entity_free_list_at_load() { ENTITY::free_list(); }
} entity_free_list_made;

bool tracing_lose() { return entity_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

}  // namespace

attrib_lose_function set_attrib_lose_function(attrib_lose_function fn) {
    return std::exchange(attrib_loser, fn);
}

free_list_desc &ENTITY::free_list() {
    static free_list_desc list("unknown_entity", (int)sizeof(ENTITY));
    return list;
}

void *ENTITY::operator new(size_t size) { return entity_allocate(free_list(), size); }
void ENTITY::operator delete(void *p, size_t size) { entity_discard(free_list(), p, size); }

int is_ENTITY(ENTITY const *e) { return e != nullptr; }

newest_entity_scope::newest_entity_scope() : made_(nullptr), previous_(innermost_) { innermost_ = this; }
newest_entity_scope::~newest_entity_scope() { innermost_ = previous_; }

void newest_entity_scope::lose_if_failed(int err) const {
    if (err != 0 || obri_interrupted()) {
        if (made_)
            made_->lose_restored();
    }
}

ENTITY::ENTITY() : rollback_ptr_(nullptr), attrib_ptr_(nullptr) {
    if (logging_opt_on())
        new BULLETIN(nullptr, this);
    // Noted once its bulletin is made: when that raises, the language frees this half-made
    // entity, and a reader's failure path must not free it again.
    if (newest_entity_scope *scope = newest_entity_scope::innermost())
        scope->note(this);
}

ENTITY::ENTITY(ENTITY const &other)
    : rollback_ptr_(other.rollback_ptr_), attrib_ptr_(other.attrib_ptr_),
      unknown_text_(other.unknown_text_) {}

ENTITY &ENTITY::operator=(ENTITY const &other) {
    rollback_ptr_ = other.rollback_ptr_;
    attrib_ptr_ = other.attrib_ptr_;
    unknown_text_ = other.unknown_text_;
    return *this;
}

ENTITY::~ENTITY() { check_destroy(); }

void ENTITY::roll_notify(BULLETIN_TYPE, ENTITY *) {}

ENTITY *ENTITY::make_copy() const {
    ENTITY *copy = new ENTITY;
    *copy = *this;
    fixup_copy(copy);
    return copy;
}

void ENTITY::fixup_copy(ENTITY *) const {}

int ENTITY::identity(int level) const { return level == 0 ? ENTITY_TYPE : -1; }
char const *ENTITY::type_name() const { return "unknown"; }
int ENTITY::size() const { return (int)sizeof(ENTITY); }
ENTITY *ENTITY::owner() const { return nullptr; }
// A record of an unknown type, kept as plain data, goes only by its own loss; a record of a
// known class that carried data of a later version goes with its owner as any of its class
// (kept, it would outlive the owner and name it after it is freed).
bool ENTITY::deletable() const { return unknown_text_ == nullptr || identity() != ENTITY_TYPE; }
int ENTITY::apply_transform(transf const &, ENTITY_LIST &, int) { return 0; }
// No owner knows a record of an unknown type; every other class is held by its owner or says
// otherwise.
bool ENTITY::held_by_others() const { return unknown_text_ == nullptr || identity() != ENTITY_TYPE; }

ENTITY *ENTITY::attrib_entity() const {
    return static_cast<ENTITY *>(attrib_ptr_);
}

void ENTITY::set_attrib(ATTRIB *a) {
    backup();
    attrib_ptr_ = a;
}

ENTITY *ENTITY::backup() {
    // Made or changed in the open board already: nothing to record, logging on or off. Every
    // setter asks, and a restore's fix-up sets each pointer of every entity it has just made.
    if (rollback_ptr_ != nullptr && rollback_ptr_->new_entity_ptr() != nullptr)
        return nullptr;
    return backup_first();
}

ENTITY *ENTITY::backup_first() {
    if (!logging_opt_on())
        return nullptr;
    if (rollback_ptr_ == nullptr) {
        // Checked first so that a missing board leaves no copy behind.
        if (current_bb() == nullptr) {
            sys_error(NO_CUR_BB);
            return nullptr;
        }
        ENTITY *copy;
        {
            logging_off_scope off;
            copy = make_copy();
        }
        // Until its bulletin is made the copy is nobody's: freed when making that raises.
        struct drop_on_raise {
            ENTITY *copy;
            bool kept = false;
            ~drop_on_raise() {
                if (!kept)
                    delete copy;
            }
        } drop{copy};
        new BULLETIN(copy, this);
        drop.kept = true;
        return copy;
    }
    BULLETIN_TYPE t = rollback_ptr_->type();
    if (t == DELETE_BULLETIN || t == NO_BULLETIN)
        sys_error(CHANGE_LOST_ENT);
    return nullptr;
}

void ENTITY::destroy() {
    in_destroy = 1;
    delete this;
    in_destroy = 0;
}

void ENTITY::lose_restored() {
    attrib_ptr_ = nullptr;
    if (rollback_ptr_ == nullptr) {
        destroy();
        return;
    }
    rollback_ptr_->make_delete();
}

void ENTITY::lose() {
    if (active_entities)
        active_entities->remove(this);
    while (attrib_ptr_) {
        ATTRIB *first = attrib_ptr_;
        if (attrib_loser)
            attrib_loser(first);
        if (attrib_ptr_ == first)  // nothing unhooked it
            attrib_ptr_ = nullptr;
    }
    bool trace = tracing_lose();
    if (trace) {
        obri_fprintf(debug_file_ptr, "Lose %s ", type_name());
        debug_pointer(this, debug_file_ptr);
    }
    if (!logging_opt_on()) {
        destroy();
    } else if (rollback_ptr_ == nullptr) {
        new BULLETIN(this, nullptr);
    } else {
        BULLETIN_TYPE t = rollback_ptr_->type();
        if (t == DELETE_BULLETIN || t == NO_BULLETIN) {
            // Tracing must not hide the error: write the line, then raise at every level.
            if (trace)
                obri_fprintf(debug_file_ptr, " **** already lost ***\n");
            sys_error(ALREADY_LOST);
            return;
        }
        rollback_ptr_->make_delete();
    }
    if (trace)
        obri_fprintf(debug_file_ptr, "\n");
}

int ENTITY::call_method(METHOD_ID const &id, METHOD_ARGS const &args) {
    if (strcmp(args.id(), id.arg_id() ? id.arg_id() : "") != 0)
        return 0;
    if (METHOD_FUNCTION fn = ENTITY_method_table.find(id))
        return fn(this, args);
    return 0;
}

METHOD_FUNCTION ENTITY::add_method(METHOD_ID const &id, METHOD_FUNCTION fn) {
    return ENTITY_method_table.add(id, fn);
}

int ENTITY::lookup(int create) const {
    if (ENTITY_debug_list == nullptr) {
        if (!create)
            return -1;
        new DEBUG_LIST(ENTITY_debug_list, "unknown");
    }
    return ENTITY_debug_list->lookup(this, create);
}

void ENTITY::debug_ent(FILE *fp) const {
    debug_header(this, fp);
    if (fp) {
        debug_title("Rollback pointer", fp);
        debug_pointer(rollback_ptr_, fp);
        debug_newline(fp);
    }
    debug_new_pointer("Attribute list", attrib_entity(), fp);
    if (unknown_text_ != nullptr)
        unknown_text_->debug_ent(fp);
}

void ENTITY::save_begin(int top) const {
    if (unknown_text_ == nullptr)
        return;
    if (unknown_types_ok()) {
        unknown_text_->save_id(top);
        return;
    }
    // A form that cannot keep the unknown part of a type name would write the record as
    // another type, or, for a record known to no class, as no record at all; one that cannot
    // keep the data after a record's known fields would leave out the records that data names.
    ENTITY_LIST named;
    if (unknown_text_->id() == nullptr)
        unknown_text_->copy_scan(named);
    if (unknown_text_->id() != nullptr || named.count() > 0)
        sys_error(UNKNOWN_ENTITY);
}

void ENTITY::save_common(ENTITY_LIST &list) const { write_ptr(attrib_entity(), list); }

void ENTITY::save_end(ENTITY_LIST &list) const {
    if (unknown_types_ok() && unknown_text_ != nullptr)
        unknown_text_->save_text(&list);
    write_terminator();
}

void ENTITY::save(ENTITY_LIST &list) const {
    entity_save_pointer_scope pointer_scope(list);
    save_begin(1);
    save_common(list);
    save_end(list);
}

void ENTITY::restore_common() { attrib_ptr_ = reinterpret_cast<ATTRIB *>(read_ptr()); }

void ENTITY::restore_end(char *id) {
    // Most records leave nothing, and a new entity holds no text yet: nothing to store then.
    unknown_entity_text *const text = restore_unknown_entity_text(id ? id : "");
    if (text != nullptr || unknown_text_ != nullptr)
        unknown_text_ = text;
}

void ENTITY::fix_pointers(ENTITY **array) { fix_common(array); }

void ENTITY::fix_common(ENTITY **array) {
    ENTITY *a = restored_slot(array, pointer_index(attrib_ptr_));
    // A damaged file may name any record here: only an attribute may head the chain.
    // Should the error return, the chain is dropped, never kept.
    if (a != nullptr && !is_ATTRIB(a)) {
        attrib_ptr_ = nullptr;
        sys_error(BAD_ENTITY_ID);
    } else {
        attrib_ptr_ = static_cast<ATTRIB *>(a);
    }
    if (unknown_text_ != nullptr)
        unknown_text_->fix_pointers(array);
}

void ENTITY::copy_scan(ENTITY_LIST &list) const {
    if (attrib_ptr_)
        list.add(attrib_entity());
    if (unknown_text_ != nullptr)
        unknown_text_->copy_scan(list);
}

void ENTITY::restore_scan(ENTITY_LIST &list) const { copy_scan(list); }

ENTITY *ENTITY::copy_data(ENTITY_LIST &list) const {
    ENTITY *copy = new ENTITY;
    copy->copy_common(list, this);
    return copy;
}

void ENTITY::copy_common(ENTITY_LIST &list, ENTITY const *from) {
    attrib_ptr_ = reinterpret_cast<ATTRIB *>(index_pointer(from->attrib_ptr_ ? list.lookup(from->attrib_entity()) : -1));
    unknown_text_ = from->unknown_text_ != nullptr ? from->unknown_text_->copy_data(list) : nullptr;
}

// The lists' traces name entities through this, so the list code needs no entity header.
char const *entity_type_name(ENTITY const *e) { return e ? e->type_name() : "entity"; }
