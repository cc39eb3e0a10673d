#include "kernel/kerndata/top/body.h"

#include <typeinfo>
#include <utility>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(BODY, ENTITY, "body")
TOPOLOGY_BOXED_COPY_DEF(BODY)

void BODY_anchor() {}

namespace {
constinit body_transform_function transform_body = nullptr;

ENTITY *as_entity(TRANSFORM *t) { return t; }
}  // namespace

body_transform_function set_body_transform_function(body_transform_function f) {
    return std::exchange(transform_body, f);
}

BODY::BODY() : lump_ptr_(nullptr), wire_ptr_(nullptr), transform_ptr_(nullptr), old_shell_index_(-1) {}

BODY::BODY(LUMP *lumps) : lump_ptr_(lumps), wire_ptr_(nullptr), transform_ptr_(nullptr), old_shell_index_(-1) {
    for (LUMP *l = lumps; l; l = l->next())
        l->set_body(this);
}

BODY::BODY(WIRE *wires) : lump_ptr_(nullptr), wire_ptr_(wires), transform_ptr_(nullptr), old_shell_index_(-1) {
    for (WIRE *w = wires; w; w = w->next_in_list())
        w->set_body(this);
}

BODY::~BODY() {
    check_destroy();
}

// Between reading and fix-up the field holds a record index, which no checked cast may see.
TRANSFORM *BODY::transform() const { return reinterpret_cast<TRANSFORM *>(transform_ptr_); }

void BODY::set_lump(LUMP *l) { backed_up_set(this, lump_ptr_, l); }

void BODY::set_wire(WIRE *w) { backed_up_set(this, wire_ptr_, w); }

void BODY::set_transform(TRANSFORM *t) {
    backup();
    transform_ptr_ = as_entity(t);
    // A restore's fix-up may hand a record of another class, refused after the fix-up.
    if (t != nullptr && is_TRANSFORM(transform_ptr_) && t->body() != this)
        t->set_body(this);
}

void BODY::set_bound(box *b) { backed_up_set(this, box_, b); }

void BODY::lose() {
    box_.clear();
    if (transform_ptr_)
        transform_ptr_->lose();
    ENTITY::lose();
}

int BODY::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit(this, t, done))
        return 1;
    bool const moved = !is_null_ref(t);
    if (reverse) {
        if (moved && box_.get())
            set_bound(nullptr);
        for (LUMP *l = lump_ptr_; l; l = l->next())
            l->apply_transform(t, done, reverse);
        for (WIRE *w = wire_ptr_; w; w = w->next_in_list())
            w->apply_transform(t, done, reverse);
    } else if (moved && transform_body) {
        // The geometry stays; only the placement changes.
        TRANSFORM *made = transform_body(this, transform(), t);
        if (as_entity(made) != transform_ptr_)
            set_transform(made);
    }
    return 1;
}

void BODY::save_common(ENTITY_LIST &list) const {
    write_id_level("body", BODY_LEVEL);
    ENTITY::save_common(list);
    if (save_version_number >= 101) {
        write_ptr(lump_ptr_, list);
    } else {
        // Bodies then held shells directly: only the first lump's first shell goes.
        if (lump_ptr_ && lump_ptr_->next())
            sys_warning(OLD_MULTI_LUMP);
        write_ptr(lump_ptr_ ? lump_ptr_->shell() : nullptr, list);
    }
    write_ptr(wire_ptr_, list);
    write_ptr(transform_ptr_, list);
}

void BODY::restore_common() {
    ENTITY::restore_common();
    ENTITY *first = read_ptr();
    lump_ptr_ = nullptr;
    old_shell_index_ = -1;
    // Before lumps the first value is the first shell; its lump is made once the records are
    // all read, so that a failed restore leaves nothing behind.
    if (restore_version_number >= 101)
        lump_ptr_ = reinterpret_cast<LUMP *>(first);
    else if (pointer_index(first) >= 0)
        old_shell_index_ = pointer_index(first);
    wire_ptr_ = reinterpret_cast<WIRE *>(read_ptr());
    transform_ptr_ = read_ptr();
}

LUMP *BODY::lump_of_old_file(ENTITY **array) {
    if (old_shell_index_ < 0)
        return lump_ptr_;
    SHELL *shell = fixed_reference(array, reinterpret_cast<SHELL *>(index_pointer(old_shell_index_)), is_SHELL);
    old_shell_index_ = -1;
    LUMP *l = new LUMP(nullptr, nullptr);
    note_made_in_fix_up(l);
    l->set_body(this);
    l->set_shell(shell);
    set_lump(l);
    return l;
}

void BODY::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    if (restore_version_number >= 101)
        set_lump(fixed_reference(array, lump_ptr_, is_LUMP));
    else
        lump_of_old_file(array);
    set_wire(fixed_reference(array, wire_ptr_, is_WIRE));
    set_transform(fixed_reference(array, transform(), is_TRANSFORM));
}

void BODY::copy_common(ENTITY_LIST &list, BODY const *from) {
    ENTITY::copy_common(list, from);
    lump_ptr_ = copied_reference<LUMP>(list, from->lump_ptr_);
    wire_ptr_ = copied_reference<WIRE>(list, from->wire_ptr_);
    transform_ptr_ = copied_reference<ENTITY>(list, from->transform_ptr_);
    old_shell_index_ = -1;
}

void BODY::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(lump_ptr_);
    list.add(wire_ptr_);
    list.add(transform_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(BODY) == 72 && sizeof(BODY) <= plain_image_most, "body: check its plain declaration again");

namespace {

int body_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    BODY const *b = static_cast<BODY const *>(e);
    to[0] = b->lump();
    to[1] = b->wire();
    // The reference as held, whatever its class.
    to[2] = reinterpret_cast<ENTITY *>(b->transform());
    return 3;
}

bool body_image(ENTITY const *e) {
    return static_cast<BODY const *>(e)->bound() == nullptr && BODY::free_list().data != nullptr;
}

plain_class_declaration const body_plain(typeid(BODY), body_fields, body_image, is_BODY);

}  // namespace

void BODY::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_new_pointer("Lump list", lump_ptr_, fp);
    debug_new_pointer("Wire list", wire_ptr_, fp);
    debug_new_pointer("Transform", transform_ptr_, fp);
    debug_box(box_.get(), fp);
}
