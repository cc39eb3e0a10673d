/*
 * Implements a vertex, which keeps a use-counted point and a record of the edges that meet in it.
 * A single edge is stored in the field; from the second edge on, all of them move into an attached
 * attribute and the field is null, so a null field means either no edge or several. Queries and
 * edits therefore look at the field first and at the attribute only when it is empty. While a
 * vertex is restored or copied its pointers hold indexes, which fix_common turns into entities.
 */
#include "kernel/kerndata/top/vertex.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/attrib_vertedge.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(VERTEX, ENTITY, "vertex")

void VERTEX_anchor() {}

namespace {

// Searches the attributes at each call, as the vertex keeps no pointer of its own to the
// attribute. The result is null for a vertex with no edge or with one.
ATTRIB_VERTEDGE *vertedge_of(VERTEX const *v) {
    return static_cast<ATTRIB_VERTEDGE *>(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_VERTEDGE_TYPE));
}

}  // namespace

VERTEX::VERTEX() : edge_ptr_(nullptr), geometry_ptr_(nullptr) {}

VERTEX::VERTEX(APOINT *point) : edge_ptr_(nullptr), geometry_ptr_(nullptr) { set_geometry(point); }

VERTEX::~VERTEX() { check_destroy(); }

EDGE *VERTEX::edge(int i) const {
    if (i < 0)
        return nullptr;
    // A filled field rules out the attribute, so any index above 0 is out of range here.
    if (edge_ptr_)
        return i == 0 ? edge_ptr_ : nullptr;
    ATTRIB_VERTEDGE *a = vertedge_of(this);
    return a ? a->edge(i) : nullptr;
}

int VERTEX::count_edges() const {
    if (edge_ptr_)
        return 1;
    ATTRIB_VERTEDGE *a = vertedge_of(this);
    return a ? a->count_edges() : 0;
}

int VERTEX::edge_linked(EDGE *e) const {
    if (e == nullptr)
        return 0;
    if (edge_ptr_)
        return edge_ptr_ == e;
    ATTRIB_VERTEDGE *a = vertedge_of(this);
    return a ? a->edge_index(e) >= 0 : 0;
}

ENTITY *VERTEX::owner() const { return edge(0); }

void VERTEX::set_edge(EDGE *e) {
    // Done before the comparison below, so that set_edge(nullptr) on a vertex with three edges
    // drops all three, although the field is null already.
    if (edge_ptr_ == nullptr)
        if (ATTRIB_VERTEDGE *a = vertedge_of(this))
            a->lose();
    if (e == edge_ptr_)
        return;
    backup();
    edge_ptr_ = e;
}

// Adding A, B and C to an empty vertex puts A in the field, then moves A and B to a new attribute
// with the field null, then adds C to that attribute.
void VERTEX::add_edge(EDGE *e) {
    if (e == nullptr)
        return;
    if (edge_ptr_ == nullptr) {
        if (ATTRIB_VERTEDGE *a = vertedge_of(this)) {
            a->add_edge(e);
        } else {
            backup();
            edge_ptr_ = e;
        }
        return;
    }
    if (e == edge_ptr_)
        return;
    backup();
    // The attribute attaches itself to the vertex, so the pointer is not kept. It must be built
    // while the field still holds the first edge.
    new ATTRIB_VERTEDGE(this, edge_ptr_, e);
    edge_ptr_ = nullptr;
}

void VERTEX::delete_edge(EDGE *e) {
    if (e == nullptr)
        return;
    if (edge_ptr_) {
        if (e != edge_ptr_)
            return;
        backup();
        edge_ptr_ = nullptr;
        return;
    }
    ATTRIB_VERTEDGE *a = vertedge_of(this);
    if (a == nullptr)
        return;
    // The attribute loses itself when one edge remains and hands that edge back.
    if (EDGE *last = a->delete_edge(e)) {
        backup();
        // Returns to the single-edge form: after deleting B from A and B, the field holds A and
        // the attribute is gone.
        edge_ptr_ = last;
    }
}

// Not set_geometry_use: a vertex releases its old point before it backs itself up.
void VERTEX::set_geometry(APOINT *p) {
    // Needed for more than speed: releasing a point whose only use is this vertex would lose it
    // before it could be stored again.
    if (p == geometry_ptr_)
        return;
    if (geometry_ptr_)
        geometry_ptr_->remove(1);
    backup();
    geometry_ptr_ = p;
    if (geometry_ptr_)
        geometry_ptr_->add();
}

void VERTEX::lose() {
    lose_geometry_use(this, geometry_ptr_, [this] { ENTITY::lose(); });
}

void VERTEX::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    // The cast requires that a non-null other is a vertex too; both points are passed so that
    // their use counts can follow the roll.
    roll_geometry_use(type, geometry_ptr_, other, other ? static_cast<VERTEX *>(other)->geometry_ptr_ : nullptr);
}

int VERTEX::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // The result is 1 for a vertex already visited as well, so callers cannot tell the two cases
    // apart.
    if (!transform_visit(this, t, done))
        return 1;
    if (geometry_ptr_)
        geometry_ptr_->apply_transform(t, done, 0);
    return 1;
}

void VERTEX::save_common(ENTITY_LIST &list) const {
    write_id_level("vertex", VERTEX_LEVEL);
    ENTITY::save_common(list);
    // A vertex with several edges writes a null edge here. The order, edge before point, must
    // match restore_common.
    write_ptr(edge_ptr_, list);
    write_ptr(geometry_ptr_, list);
}

void VERTEX::restore_common() {
    ENTITY::restore_common();
    // Still an index in the shape of a pointer; it must not be followed before fix_common has run.
    edge_ptr_ = reinterpret_cast<EDGE *>(read_ptr());
    geometry_ptr_ = reinterpret_cast<APOINT *>(read_ptr());
}

void VERTEX::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    // Stored directly: a setter would touch the attribute, which fixes its own slots.
    edge_ptr_ = fixed_reference(array, edge_ptr_, is_EDGE);
    int point = pointer_index(geometry_ptr_);
    // Cleared first because set_geometry would otherwise try to release the index as if it were a
    // point. Going through the setter gives the point its use, which reading alone did not.
    geometry_ptr_ = nullptr;
    if (point >= 0)
        set_geometry(fixed_reference(array, reinterpret_cast<APOINT *>(index_pointer(point)), is_APOINT));
}

void VERTEX::copy_common(ENTITY_LIST &list, VERTEX const *from) {
    ENTITY::copy_common(list, from);
    edge_ptr_ = copied_reference<EDGE>(list, from->edge_ptr_);
    geometry_ptr_ = copied_reference<APOINT>(list, from->geometry_ptr_);
}

void VERTEX::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    // What is listed here is what copy_common can later find; a reference left out would be copied
    // as -1.
    list.add(edge_ptr_);
    list.add(geometry_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(VERTEX) == 48 && sizeof(VERTEX) <= plain_image_most, "vertex: check its plain declaration again");

namespace {

int vertex_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    VERTEX const *v = static_cast<VERTEX const *>(e);
    // The overload without an argument gives the raw field, null for a vertex with several edges,
    // just as copy_scan lists it.
    to[0] = v->edge();
    to[1] = v->geometry();
    return 2;
}

bool vertex_image(ENTITY const *) {
    return VERTEX::free_list().data != nullptr;
}

// Nothing refers to this object by name; its construction at load is its whole purpose.
plain_class_declaration const vertex_plain(typeid(VERTEX), vertex_fields, vertex_image, is_VERTEX);

}  // namespace

void VERTEX::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    EDGE *first = edge(0);
    debug_new_pointer("Edge pointer", first, fp);
    if (first)
        debug_add(first->coedge());
    // Slots are printed up to the first null one, so the loop works for the field and the
    // attribute alike.
    for (int i = 1; EDGE *e = edge(i); ++i) {
        debug_new_pointer("", e, fp);
        debug_add(e->coedge());
    }
    debug_new_pointer("Point geometry", geometry_ptr_, fp);
}
