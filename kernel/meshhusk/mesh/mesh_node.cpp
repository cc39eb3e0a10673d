/*
 * Gives a mesh its points: a position and a link to one element, extended by a curve parameter in
 * P1NODE and by surface parameters and node links in P2NODE. Restoring and copying first leave an
 * index in the element pointer, so fix_common or fix_pointers has to run before that pointer is
 * followed. The neighbourhood queries start at this one element and spread through the element
 * links. Setters and the transform call backup before they change a field.
 */
#include "kernel/meshhusk/mesh/mesh_node.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_float_io.h"

module_debug node_module_header("node");

ENTITY_DEF_LISTS(NODE, ENTITY, "node", "node", "node")
ENTITY_DEF_LISTS(P1NODE, NODE, "p1", "p1", "p1")
ENTITY_DEF_LISTS(P2NODE, NODE, "p2", "p2", "p2")

// ---- NODE

NODE::NODE() : coords_(0, 0, 0), element_(nullptr) {}

NODE::NODE(position const &p) : coords_(p), element_(nullptr) {}

NODE::NODE(NODE const *other) : NODE() { *this = *other; }

NODE::~NODE() { check_destroy(); }

void NODE::lose() { ENTITY::lose(); }

void NODE::set_coords(position const &p) {
    // Comes before the assignment so that roll-back has the old coordinates to return to; the
    // other setters keep the same order.
    backup();
    coords_ = p;
}

void NODE::set_element(ELEM *e) {
    backup();
    element_ = e;
}

// Both save routes use this and differ only in how the writer numbers references. The order has to
// match restore_common: attributes, element, position, then a subclass's own values.
void NODE::write_fields(mesh_ref_writer const &w) const {
    write_id_level("node", NODE_LEVEL);
    w.write_chain(attrib(), true);
    w.write(element_, mesh_ref_element);
    write_position(coords_);
}

void NODE::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void NODE::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void NODE::restore_common() {
    ENTITY::restore_common();
    // Holds an index cast to a pointer until fix_fields replaces it, so it must not be
    // dereferenced yet.
    element_ = reinterpret_cast<ELEM *>(read_ptr());
    coords_ = read_position();
}

void NODE::fix_fields(mesh_ref_fixer const &f) { element_ = f.fixed_as<ELEM>(element_, mesh_ref_element, is_ELEM); }

void NODE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    fix_fields(mesh_ref_fixer(array));
}

// ENTITY::fix_common takes no part on this route, so the attribute head is resolved here along
// with the element.
void NODE::fix_pointers(scan_list &numbering) {
    mesh_ref_fixer f(numbering);
    set_attrib(f.fixed_as<ATTRIB>(attrib(), mesh_ref_attrib, is_ATTRIB_MESH));
    fix_fields(f);
}

void NODE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(element_);
}

void NODE::copy_common(ENTITY_LIST &list, NODE const *from) {
    ENTITY::copy_common(list, from);
    coords_ = from->coords_;
    // A null element becomes index -1, so the field holds an encoded index in either case until
    // fix_common runs.
    element_ = reinterpret_cast<ELEM *>(index_pointer(from->element_ ? list.lookup(from->element_) : -1));
}

// Puts numbers from the source's scan list into the copy's pointer fields, so the copy is usable
// only after fix_pointers. The attribute is looked up as null unless the kept one is an
// ATTRIB_MESH.
void NODE::copy_numbers(NODE *copy, scan_list &source) const {
    ATTRIB const *kept = mesh_kept_attrib(attrib(), true);
    ATTRIB_MESH const *a = is_ATTRIB_MESH(kept) ? static_cast<ATTRIB_MESH const *>(kept) : nullptr;
    copy->set_attrib(reinterpret_cast<ATTRIB *>(index_pointer(source.lookup_attrib(a))));
    copy->element_ = reinterpret_cast<ELEM *>(index_pointer(source.lookup_element(element_)));
}

NODE *NODE::copy(scan_list &source) const {
    NODE *c = new NODE(coords_);
    copy_numbers(c, source);
    return c;
}

void NODE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Element pointer", element_, fp);
    debug_field("Coordinates", coords_, fp);
}

int NODE::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // A node may be reached more than once in one transform; the done list keeps it from being
    // moved twice.
    if (done.lookup(this) >= 0)
        return 1;
    done.add(this);
    trans_attrib(this, t);
    // A curve or surface node follows its mesh, which moves it.
    if (!is_P1NODE(this) && !is_P2NODE(this))
        *this *= t;
    return 1;
}

NODE &NODE::operator*=(transf const &t) {
    backup();
    coords_ = coords_ * t;
    return *this;
}

// Compares exactly, with no tolerance; a null other is unequal.
int NODE::operator==(NODE const *other) const {
    return other != nullptr && coords_.x() == other->coords_.x() && coords_.y() == other->coords_.y() &&
           coords_.z() == other->coords_.z();
}

// Grows the list while walking it. With surface cells A, B, C, D in a ring and element_ at A, A
// adds B and D, B adds C, and the rest add nothing new. The walk ends because add ignores an
// entity already listed. Entries the caller left in the list are walked as well.
void NODE::adjacent_elements(ENTITY_LIST &list) const {
    if (element_ != nullptr)
        list.add(element_);
    // Entries added during the walk are walked too.
    for (int i = 0; i < list.count(); ++i) {
        ENTITY *e = list[i];
        if (is_ELEM1D(e)) {
            ELEM *el = static_cast<ELEM *>(e);
            if (el->next())
                list.add(el->next());
            if (el->previous())
                list.add(el->previous());
        } else if (is_ELEM2D(e)) {
            ELEM2D *el = static_cast<ELEM2D *>(e);
            // The two sides of the cell that meet at this node, so the walk turns about it in both
            // directions.
            if (ELEM2D *n = el->next_element(this))
                list.add(n);
            if (ELEM2D *p = el->previous_element(this))
                list.add(p);
        }
    }
}

// Takes all the nodes of an adjacent surface cell, not just those joined to this one by a side, so
// a four-node cell also gives its opposite corner.
void NODE::adjacent_nodes(ENTITY_LIST &list) const {
    ENTITY_LIST elements;
    adjacent_elements(elements);
    for (int i = 0; i < elements.count(); ++i) {
        ENTITY *e = elements[i];
        if (is_ELEM1D(e)) {
            ELEM1D *el = static_cast<ELEM1D *>(e);
            if (el->start() && el->start() != this)
                list.add(el->start());
            if (el->end() && el->end() != this)
                list.add(el->end());
        } else if (is_ELEM2D(e)) {
            ELEM2D *el = static_cast<ELEM2D *>(e);
            for (int k = 0; k < el->node_count(); ++k) {
                NODE *n = el->index_node(k);
                if (n && n != this)
                    list.add(n);
            }
        }
    }
}

// A node with no element gives an empty list and so counts as closed.
int NODE::open() const {
    ENTITY_LIST elements;
    adjacent_elements(elements);
    for (int i = 0; i < elements.count(); ++i) {
        ENTITY *e = elements[i];
        if (is_ELEM1D(e)) {
            ELEM *el = static_cast<ELEM *>(e);
            if (el->next() == nullptr || el->previous() == nullptr)
                return 1;
        } else if (is_ELEM2D(e)) {
            // One direction is enough: in a fan that stops at the boundary the walk reaches both
            // end cells, and one of them has no neighbour across the side starting here.
            if (static_cast<ELEM2D *>(e)->next_element(this) == nullptr)
                return 1;
        }
    }
    return 0;
}

// ---- P1NODE

P1NODE::P1NODE() : t_(0) {}

P1NODE::P1NODE(position const &p, double t) : NODE(p), t_(t) {}

P1NODE::P1NODE(P1NODE const *other) : P1NODE() { *this = *other; }

P1NODE::~P1NODE() { check_destroy(); }

void P1NODE::lose() { NODE::lose(); }

void P1NODE::set_t(double const &t) {
    backup();
    t_ = t;
}

void P1NODE::write_fields(mesh_ref_writer const &w) const {
    write_id_level("p1", P1NODE_LEVEL);
    NODE::write_fields(w);
    write_real(t_);
}

void P1NODE::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void P1NODE::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void P1NODE::restore_common() {
    NODE::restore_common();
    t_ = read_real();
}

void P1NODE::fix_common(ENTITY **array) { NODE::fix_common(array); }

void P1NODE::fix_pointers(scan_list &numbering) { NODE::fix_pointers(numbering); }

void P1NODE::copy_scan(ENTITY_LIST &list) const { NODE::copy_scan(list); }

void P1NODE::copy_common(ENTITY_LIST &list, P1NODE const *from) {
    NODE::copy_common(list, from);
    t_ = from->t_;
}

NODE *P1NODE::copy(scan_list &source) const {
    P1NODE *c = new P1NODE(coords(), t_);
    copy_numbers(c, source);
    return c;
}

void P1NODE::debug_ent(FILE *fp) const {
    NODE::debug_ent(fp);
    debug_real("Parameter", t_, fp);
}

int P1NODE::operator==(NODE const *other) const {
    // The base test comes first and rejects null, so the cast is reached only for a real P1NODE.
    return NODE::operator==(other) && is_P1NODE(other) && t_ == static_cast<P1NODE const *>(other)->t_;
}

// ---- P2NODE

P2NODE::P2NODE() : next_(nullptr), previous_(nullptr), u_(0), v_(0) {}

// uv may be NULL_REF, which gives parameters (0, 0). Values are narrowed to float, so 0.1 is kept
// as about 0.100000001.
P2NODE::P2NODE(position const &p, par_pos const &uv)
    : NODE(p), next_(nullptr), previous_(nullptr), u_(is_null_ref(uv) ? 0.0f : (float)uv.u),
      v_(is_null_ref(uv) ? 0.0f : (float)uv.v) {}

P2NODE::P2NODE(P2NODE const *other) : P2NODE() { *this = *other; }

P2NODE::~P2NODE() { check_destroy(); }

void P2NODE::lose() { NODE::lose(); }

void P2NODE::set_next(P2NODE *n) {
    backup();
    next_ = n;
}

void P2NODE::set_previous(P2NODE *n) {
    backup();
    previous_ = n;
}

void P2NODE::set_uv(par_pos const &uv) {
    backup();
    u_ = (float)uv.u;
    v_ = (float)uv.v;
}

// The next and previous links are not written, and neither restore_common nor copy_common sets
// them, so a node's chain does not travel with its record.
void P2NODE::write_fields(mesh_ref_writer const &w) const {
    write_id_level("p2", P2NODE_LEVEL);
    NODE::write_fields(w);
    write_float(u_);
    write_float(v_);
}

void P2NODE::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void P2NODE::save(scan_list &numbering) const { write_fields(mesh_ref_writer(numbering)); }

void P2NODE::restore_common() {
    NODE::restore_common();
    u_ = read_float();
    v_ = read_float();
}

void P2NODE::fix_common(ENTITY **array) { NODE::fix_common(array); }

void P2NODE::fix_pointers(scan_list &numbering) { NODE::fix_pointers(numbering); }

void P2NODE::copy_scan(ENTITY_LIST &list) const { NODE::copy_scan(list); }

void P2NODE::copy_common(ENTITY_LIST &list, P2NODE const *from) {
    NODE::copy_common(list, from);
    u_ = from->u_;
    v_ = from->v_;
}

NODE *P2NODE::copy(scan_list &source) const {
    P2NODE *c = new P2NODE(coords(), uv());
    copy_numbers(c, source);
    return c;
}

void P2NODE::debug_ent(FILE *fp) const {
    NODE::debug_ent(fp);
    debug_old_pointer("Next pointer", next_, fp);
    debug_old_pointer("Previous pointer", previous_, fp);
    debug_title("Parameters", fp);
    // Printed directly rather than through a debug helper, so a null stream is checked here.
    if (fp)
        obri_fprintf(fp, "%g %g\n", (double)u_, (double)v_);
}

int P2NODE::operator==(NODE const *other) const {
    if (!NODE::operator==(other) || !is_P2NODE(other))
        return 0;
    P2NODE const *o = static_cast<P2NODE const *>(other);
    return uv().u == o->uv().u && uv().v == o->uv().v;
}
