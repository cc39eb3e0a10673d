#include "kernel/kerndata/top/loop.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(LOOP, ENTITY, "loop")
TOPOLOGY_BOXED_COPY_DEF(LOOP)

void LOOP_anchor() {}

namespace {
// What the surface entity asks of loops: the union of the boxes of a loop and the loops after
// it in its face.
box chain_box(LOOP *loop) {
    box result;
    for (LOOP *l = loop; l; l = l->next())
        result |= get_loop_box(l, nullptr);
    return result;
}

int face_reversed(LOOP *loop) { return loop->face() && loop->face()->sense() ? 1 : 0; }

struct surface_hooks_at_load {
    surface_hooks_at_load() {
        set_loop_chain_box_function(chain_box);
        set_loop_face_reversed_function(face_reversed);
    }
} surface_hooks_set;
}  // namespace

LOOP::LOOP() : next_ptr_(nullptr), start_ptr_(nullptr), face_ptr_(nullptr) {}

LOOP::LOOP(COEDGE *start, LOOP *next) : next_ptr_(next), start_ptr_(start), face_ptr_(nullptr) {
    // A ring that does not close on start is walked once around whatever cycle it has.
    ENTITY_LIST seen;
    for (COEDGE *c = start; c && seen.lookup(c) < 0; c = c->next()) {
        seen.add(c);
        c->set_loop(this);
    }
}

LOOP::~LOOP() {
    check_destroy();
}

ENTITY *LOOP::owner() const { return face_ptr_; }

void LOOP::set_next(LOOP *l) { backed_up_set(this, next_ptr_, l); }

void LOOP::set_start(COEDGE *c) { backed_up_set(this, start_ptr_, c); }

void LOOP::set_face(FACE *f) { backed_up_set(this, face_ptr_, f); }

void LOOP::set_bound(box *b) { backed_up_set(this, box_, b); }

void LOOP::lose() {
    box_.clear();
    ENTITY::lose();
}

int LOOP::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit_boxed(this, t, done))
        return 1;
    bool const moved = !is_null_ref(t);
    bool const reversed = (reverse != 0) != (moved && t.reflect());
    // Each coedge once, also when the ring does not close on the start.
    ENTITY_LIST seen;
    for (COEDGE *c = start_ptr_; c && seen.lookup(c) < 0;) {
        seen.add(c);
        c->apply_transform(t, done, reverse);
        if (reversed) {
            c->backup();
            c->set_sense(c->sense(1));
            COEDGE *next = c->next();
            COEDGE *previous = c->previous();
            c->set_next(previous);
            c->set_previous(next);
        }
        c = c->next();
    }
    return 1;
}

void LOOP::save_common(ENTITY_LIST &list) const {
    write_id_level("loop", LOOP_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(start_ptr_, list);
    write_ptr(face_ptr_, list);
}

void LOOP::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<LOOP *>(read_ptr());
    start_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    face_ptr_ = reinterpret_cast<FACE *>(read_ptr());
}

void LOOP::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    if (backed_up_already(this)) {
        next_ptr_ = fixed_reference(array, next_ptr_, is_LOOP);
        start_ptr_ = fixed_reference(array, start_ptr_, is_COEDGE);
        face_ptr_ = fixed_reference(array, face_ptr_, is_FACE);
    } else {
        set_next(fixed_reference(array, next_ptr_, is_LOOP));
        set_start(fixed_reference(array, start_ptr_, is_COEDGE));
        set_face(fixed_reference(array, face_ptr_, is_FACE));
    }
}

void LOOP::copy_common(ENTITY_LIST &list, LOOP const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<LOOP>(list, from->next_ptr_);
    start_ptr_ = copied_reference<COEDGE>(list, from->start_ptr_);
    face_ptr_ = copied_reference<FACE>(list, from->face_ptr_);
}

void LOOP::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(next_ptr_);
    list.add(start_ptr_);
    list.add(face_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(LOOP) == 64 && sizeof(LOOP) <= plain_image_most, "loop: check its plain declaration again");

namespace {

int loop_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    LOOP const *l = static_cast<LOOP const *>(e);
    to[0] = l->next();
    to[1] = l->start();
    to[2] = l->face();
    return 3;
}

bool loop_image(ENTITY const *e) {
    return static_cast<LOOP const *>(e)->bound() == nullptr && LOOP::free_list().data != nullptr;
}

plain_class_declaration const loop_plain(typeid(LOOP), loop_fields, loop_image, is_LOOP);

}  // namespace

void LOOP::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning face", face_ptr_, fp);
    debug_sib_pointer("Next loop", next_ptr_, fp);
    debug_new_pointer("Start co-edge", start_ptr_, fp);
    debug_box(box_.get(), fp);
}
