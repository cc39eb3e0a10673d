/*
 * Implements the result entities: their chains, their save, restore and copy, and their cleaning.
 * A view attribute names the head of a chain of result edges, and a result edge names the head of
 * a chain of segments; clean follows the same path downwards. During restore and copy the pointer
 * fields hold indices, and only fix_common turns them into pointers, so no chain may be walked
 * before it. Ownership hangs on the face: a result edge with a face owns its edge and deletes it,
 * one without a face only refers to an edge of the model.
 */
#include "hidlines/phl_func/phl_entities.h"

#include <math.h>

#include <unordered_set>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/api/api_history.h"

ENTITY_DEF_LISTS(ENTITY_PHL, ENTITY, "phl", "phl", "phl")
ENTITY_NO_FIELDS_DEF(ENTITY_PHL, ENTITY, "phl")
ENTITY_DEF_LISTS(PHL_CAMERA, ENTITY_PHL, "phl_camera", "phl_camera", "phl")
ENTITY_DEF_LISTS(PHL_EDGE, ENTITY_PHL, "phl_edge", "phl_edge", "phl")
ENTITY_DEF_LISTS(PHL_SEGMENT, ENTITY_PHL, "phl_segment", "phl_segment", "phl")
ENTITY_DEF_LISTS(ATTRIB_PHL, ATTRIB, "phl", "phl", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_PHL, ATTRIB, "phl")
ENTITY_DEF_LISTS(ATTRIB_PHL_VW, ATTRIB_PHL, "phl_vw", "phl_vw", "ATTRIBUTE")

namespace {

// Shared by all result edges; while a hook is null the api function does the work.
constinit phl_copy_entity_fn copy_hook = nullptr;
constinit phl_del_entity_fn del_hook = nullptr;

outcome copy_silhouette_edge(ENTITY *e, ENTITY *&copy) { return copy_hook ? copy_hook(e, copy) : api_copy_entity(e, copy); }
outcome delete_silhouette_edge(ENTITY *e) { return del_hook ? del_hook(e) : api_del_entity(e); }

// A reference as the index of the copy list (held in the pointer until fix-up).
template <class T>
T *copied_index(ENTITY_LIST &list, T const *p) {
    // A null reference becomes -1. The others are looked up in the list that the class's copy_scan
    // adds the same fields to, so a reference field needs a line in both methods.
    return reinterpret_cast<T *>(index_pointer(p ? list.lookup(p) : -1));
}

template <class T>
T *read_reference() {
    // The result is not a usable pointer yet: it must not be followed until fix_common has
    // replaced it.
    return reinterpret_cast<T *>(read_ptr());
}

// Result edges and segments keep their chains in pairs: a restored link whose partner does not
// name it back, or a chain closed into a ring, would send hook, unhook and clean astray.
template <class T>
void check_chains(ENTITY **ents, int count, int (*is_t)(ENTITY const *)) {
    int members = 0, reached = 0;
    for (int i = 0; i < count; ++i) {
        if (!is_t(ents[i]))
            continue;
        auto *t = static_cast<T *>(ents[i]);
        ++members;
        // Both ends must agree: if A names B as next, B must name A as prev. A missing neighbour
        // on either side is fine, as at the ends of a chain.
        if ((t->next() && t->next()->prev() != t) || (t->prev() && t->prev()->next() != t))
            sys_error(BAD_ENTITY_ID);
    }
    // With every pair sound, the walks from the heads are disjoint and reach every member
    // unless some lie on a ring.
    restore_walk walk(count);
    for (int i = 0; i < count; ++i)
        if (is_t(ents[i]) && static_cast<T *>(ents[i])->prev() == nullptr)
            for (T *m = static_cast<T *>(ents[i]); m && walk.step(); m = m->next())
                ++reached;
    // A ring has no member without a prev, so no walk starts on it. With a chain of three and a
    // ring of two, members is 5 and reached is 3, which raises the error.
    if (reached != members)
        sys_error(BAD_ENTITY_ID);
}

// A chain has one holder, which names its head: a second holder would clean what the first
// has already lost. Likewise a silhouette edge has one owner.
void check_heads(ENTITY **ents, int count) {
    std::unordered_set<ENTITY const *> heads, owned;
    // A null head is an empty chain and passes. Otherwise the head must have nothing before it,
    // and insert reports false in second when another holder has already named it.
    auto held = [&](ENTITY const *head, ENTITY const *before) {
        if (head != nullptr && (before != nullptr || !heads.insert(head).second))
            sys_error(BAD_ENTITY_ID);
    };
    for (int i = 0; i < count; ++i) {
        if (is_PHL_EDGE(ents[i])) {
            auto const *r = static_cast<PHL_EDGE *>(ents[i]);
            PHL_SEGMENT const *s = r->segment();
            held(s, s ? s->prev() : nullptr);
            // A silhouette's edge is its own, to be deleted by its clean: never an edge of
            // the model's topology, never another silhouette's.
            if (r->face() && r->edge() && (r->edge()->coedge() != nullptr || !owned.insert(r->edge()).second))
                sys_error(BAD_ENTITY_ID);
        } else if (is_ATTRIB_PHL_VW(ents[i])) {
            PHL_EDGE const *e = static_cast<ATTRIB_PHL_VW *>(ents[i])->edge_list();
            held(e, e ? e->prev() : nullptr);
        }
    }
}

void check_restored_chains(ENTITY **ents, int count) {
    check_chains<PHL_EDGE>(ents, count, is_PHL_EDGE);
    check_chains<PHL_SEGMENT>(ents, count, is_PHL_SEGMENT);
    check_heads(ents, count);
}

// The constructor of this static object registers the check during static initialization, so no
// other code has to call it.
struct chains_check_at_load {
    chains_check_at_load() { add_restored_records_check(check_restored_chains); }
} chains_check_made;

}  // namespace

// Each call replaces both hooks, so a caller that wants to change just one must pass the other
// again.
void set_phl_silhouette_edge_hooks(phl_copy_entity_fn copy, phl_del_entity_fn del) {
    copy_hook = copy;
    del_hook = del;
}

// ---- the camera

PHL_CAMERA::PHL_CAMERA() : eyepos_(0, 0, 1), target_(0, 0, 0), perspective_(0) {}

PHL_CAMERA::PHL_CAMERA(position const &eye, position const &target, int perspective)
    : eyepos_(eye), target_(target), perspective_(perspective) {}

void PHL_CAMERA::set_eyepos(position const &p) {
    check_valid(this);
    eyepos_ = p;
}

void PHL_CAMERA::set_target(position const &p) {
    check_valid(this);
    target_ = p;
}

void PHL_CAMERA::set_perspective(int p) {
    check_valid(this);
    perspective_ = p;
}

bool PHL_CAMERA::operator==(PHL_CAMERA const &other) const {
    double const tol2 = resabs * resabs;
    return (eyepos_ - other.eyepos_).len_sq() <= tol2 && (target_ - other.target_).len_sq() <= tol2 &&
           perspective_ == other.perspective_;
}

// The order of the writes is the format of the record: restore_common must read the same fields in
// the same order, so a change here needs the same change there.
void PHL_CAMERA::save_common(ENTITY_LIST &list) const {
    write_id_level("phl_camera", PHL_CAMERA_LEVEL);
    ENTITY_PHL::save_common(list);
    write_position(eyepos_);
    write_position(target_);
    write_int(perspective_);
}

void PHL_CAMERA::restore_common() {
    ENTITY_PHL::restore_common();
    eyepos_ = read_position();
    target_ = read_position();
    perspective_ = read_int();
}

// A camera holds no references of its own, so only the base has something to fix.
void PHL_CAMERA::fix_common(ENTITY **array) { ENTITY_PHL::fix_common(array); }

void PHL_CAMERA::copy_common(ENTITY_LIST &list, PHL_CAMERA const *from) {
    ENTITY_PHL::copy_common(list, from);
    eyepos_ = from->eyepos_;
    target_ = from->target_;
    perspective_ = from->perspective_;
}

void PHL_CAMERA::copy_scan(ENTITY_LIST &list) const { ENTITY_PHL::copy_scan(list); }

void PHL_CAMERA::debug_ent(FILE *fp) const {
    ENTITY_PHL::debug_ent(fp);
    debug_field("Eye position", eyepos_, fp);
    debug_field("Target position", target_, fp);
    debug_int("Perspective", perspective_, fp);
}

// ---- segments

PHL_SEGMENT::PHL_SEGMENT() : intval_(), state_(0), visibility_(0), prev_(nullptr), next_(nullptr) {}

PHL_SEGMENT::PHL_SEGMENT(interval const &range, PhlSegSta state, PhlSegVis visibility)
    : intval_(range), state_(state), visibility_(visibility), prev_(nullptr), next_(nullptr) {}

void PHL_SEGMENT::set_intval(interval const &range) {
    check_valid(this);
    intval_ = range;
}

void PHL_SEGMENT::set_state(PhlSegSta s) {
    check_valid(this);
    state_ = s;
}

void PHL_SEGMENT::set_visibility(PhlSegVis v) {
    check_valid(this);
    visibility_ = v;
}

// Writes one side of the link only. hook and unhook keep the two sides in step; a caller using the
// setters directly must do so itself.
void PHL_SEGMENT::set_prev(PHL_SEGMENT *s) {
    check_valid(this);
    prev_ = s;
}

void PHL_SEGMENT::set_next(PHL_SEGMENT *s) {
    check_valid(this);
    next_ = s;
}

namespace {

// Both chains link the same way: T has prev_/next_ reached through its setters.
template <class T>
T *hook_before(T *self, T *other) {
    // With nothing to stand before, self is returned with its links untouched and serves as the
    // head of a new chain.
    if (other == nullptr)
        return self;
    // Read first, because other's prev is overwritten below. With A, B, hooking S before B gives
    // A, S, B. S must not be in a chain already: its links are overwritten without its old
    // neighbours being told.
    T *before = other->prev();
    if (before)
        before->set_next(self);
    self->set_prev(before);
    self->set_next(other);
    other->set_prev(self);
    return self;
}

// Taking B out of A, B, C joins A to C and returns C, so a loop can go on from the result. Whoever
// names self as the head of a chain must be updated by the caller, since the entity does not know
// its holder.
template <class T>
T *unhook_from(T *self) {
    T *before = self->prev(), *after = self->next();
    // An entity that stands alone has nothing to undo, and its setters are not called.
    if (before == nullptr && after == nullptr)
        return nullptr;
    if (before)
        before->set_next(after);
    if (after)
        after->set_prev(before);
    self->set_prev(nullptr);
    self->set_next(nullptr);
    return after;
}

}  // namespace

PHL_SEGMENT *PHL_SEGMENT::hook(PHL_SEGMENT *other) { return hook_before(this, other); }
PHL_SEGMENT *PHL_SEGMENT::unhook() { return unhook_from(this); }

// Neighbours would otherwise keep naming a segment that is gone. The holder's head pointer is not
// changed here, so a caller that loses the head must move it on, as PHL_EDGE::clean does.
void PHL_SEGMENT::lose() {
    if (prev_ || next_)
        unhook();
    ENTITY_PHL::lose();
}

void PHL_SEGMENT::save_common(ENTITY_LIST &list) const {
    write_id_level("phl_segment", PHL_SEGMENT_LEVEL);
    ENTITY_PHL::save_common(list);
    // The interval is stored as its two end values and built again from them in restore_common.
    write_real(intval_.start_pt());
    write_real(intval_.end_pt());
    write_int(state_);
    write_int(visibility_);
    write_ptr(prev_, list);
    write_ptr(next_, list);
}

void PHL_SEGMENT::restore_common() {
    ENTITY_PHL::restore_common();
    double const a = read_real();
    double const b = read_real();
    // Compared below: a damaged file's NaN must not reach the comparison.
    if (!isfinite(a) || !isfinite(b))
        sys_error(BAD_ENTITY_ID);
    intval_ = interval(a, b);
    state_ = read_int();
    visibility_ = read_int();
    prev_ = read_reference<PHL_SEGMENT>();
    next_ = read_reference<PHL_SEGMENT>();
}

void PHL_SEGMENT::fix_common(ENTITY **array) {
    ENTITY_PHL::fix_common(array);
    // Until these lines have run, both links are indices and next and prev must not be followed.
    prev_ = fixed_reference(array, prev_, is_PHL_SEGMENT);
    next_ = fixed_reference(array, next_, is_PHL_SEGMENT);
}

void PHL_SEGMENT::copy_common(ENTITY_LIST &list, PHL_SEGMENT const *from) {
    ENTITY_PHL::copy_common(list, from);
    intval_ = from->intval_;
    state_ = from->state_;
    visibility_ = from->visibility_;
    prev_ = copied_index(list, from->prev_);
    next_ = copied_index(list, from->next_);
}

// Puts both neighbours on the list, so that copied_index can find them when copy_common runs.
void PHL_SEGMENT::copy_scan(ENTITY_LIST &list) const {
    ENTITY_PHL::copy_scan(list);
    list.add(prev_);
    list.add(next_);
}

void PHL_SEGMENT::debug_ent(FILE *fp) const {
    ENTITY_PHL::debug_ent(fp);
    debug_real("From", intval_.start_pt(), fp);
    debug_real("To", intval_.end_pt(), fp);
    debug_int("State", state_, fp);
    debug_int("Visibility", visibility_, fp);
    debug_new_pointer("Next", next_, fp);
}

// ---- result edges

PHL_EDGE::PHL_EDGE()
    : edge_(nullptr), body_(nullptr), segment_(nullptr), face_(nullptr), prev_(nullptr), next_(nullptr) {}

PHL_EDGE::PHL_EDGE(EDGE *edge, BODY *body, PHL_SEGMENT *first, FACE *face)
    : edge_(edge), body_(body), segment_(first), face_(face), prev_(nullptr), next_(nullptr) {}

// A new entity (its creation recorded), not a byte copy of the other.
PHL_EDGE::PHL_EDGE(PHL_EDGE const &other)
    : ENTITY_PHL(), edge_(nullptr), body_(nullptr), segment_(nullptr), face_(nullptr), prev_(nullptr),
      next_(nullptr) {
    // Hooking each copy before the current head turns the order round: segments 0 to 1, 1 to 2 are
    // copied as 1 to 2, 0 to 1.
    for (PHL_SEGMENT *s = other.segment_; s; s = s->next()) {
        auto *copy = new PHL_SEGMENT(s->intval(), s->state(), s->visibility());
        segment_ = copy->hook(segment_);
    }
    body_ = other.body_;
    face_ = other.face_;
    // A silhouette's edge is owned, so the two result edges must not share it: the clean of one
    // would delete the edge of the other. If the source has no edge or the copy fails, a message
    // is printed and edge_ stays null with face_ set, a state that clean accepts.
    if (other.face_ != nullptr) {
        ENTITY *copy = nullptr;
        if (other.edge_ != nullptr && copy_silhouette_edge(other.edge_, copy).ok() && is_EDGE(copy))
            edge_ = static_cast<EDGE *>(copy);
        else
            obri_printf("ERROR in PHL_EDGE::copy constructor: failed to copy silhouette edge.\n");
    } else {
        // Without a face the edge belongs to the model, so both result edges can name it and
        // neither deletes it.
        edge_ = other.edge_;
    }
}

void PHL_EDGE::set_edge(EDGE *e) {
    check_valid(this);
    edge_ = e;
}

void PHL_EDGE::set_body(BODY *b) {
    check_valid(this);
    body_ = b;
}

// Replaces the head only; the former chain is neither unhooked nor lost.
void PHL_EDGE::set_segment(PHL_SEGMENT *s) {
    check_valid(this);
    segment_ = s;
}

// This also changes who owns edge_: with a face set, clean deletes the edge, and with none it
// leaves it alone.
void PHL_EDGE::set_face(FACE *f) {
    check_valid(this);
    face_ = f;
}

void PHL_EDGE::set_prev(PHL_EDGE *e) {
    check_valid(this);
    prev_ = e;
}

void PHL_EDGE::set_next(PHL_EDGE *e) {
    check_valid(this);
    next_ = e;
}

// When other is the head of a view's list, the attribute is not told; ATTRIB_PHL_VW::add_edge is
// the way to add and move the head together.
PHL_EDGE *PHL_EDGE::hook(PHL_EDGE *other) { return hook_before(this, other); }
PHL_EDGE *PHL_EDGE::unhook() { return unhook_from(this); }

void PHL_EDGE::segment_list(ENTITY_LIST &list) const {
    for (PHL_SEGMENT *s = segment_; s; s = s->next())
        list.add(s);
}

// Empties the result edge but does not lose it; body_, face_ and its links to other result edges
// stay as they were.
void PHL_EDGE::clean() {
    for (PHL_SEGMENT *s = segment_; s;) {
        // The next segment is taken before this one is lost, and null after the last one ends the
        // loop. The walk goes forward only, so segment_ has to be the head or earlier segments
        // would be left behind.
        PHL_SEGMENT *next = s->unhook();
        s->lose();
        s = next;
    }
    set_segment(nullptr);
    if (face_ != nullptr && edge_ != nullptr) {
        if (!delete_silhouette_edge(edge_).ok())
            obri_printf("ERROR in PHL_EDGE::clean: failed to delete sil. edge\n");
        // Cleared even when the deletion failed, so a second clean does not try the same edge
        // again.
        set_edge(nullptr);
    }
}

void PHL_EDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("phl_edge", PHL_EDGE_LEVEL);
    ENTITY_PHL::save_common(list);
    write_ptr(edge_, list);
    write_ptr(body_, list);
    write_ptr(segment_, list);
    write_ptr(face_, list);
    // Next comes before prev, the reverse of PHL_SEGMENT; restore_common reads them in this order.
    write_ptr(next_, list);
    write_ptr(prev_, list);
}

void PHL_EDGE::restore_common() {
    ENTITY_PHL::restore_common();
    edge_ = read_reference<EDGE>();
    body_ = read_reference<BODY>();
    segment_ = read_reference<PHL_SEGMENT>();
    face_ = read_reference<FACE>();
    next_ = read_reference<PHL_EDGE>();
    prev_ = read_reference<PHL_EDGE>();
}

void PHL_EDGE::fix_common(ENTITY **array) {
    ENTITY_PHL::fix_common(array);
    edge_ = fixed_reference(array, edge_, is_EDGE);
    body_ = fixed_reference(array, body_, is_BODY);
    segment_ = fixed_reference(array, segment_, is_PHL_SEGMENT);
    face_ = fixed_reference(array, face_, is_FACE);
    next_ = fixed_reference(array, next_, is_PHL_EDGE);
    prev_ = fixed_reference(array, prev_, is_PHL_EDGE);
}

void PHL_EDGE::copy_common(ENTITY_LIST &list, PHL_EDGE const *from) {
    ENTITY_PHL::copy_common(list, from);
    edge_ = copied_index(list, from->edge_);
    body_ = copied_index(list, from->body_);
    segment_ = copied_index(list, from->segment_);
    face_ = copied_index(list, from->face_);
    next_ = copied_index(list, from->next_);
    prev_ = copied_index(list, from->prev_);
}

// Edge, body and face go on the list along with the chains, since copy_common looks up all six
// references there. The copy constructor works differently and keeps the same body and face.
void PHL_EDGE::copy_scan(ENTITY_LIST &list) const {
    ENTITY_PHL::copy_scan(list);
    list.add(edge_);
    list.add(body_);
    list.add(segment_);
    list.add(face_);
    list.add(next_);
    list.add(prev_);
}

void PHL_EDGE::debug_ent(FILE *fp) const {
    ENTITY_PHL::debug_ent(fp);
    debug_old_pointer("Edge", edge_, fp);
    debug_old_pointer("Body", body_, fp);
    debug_new_pointer("Segment", segment_, fp);
    debug_old_pointer("Face", face_, fp);
    debug_new_pointer("Next PHL_EDGE", next_, fp);
    debug_old_pointer("Prev PHL_EDGE", prev_, fp);
}

// ---- the view attribute

ATTRIB_PHL_VW::ATTRIB_PHL_VW() : ATTRIB_PHL(nullptr), camera_(nullptr), edge_list_(nullptr), view_(0) {}

// The attribute becomes the holder of the chain, so first should be a head that no other attribute
// names; check_heads raises an error for anything else after a restore.
ATTRIB_PHL_VW::ATTRIB_PHL_VW(ENTITY *owner, PHL_CAMERA *camera, PHL_EDGE *first, int view)
    : ATTRIB_PHL(owner), camera_(camera), edge_list_(first), view_(view) {}

void ATTRIB_PHL_VW::set_camera(PHL_CAMERA *c) {
    check_valid(this);
    camera_ = c;
}

void ATTRIB_PHL_VW::set_edge_list(PHL_EDGE *e) {
    check_valid(this);
    edge_list_ = e;
}

void ATTRIB_PHL_VW::set_view(int v) {
    check_valid(this);
    view_ = v;
}

// hook returns the edge itself, which becomes the new head: with A, B in the list, adding C gives
// C, A, B. The edge must not be in another chain, for the reasons given at hook_before.
void ATTRIB_PHL_VW::add_edge(PHL_EDGE *e) { set_edge_list(e->hook(edge_list_)); }

void ATTRIB_PHL_VW::clean() {
    // Comes before the loop, while edge_list_ still names the whole chain.
    backup();
    for (PHL_EDGE *e = edge_list_; e;) {
        PHL_EDGE *next = e->unhook();
        // The order matters: clean needs the result edge to reach its segments and its silhouette
        // edge, so it has to come before lose.
        e->clean();
        e->lose();
        e = next;
    }
    set_edge_list(nullptr);
}

ATTRIB_PHL_VW *ATTRIB_PHL_VW::attrib(ENTITY const *owner, int view) {
    if (owner == nullptr)
        return nullptr;
    // An owner can carry several view attributes, told apart by their token; when none has the
    // token the result is null.
    for (ATTRIB *a = find_attrib(owner, ATTRIB_PHL_TYPE, ATTRIB_PHL_VW_TYPE); a;
         a = find_next_attrib(a, ATTRIB_PHL_TYPE, ATTRIB_PHL_VW_TYPE))
        if (static_cast<ATTRIB_PHL_VW *>(a)->view_ == view)
            return static_cast<ATTRIB_PHL_VW *>(a);
    return nullptr;
}

void ATTRIB_PHL_VW::save_common(ENTITY_LIST &list) const {
    write_id_level("phl_vw", ATTRIB_PHL_VW_LEVEL);
    ATTRIB_PHL::save_common(list);
    write_ptr(camera_, list);
    write_ptr(edge_list_, list);
    write_int(view_);
}

void ATTRIB_PHL_VW::restore_common() {
    ATTRIB_PHL::restore_common();
    camera_ = read_reference<PHL_CAMERA>();
    edge_list_ = read_reference<PHL_EDGE>();
    view_ = read_int();
}

void ATTRIB_PHL_VW::fix_common(ENTITY **array) {
    ATTRIB_PHL::fix_common(array);
    // view_ is a plain number, not a reference, and needs no fixing.
    camera_ = fixed_reference(array, camera_, is_PHL_CAMERA);
    edge_list_ = fixed_reference(array, edge_list_, is_PHL_EDGE);
}

void ATTRIB_PHL_VW::copy_common(ENTITY_LIST &list, ATTRIB_PHL_VW const *from) {
    ATTRIB_PHL::copy_common(list, from);
    camera_ = copied_index(list, from->camera_);
    edge_list_ = copied_index(list, from->edge_list_);
    view_ = from->view_;
}

// The camera and the head of the chain are the two references that copy_common looks up.
void ATTRIB_PHL_VW::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_PHL::copy_scan(list);
    list.add(camera_);
    list.add(edge_list_);
}

void ATTRIB_PHL_VW::debug_ent(FILE *fp) const {
    ATTRIB_PHL::debug_ent(fp);
    debug_old_pointer("Camera", camera_, fp);
    debug_new_pointer("PHL_Edge", edge_list_, fp);
    debug_int("View_Token", view_, fp);
}
