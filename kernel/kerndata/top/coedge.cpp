/*
 * Keeps one directed use of an edge linked to its neighbours in a loop or wire and to the other
 * uses of that edge, and carries it through editing, transforms, saving, restoring and copying.
 * The link setters back the entity up before writing and write one side of a link only, so the
 * caller keeps both sides matched. Restoring has two stages: restore_common leaves record indices
 * in the pointer fields and fix_common turns them into pointers; in between they must not be
 * followed. The reference lists in copy_common, copy_scan and coedge_fields must change together.
 */
#include "kernel/kerndata/top/coedge.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(COEDGE, ENTITY, "coedge")

void COEDGE_anchor() {}

COEDGE::COEDGE()
    : next_ptr_(nullptr), previous_ptr_(nullptr), partner_ptr_(nullptr), edge_ptr_(nullptr), sense_data_(0),
      owner_ptr_(nullptr), geometry_ptr_(nullptr) {}

// The new object's own fields are written directly, while the edge and the neighbours, which
// already exist, change through their setters so that they are backed up. The owner and the
// parameter curve stay null.
COEDGE::COEDGE(EDGE *edge, int sense, COEDGE *previous, COEDGE *next)
    : next_ptr_(next), previous_ptr_(previous), partner_ptr_(nullptr), edge_ptr_(edge), sense_data_(sense),
      owner_ptr_(nullptr), geometry_ptr_(nullptr) {
    if (edge) {
        if (COEDGE *first = edge->coedge()) {
            // With a ring A to B to A, a new C takes B as partner and A then points to C, giving
            // A, C, B, A. A lone A has a null partner, so C points to A itself and the two form a
            // ring.
            partner_ptr_ = first->partner() ? first->partner() : first;
            first->set_partner(this);
        } else {
            edge->set_coedge(this);
        }
    }
    if (previous)
        previous->set_next(this);
    if (next)
        next->set_previous(this);
}

COEDGE::~COEDGE() { check_destroy(); }

// These three test the class of the owner, so they must not be called between restore_common and
// fix_common, while the field holds a record index.
LOOP *COEDGE::loop() const { return is_LOOP(owner_ptr_) ? static_cast<LOOP *>(owner_ptr_) : nullptr; }
WIRE *COEDGE::wire() const { return is_WIRE(owner_ptr_) ? static_cast<WIRE *>(owner_ptr_) : nullptr; }
SHELL *COEDGE::shell() const { return is_SHELL(owner_ptr_) ? static_cast<SHELL *>(owner_ptr_) : nullptr; }

VERTEX *COEDGE::start() const {
    if (edge_ptr_ == nullptr)
        return nullptr;
    return sense_data_ ? edge_ptr_->end() : edge_ptr_->start();
}

VERTEX *COEDGE::end() const {
    if (edge_ptr_ == nullptr)
        return nullptr;
    return sense_data_ ? edge_ptr_->start() : edge_ptr_->end();
}

// Only this side changes: the neighbour's previous link needs its own set_previous, as the
// constructor does for both neighbours.
void COEDGE::set_next(COEDGE *c) {
    if (c == next_ptr_)
        return;
    backup();
    next_ptr_ = c;
}

void COEDGE::set_previous(COEDGE *c) {
    if (c == previous_ptr_)
        return;
    backup();
    previous_ptr_ = c;
}

void COEDGE::set_partner(COEDGE *c) {
    if (c == partner_ptr_)
        return;
    backup();
    partner_ptr_ = c;
}

void COEDGE::set_edge(EDGE *e) {
    if (e == edge_ptr_)
        return;
    backup();
    edge_ptr_ = e;
}

// The raw values are compared, so replacing one non-zero value by another counts as a change
// although both mean reversed.
void COEDGE::set_sense(int s) {
    if (s == sense_data_)
        return;
    backup();
    sense_data_ = s;
}

void COEDGE::set_owner(ENTITY *owner) {
    if (owner == owner_ptr_)
        return;
    backup();
    owner_ptr_ = owner;
}

// All three write the one owner field, so each replaces an owner of any class, and a null passed
// to any of them clears it.
void COEDGE::set_loop(LOOP *loop) { set_owner(loop); }
void COEDGE::set_wire(WIRE *wire) { set_owner(wire); }
void COEDGE::set_shell(SHELL *shell) { set_owner(shell); }

void COEDGE::set_geometry(PCURVE *pc) { set_geometry_use(this, geometry_ptr_, pc); }

namespace {

// Whether a spline surface has a singular end of its u or v range; an unbounded end has none.
bool has_singular_end(surface const &sf) {
    // Only the ends of the ranges are tested, and boundedness comes first because an unbounded
    // side has no end value to pass on.
    interval const u = sf.param_range_u();
    interval const v = sf.param_range_v();
    return (u.bounded_below() && sf.singular_u(u.start_pt())) || (u.bounded_above() && sf.singular_u(u.end_pt())) ||
           (v.bounded_below() && sf.singular_v(v.start_pt())) || (v.bounded_above() && sf.singular_v(v.end_pt()));
}

// Whether the vertex lies at a singular point of the surface of the coedge's face.
int singular_at(COEDGE const *c, VERTEX const *v) {
    LOOP *loop = c->loop();
    FACE *face = loop ? loop->face() : nullptr;
    SURFACE *s = face ? face->geometry() : nullptr;
    APOINT *p = v ? v->geometry() : nullptr;
    // A coedge without a loop, face or surface, such as one owned by a wire, or a vertex without a
    // point, counts as not singular.
    if (s == nullptr || p == nullptr)
        return 0;
    surface const &sf = s->equation();
    if (is_null_ref(sf))
        return 0;
    if (is_SPLINE(s)) {
        // Without a singular end there is nothing for the vertex to lie on, so the search for its
        // surface parameters is skipped.
        if (!has_singular_end(sf))
            return 0;
        par_pos const uv = sf.param(p->coords());
        return sf.singular_u(uv.u) || sf.singular_v(uv.v) ? 1 : 0;
    }
    if (is_CONE(s) || is_TORUS(s)) {
        unit_vector const n = sf.point_normal(p->coords());
        // The normal comes back as the zero vector where the surface has none, such as a cone's
        // apex, so the comparison with 0.0 is meant to be exact.
        return n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0;
    }
    return 0;
}

}  // namespace

int COEDGE::ends_at_singularity() const { return singular_at(this, end()); }
int COEDGE::starts_at_singularity() const { return singular_at(this, start()); }

void COEDGE::lose() {
    // The base class's lose is handed over as a callback, which leaves its order relative to the
    // release of the curve to the helper.
    lose_geometry_use(this, geometry_ptr_, [this] { ENTITY::lose(); });
}

void COEDGE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    roll_geometry_use(type, geometry_ptr_, other, other ? static_cast<COEDGE *>(other)->geometry_ptr_ : nullptr);
}

int COEDGE::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    if (!transform_visit(this, t, done))
        return 1;
    // The parameter curve receives the reverse flag but the edge gets 0. Neighbours, partners and
    // the owner are not reached from here.
    if (geometry_ptr_)
        geometry_ptr_->apply_transform(t, done, reverse);
    if (edge_ptr_)
        edge_ptr_->apply_transform(t, done, 0);
    return 1;
}

void COEDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("coedge", COEDGE_LEVEL);
    ENTITY::save_common(list);
    write_ptr(next_ptr_, list);
    write_ptr(previous_ptr_, list);
    write_ptr(partner_ptr_, list);
    write_ptr(edge_ptr_, list);
    // The limit must match the one in restore_common: 201 and below use an integer, 202 and above
    // a logical.
    if (save_version_number > 201)
        write_logical(sense_data_, "forward", "reversed");
    else
        write_int(sense_data_);
    // Before 107 wires did not belong to shells: their coedges belonged to the shell itself.
    ENTITY *owner = owner_ptr_;
    // A wire without a shell is still written as the owner itself. Only the record differs;
    // owner_ptr_ is unchanged.
    if (save_version_number < 107)
        if (WIRE *w = wire())
            if (SHELL *s = w->shell())
                owner = s;
    write_ptr(owner, list);
    write_ptr(geometry_ptr_, list);
}

void COEDGE::restore_common() {
    ENTITY::restore_common();
    next_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    previous_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    partner_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    edge_ptr_ = reinterpret_cast<EDGE *>(read_ptr());
    sense_data_ = restore_version_number >= 202 ? read_logical("forward", "reversed") : read_int();
    owner_ptr_ = read_ptr();
    geometry_ptr_ = reinterpret_cast<PCURVE *>(read_ptr());
}

void COEDGE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    // Each reference is resolved into a local before its field is written, since the fields still
    // hold the indices being looked up.
    COEDGE *n = fixed_reference(array, next_ptr_, is_COEDGE);
    COEDGE *p = fixed_reference(array, previous_ptr_, is_COEDGE);
    COEDGE *q = fixed_reference(array, partner_ptr_, is_COEDGE);
    EDGE *e = fixed_reference(array, edge_ptr_, is_EDGE);
    ENTITY *o = fixed_owner(array, owner_ptr_, is_LOOP, is_WIRE, is_SHELL);
    // The index is kept aside and the field cleared, so that set_geometry finds no old curve and
    // does not try to release a use of a record index.
    int pcurve_index = pointer_index(geometry_ptr_);
    geometry_ptr_ = nullptr;
    if (backed_up_already(this)) {
        next_ptr_ = n;
        previous_ptr_ = p;
        partner_ptr_ = q;
        edge_ptr_ = e;
        owner_ptr_ = o;
    } else {
        // The setters back up before they write, so the indices are cleared first to keep them out
        // of the backup. A reference that resolves to null then leaves its setter with nothing to
        // do.
        next_ptr_ = previous_ptr_ = partner_ptr_ = nullptr;
        edge_ptr_ = nullptr;
        owner_ptr_ = nullptr;
        set_next(n);
        set_previous(p);
        set_partner(q);
        set_edge(e);
        set_owner(o);
    }
    if (pcurve_index >= 0)
        set_geometry(fixed_reference(array, reinterpret_cast<PCURVE *>(index_pointer(pcurve_index)), is_PCURVE));
}

void COEDGE::copy_common(ENTITY_LIST &list, COEDGE const *from) {
    ENTITY::copy_common(list, from);
    next_ptr_ = copied_reference<COEDGE>(list, from->next_ptr_);
    previous_ptr_ = copied_reference<COEDGE>(list, from->previous_ptr_);
    partner_ptr_ = copied_reference<COEDGE>(list, from->partner_ptr_);
    edge_ptr_ = copied_reference<EDGE>(list, from->edge_ptr_);
    sense_data_ = from->sense_data_;
    owner_ptr_ = copied_reference<ENTITY>(list, from->owner_ptr_);
    geometry_ptr_ = copied_reference<PCURVE>(list, from->geometry_ptr_);
}

// These are the references that copy_common looks up in the list, so a new one has to be added in
// both places.
void COEDGE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(next_ptr_);
    list.add(previous_ptr_);
    list.add(partner_ptr_);
    list.add(edge_ptr_);
    list.add(owner_ptr_);
    list.add(geometry_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(COEDGE) == 88 && sizeof(COEDGE) <= plain_image_most, "coedge: check its plain declaration again");

namespace {

int coedge_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    COEDGE const *c = static_cast<COEDGE const *>(e);
    to[0] = c->next();
    to[1] = c->previous();
    to[2] = c->partner();
    to[3] = c->edge();
    // The qualified name calls this class's owner directly, without virtual dispatch, so the
    // result is the field itself.
    to[4] = c->COEDGE::owner();
    to[5] = c->geometry();
    return 6;
}

// A coedge owns no cache, so the object itself needs no test here, unlike an edge.
bool coedge_image(ENTITY const *) {
    return COEDGE::free_list().data != nullptr;
}

plain_class_declaration const coedge_plain(typeid(COEDGE), coedge_fields, coedge_image, is_COEDGE);

}  // namespace

void COEDGE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Owning entity", owner_ptr_, fp);
    debug_sib_pointer("Partner", partner_ptr_, fp);
    debug_new_pointer("Previous coedge", previous_ptr_, fp);
    debug_new_pointer("Next coedge", next_ptr_, fp);
    debug_new_pointer("Edge", edge_ptr_, fp);
    debug_string("Sense", sense_data_ ? "reversed" : "forward", fp);
    debug_new_pointer("Parametric form", geometry_ptr_, fp);
}
