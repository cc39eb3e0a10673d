/*
 * Ties the elements of a mesh curve to the mesh surface elements they lie on, and carries these
 * ties through saving, restoring, copying, splitting and loss. An entity record holds entity-list
 * indices that fix_common turns into pointers; a mesh record holds numbers of a mesh's own
 * numbering that fix_pointers turns into pointers. Between reading or copying and that fix-up the
 * pointer fields hold numbers and must not be followed. A curve attribute and its back-pointer
 * name each other, so losing one loses the other. Mesh surfaces and curves are reached through a
 * table of hooks.
 */
#include "kernel/meshhusk/mesh/mesh_attrib.h"

#include <type_traits>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/msh_sur.h"

module_debug mesh_attrib_module_header("mesh_attrib");

ENTITY_DEF_LISTS(ATTRIB_MESH, ATTRIB, "ms", "ms", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_CURSURF, ATTRIB_MESH, "cs", "cs", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_SURFBACK, ATTRIB_MESH, "bk", "bk", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_NODE, ATTRIB_MESH, "node", "node", "ATTRIBUTE")
ENTITY_DEF_LISTS(ATTRIB_LINK, ATTRIB_MESH, "link", "link", "ATTRIBUTE")

namespace {
// Constant-initialised to nulls, so the table is valid before any load-time code runs. While a
// hook is null its question answers 0 or null, and the attributes then treat the entity as having
// no mesh.
constinit mesh_entity_hooks hooks = {nullptr, nullptr, nullptr, nullptr};

int is_mesh_surface_entity(ENTITY const *e) { return hooks.is_mesh_surface ? hooks.is_mesh_surface(e) : 0; }
int is_mesh_curve_entity(ENTITY const *e) { return hooks.is_mesh_curve ? hooks.is_mesh_curve(e) : 0; }

msh_sur *surface_def(ENTITY *e) { return e && hooks.mesh_surface_def ? hooks.mesh_surface_def(e) : nullptr; }
com_cur *curve_def(ENTITY *e) { return e && hooks.mesh_curve_def ? hooks.mesh_curve_def(e) : nullptr; }

// The other meshes consulted are collected by the entities holding them: the numbering
// brackets tell a surface from a curve by its entity.
void note_used(ENTITY_LIST &used, ENTITY *holder) {
    if (holder != nullptr && !is_null_ref(used))
        used.add(holder);
}

void write_entity(ENTITY const *e, ENTITY_LIST const &entities) {
    // A null entity or an absent list still writes a -1, so the field is present in the record
    // either way.
    if (e == nullptr || is_null_ref(entities))
        write_pointer(index_pointer(-1));
    else
        write_ptr(const_cast<ENTITY *>(e), const_cast<ENTITY_LIST &>(entities));
}

int entity_index(ENTITY const *e, ENTITY_LIST const &entities) {
    if (e == nullptr || is_null_ref(entities))
        return -1;
    return entities.lookup(e);
}

// The held number as a pointer of type T.
template <class T>
T *held(int n) {
    // The result is a number in pointer clothing: it may be stored and fixed later, never
    // dereferenced.
    return reinterpret_cast<T *>(index_pointer(n));
}

// An object of a held number in another mesh's table (null for -1), or BAD_ENTITY_ID.
ENTITY *fixed_in(scan_list &numbering, void const *held_number, mesh_ref_kind kind,
                 int (*is_class)(ENTITY const *)) {
    return mesh_ref_fixer(numbering).fixed(held_number, kind, is_class);
}
}  // namespace

// Replaces the whole table with a copy of h, so to change one hook start from
// get_mesh_entity_hooks(). Set the hooks before mesh attributes are copied or fixed; without them
// the surface and curve relations are dropped as if no mesh were there.
void set_mesh_entity_hooks(mesh_entity_hooks const &h) { hooks = h; }
mesh_entity_hooks const &get_mesh_entity_hooks() { return hooks; }

// ---- ATTRIB_MESH

ATTRIB_MESH::ATTRIB_MESH(ENTITY *owner) : ATTRIB(owner) {}

ATTRIB_MESH::~ATTRIB_MESH() { check_destroy(); }

void ATTRIB_MESH::lose() { ATTRIB::lose(); }

// Writes the part common to the mesh attributes: the chain links, then the owner. In the numbered
// form an owner that is neither an element nor a node becomes -1, the same as no owner.
void ATTRIB_MESH::write_fields(mesh_ref_writer const &w) const {
    write_id_level("ms", ATTRIB_MESH_LEVEL);
    write_id_level("attrib", ATTRIB_LEVEL);
    w.write_chain(attrib(), true);
    w.write_chain(next(), true);
    w.write_chain(previous(), false);
    ENTITY *o = entity();
    if (!w.by_number()) {
        write_ptr(o, *w.list());
    } else if (is_ELEM(o)) {
        w.write(o, mesh_ref_element);
    } else if (is_NODE(o)) {
        // A node owner is told from an element owner by its sign: -2 - its node number.
        int const n = w.number(o, mesh_ref_node);
        // Node 0 becomes -2 and node 3 becomes -5, which keeps -1 free for "none" and leaves the
        // numbers from 0 up to elements. fix_owner undoes this.
        write_pointer(index_pointer(n < 0 ? -1 : -2 - n));
    } else {
        write_pointer(index_pointer(-1));
    }
}

void ATTRIB_MESH::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void ATTRIB_MESH::save(ENTITY_LIST const &, scan_list &numbering, ENTITY_LIST &) const {
    write_fields(mesh_ref_writer(numbering));
}

void ATTRIB_MESH::restore_common() { ATTRIB::restore_common(); }

void ATTRIB_MESH::fix_common(ENTITY **array) { ATTRIB::fix_common(array); }

void ATTRIB_MESH::copy_scan(ENTITY_LIST &list) const { ATTRIB::copy_scan(list); }

void ATTRIB_MESH::copy_common(ENTITY_LIST &list, ATTRIB_MESH const *from) { ATTRIB::copy_common(list, from); }

void ATTRIB_MESH::debug_ent(FILE *fp) const { ATTRIB::debug_ent(fp); }

// The three links hold numbers on entry and pointers on return, so this runs once for each
// restored or copied attribute; a second run would take the pointers for numbers.
void ATTRIB_MESH::fix_chain(scan_list &numbering) {
    mesh_ref_fixer f(numbering);
    set_attrib(f.fixed_as<ATTRIB>(attrib(), mesh_ref_attrib, is_ATTRIB_MESH));
    private_set_next(f.fixed_as<ATTRIB>(next(), mesh_ref_attrib, is_ATTRIB_MESH));
    private_set_previous(f.fixed_as<ATTRIB>(previous(), mesh_ref_attrib, is_ATTRIB_MESH));
}

void ATTRIB_MESH::fix_owner(scan_list &numbering, int (*is_class)(ENTITY const *)) {
    // Below -1 the number names a node: -5 gives node -2 - (-5) = 3. From -1 up it goes to the
    // element lookup, where -1 means no owner.
    int const n = pointer_index(entity());
    ENTITY *o = n < -1 ? fixed_in(numbering, index_pointer(-2 - n), mesh_ref_node, is_NODE)
                       : fixed_in(numbering, entity(), mesh_ref_element, is_ELEM);
    if (o != nullptr && !is_class(o)) {
        // The owner field still holds a number here. Clearing it before the error is raised leaves
        // nothing behind that could be followed as a pointer.
        private_set_entity(nullptr);
        sys_error(BAD_ENTITY_ID);
        return;
    }
    private_set_entity(o);
}

// Fills the copy's links and owner with numbers from this mesh's numbering, for the copy's
// fix_pointers to resolve. Attributes that are not kept with the mesh are stepped over: in a chain
// A, U, B where U is not kept, the copy of A gets B's number as next and the copy of B gets A's as
// previous. A neighbour that is no mesh attribute ends the copied chain with -1.
void ATTRIB_MESH::copy_numbers(ATTRIB_MESH *c, scan_list &numbering) const {
    auto number = [&](ATTRIB const *link, bool forward) {
        ATTRIB const *a = mesh_kept_attrib(link, forward);
        return is_ATTRIB_MESH(a) ? numbering.lookup_attrib(static_cast<ATTRIB_MESH const *>(a)) : -1;
    };
    c->set_attrib(held<ATTRIB>(number(attrib(), true)));
    c->private_set_next(held<ATTRIB>(number(next(), true)));
    c->private_set_previous(held<ATTRIB>(number(previous(), false)));
    ENTITY *o = entity();
    int owner = -1;
    if (is_ELEM(o)) {
        owner = numbering.lookup_element(static_cast<ELEM *>(o));
    } else if (is_NODE(o)) {
        int const n = numbering.lookup_node(static_cast<NODE *>(o));
        owner = n < 0 ? -1 : -2 - n;
    }
    c->private_set_entity(index_pointer(owner));
}

// Accepts an owner of any class; the kinds that belong on particular elements override this with a
// stricter test.
void ATTRIB_MESH::fix_pointers(ENTITY **, scan_list &numbering, ENTITY_LIST &) {
    fix_chain(numbering);
    fix_owner(numbering, is_ENTITY);
}

// The n-way calls do nothing by default, so a kind that reacts to them has to override them.
void ATTRIB_MESH::split_owner_n_wise(ENTITY_LIST const &) {}

void ATTRIB_MESH::merge_owner_n_wise(ENTITY *, ENTITY_LIST const &) {}

// Null by default: a kind that can be copied with its mesh overrides this, as the curve,
// back-pointer and node attributes do.
ATTRIB_MESH *ATTRIB_MESH::copy(ENTITY_LIST const &, scan_list &, ENTITY_LIST &) const { return nullptr; }

int ATTRIB_MESH::kept_with_mesh() const { return 1; }

// Answers a itself when it is kept, else the nearest kept one in the given direction. The walk
// also stops at null and at an attribute that is no mesh attribute and returns that, so callers
// must check the class of the result before using it as an ATTRIB_MESH.
ATTRIB *mesh_kept_attrib(ATTRIB const *a, bool forward) {
    ATTRIB const *start = a;
    while (is_ATTRIB_MESH(a) && !static_cast<ATTRIB_MESH const *>(a)->kept_with_mesh()) {
        a = forward ? a->next() : a->previous();
        // A chain that closes on itself holds nothing kept.
        if (a == start)
            return nullptr;
    }
    return const_cast<ATTRIB *>(a);
}

// ---- ATTRIB_CURSURF

ATTRIB_CURSURF::ATTRIB_CURSURF(ENTITY *owner)
    : ATTRIB_MESH(owner), element_ref_(nullptr), surface_ref_(nullptr), start_node_(nullptr), start_side_(0),
      end_node_(nullptr), end_side_(0), coincident_side_(-1), flags_(0) {}

ATTRIB_CURSURF::~ATTRIB_CURSURF() { check_destroy(); }

// Two fields hold one of two things each, told apart by flags_: with bit 8 element_ref_ is the
// back-pointer attribute, without it the surface element itself; with bit 4 surface_ref_ is the
// surface entity, without it the msh_sur. Bits 1 and 2 say that start and end are nodes and not
// side numbers. The accessors answer null for the form that is not held, so callers may ask for
// either.
ELEM2D *ATTRIB_CURSURF::element() const { return attrib_valid() ? nullptr : static_cast<ELEM2D *>(element_ref_); }

ATTRIB_SURFBACK *ATTRIB_CURSURF::surf_attrib() const {
    return attrib_valid() ? static_cast<ATTRIB_SURFBACK *>(element_ref_) : nullptr;
}

ENTITY *ATTRIB_CURSURF::surf() const { return surf_valid() ? static_cast<ENTITY *>(surface_ref_) : nullptr; }

msh_sur *ATTRIB_CURSURF::sur() const { return surf_valid() ? nullptr : static_cast<msh_sur *>(surface_ref_); }

// The pointer and its form bit change together; setting one alone would make the accessors cast
// the field to the wrong class. backup() comes first so that it sees the attribute before the
// change.
void ATTRIB_CURSURF::set_element(ELEM2D *e) {
    backup();
    element_ref_ = e;
    flags_ &= ~8;
}

// Passing null is meaningful: bit 8 is set with nothing behind it, so both element() and
// surf_attrib() answer null. The two lose() methods use this to cut the tie.
void ATTRIB_CURSURF::set_surf_attrib(ATTRIB_SURFBACK *a) {
    backup();
    element_ref_ = a;
    flags_ |= 8;
}

void ATTRIB_CURSURF::set_sur(msh_sur *s) {
    backup();
    surface_ref_ = s;
    flags_ &= ~4;
}

void ATTRIB_CURSURF::set_surf(ENTITY *s) {
    backup();
    surface_ref_ = s;
    flags_ |= 4;
}

void ATTRIB_CURSURF::set_start(NODE *n) {
    backup();
    start_node_ = n;
    flags_ |= 1;
}

// A start is a node or a side, so giving the side drops the node. Anyone who still needs the old
// node has to read it before this call.
void ATTRIB_CURSURF::set_start_side(int side) {
    backup();
    start_node_ = nullptr;
    start_side_ = side;
    flags_ &= ~1;
}

void ATTRIB_CURSURF::set_end(NODE *n) {
    backup();
    end_node_ = n;
    flags_ |= 2;
}

void ATTRIB_CURSURF::set_end_side(int side) {
    backup();
    end_node_ = nullptr;
    end_side_ = side;
    flags_ &= ~2;
}

void ATTRIB_CURSURF::set_coincident_side(int side) {
    backup();
    coincident_side_ = side;
}

// Mesh record: the surface entity; the back-pointer, start and end numbers in the surface's
// numbering; the three sides. Entity record: the same places hold entity-list indices.
void ATTRIB_CURSURF::write_fields(mesh_ref_writer const &w, ENTITY_LIST const &entities, ENTITY_LIST &used) const {
    write_id_level("cs", ATTRIB_CURSURF_LEVEL);
    ATTRIB_MESH::write_fields(w);
    if (!w.by_number()) {
        write_ptr(surf(), *w.list());
        write_ptr(element_ref_, *w.list());
        write_ptr(start(), *w.list());
        write_ptr(end(), *w.list());
    } else {
        // The relation is numbered only through a surface entity. When the attribute holds a bare
        // msh_sur, surf() is null and the relation is written as none.
        ENTITY *s = surf();
        write_entity(s, entities);
        msh_sur *def = surface_def(s);
        if (def != nullptr) {
            note_used(used, s);
            // The back-pointer and the nodes belong to the surface's mesh, so their numbers come
            // from its numbering, while the chain and owner above use the curve's.
            mesh_ref_writer other(def->get_scan_list());
            other.write(surf_attrib(), mesh_ref_attrib);
            other.write(start(), mesh_ref_node);
            other.write(end(), mesh_ref_node);
        } else {
            // Three fillers stand in for the back-pointer, start and end, so that the sides that
            // follow keep their place in the record.
            for (int i = 0; i < 3; ++i)
                write_pointer(index_pointer(-1));
        }
    }
    write_int(start_side());
    write_int(end_side());
    write_int(coincident_side_);
}

void ATTRIB_CURSURF::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list), list, list); }

void ATTRIB_CURSURF::save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const {
    write_fields(mesh_ref_writer(numbering), entities, used);
}

// The reading order has to match write_fields: surface, element reference, start, end, then the
// three sides. The flags are first set as if every reference were in its entity, attribute or node
// form, since the record does not store them.
void ATTRIB_CURSURF::restore_common() {
    ATTRIB_MESH::restore_common();
    flags_ = 1 | 2 | 4 | 8;
    surface_ref_ = read_ptr();
    element_ref_ = read_ptr();
    start_node_ = reinterpret_cast<NODE *>(read_ptr());
    end_node_ = reinterpret_cast<NODE *>(read_ptr());
    start_side_ = read_int();
    end_side_ = read_int();
    coincident_side_ = read_int();
    // A -1 means that the curve element starts on a side and not at a node, so the flag goes and
    // start_side_ counts. A surface of -1 is left in place here; the fix-up deals with it.
    if (pointer_index(start_node_) == -1) {
        start_node_ = nullptr;
        flags_ &= ~1;
    }
    if (pointer_index(end_node_) == -1) {
        end_node_ = nullptr;
        flags_ &= ~2;
    }
}

// An entity record tells the forms by the classes of what it names.
void ATTRIB_CURSURF::fix_common(ENTITY **array) {
    // The flags set on reading were provisional. Here they follow what the indices turned out to
    // name: an index of an ATTRIB_SURFBACK sets bit 8, one of an ELEM2D clears it, and a surface
    // that resolves to null clears bit 4.
    ATTRIB_MESH::fix_common(array);
    ENTITY *s = fixed_reference(array, static_cast<ENTITY *>(surface_ref_), is_mesh_surface_entity);
    surface_ref_ = s;
    flags_ = s ? (flags_ | 4) : (flags_ & ~4);
    ENTITY *e = fixed_owner(array, element_ref_, is_ELEM2D, is_ATTRIB_SURFBACK);
    element_ref_ = e;
    flags_ = is_ATTRIB_SURFBACK(e) ? (flags_ | 8) : (flags_ & ~8);
    if (start_node())
        start_node_ = fixed_reference(array, start_node_, is_NODE);
    if (end_node())
        end_node_ = fixed_reference(array, end_node_, is_NODE);
}

// Works with two numberings: the curve's own one for the chain and owner, the surface's for the
// element reference and nodes. The surface must therefore be resolved first, through the entity
// array.
void ATTRIB_CURSURF::fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) {
    fix_chain(numbering);
    fix_owner(numbering, is_ELEM1D);
    // Without an entity array or a surface the numbers name nothing. They are all cleared, not
    // just the surface, because a number left in a pointer field would later be followed. The side
    // values stay.
    if (entities == nullptr || !surf_valid() || pointer_index(surface_ref_) == -1) {
        flags_ = 0;
        element_ref_ = nullptr;
        surface_ref_ = nullptr;
        start_node_ = nullptr;
        end_node_ = nullptr;
        return;
    }
    ENTITY *s = fixed_reference(entities, static_cast<ENTITY *>(surface_ref_), is_mesh_surface_entity);
    surface_ref_ = s;
    msh_sur *def = surface_def(s);
    if (def == nullptr) {
        flags_ = 0;
        element_ref_ = nullptr;
        surface_ref_ = nullptr;
        start_node_ = nullptr;
        end_node_ = nullptr;
        return;
    }
    // The surface is entered in used before its numbering is touched, so it is already listed
    // there if a lookup below raises an error.
    note_used(used, s);
    scan_list &other = def->get_scan_list();
    // The flag selects the kind of number, since attributes and elements are numbered apart. A
    // record that was read has bit 8 set; the direct element form reaches this point through
    // copy(), which carries the flags over.
    element_ref_ = attrib_valid() ? fixed_in(other, element_ref_, mesh_ref_attrib, is_ATTRIB_SURFBACK)
                                  : fixed_in(other, element_ref_, mesh_ref_element, is_ELEM2D);
    if (start_node())
        start_node_ = static_cast<NODE *>(fixed_in(other, start_node_, mesh_ref_node, is_NODE));
    if (end_node())
        end_node_ = static_cast<NODE *>(fixed_in(other, end_node_, mesh_ref_node, is_NODE));
}

// Makes an attribute whose references are numbers until its fix_pointers. With the surface at
// entity index 3 and surface element 12 named directly, the copy holds 3 and 12 with bit 8 clear,
// so the fix-up looks 12 up among the elements. The flags must be copied unchanged for that
// reason.
ATTRIB_MESH *ATTRIB_CURSURF::copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const {
    ATTRIB_CURSURF *c = new ATTRIB_CURSURF;
    copy_numbers(c, numbering);
    c->flags_ = flags_;
    c->coincident_side_ = coincident_side_;
    c->start_side_ = start_side_;
    c->end_side_ = end_side_;
    ENTITY *s = surf();
    msh_sur *def = surface_def(s);
    int const index = entity_index(s, entities);
    if (index >= 0 && def != nullptr) {
        c->surface_ref_ = index_pointer(index);
        note_used(used, s);
        scan_list &other = def->get_scan_list();
        c->element_ref_ = attrib_valid() ? held<ENTITY>(other.lookup_attrib(surf_attrib()))
                                         : held<ENTITY>(other.lookup_element(element()));
        if (start_node())
            c->start_node_ = held<NODE>(other.lookup_node(start_node_));
        if (end_node())
            c->end_node_ = held<NODE>(other.lookup_node(end_node_));
    } else {
        // No surface: the copy's fix-up drops the surface relation.
        c->surface_ref_ = index_pointer(-1);
    }
    return c;
}

// What is added here joins the set being copied, so that copy_common finds an index for it in the
// list.
void ATTRIB_CURSURF::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_MESH::copy_scan(list);
    list.add(surf());
    list.add(element_ref_);
    list.add(start());
    list.add(end());
}

void ATTRIB_CURSURF::copy_common(ENTITY_LIST &list, ATTRIB_CURSURF const *from) {
    ATTRIB_MESH::copy_common(list, from);
    // A null reference becomes -1. The indices stand in the pointer fields until fix_common, which
    // also settles the surface and element forms again by class.
    auto index = [&](ENTITY const *e) { return index_pointer(e ? list.lookup(e) : -1); };
    flags_ = from->flags_;
    surface_ref_ = index(from->surf());
    element_ref_ = index(from->element_ref_);
    start_node_ = reinterpret_cast<NODE *>(index(from->start()));
    end_node_ = reinterpret_cast<NODE *>(index(from->end()));
    start_side_ = from->start_side_;
    end_side_ = from->end_side_;
    coincident_side_ = from->coincident_side_;
}

void ATTRIB_CURSURF::debug_ent(FILE *fp) const {
    ATTRIB_MESH::debug_ent(fp);
    debug_old_pointer("Surface", surf(), fp);
    if (fp)
        obri_fprintf(fp, "%s%-20s %lld\n", debug_leader(), "msh_sur", (long long)(intptr_t)sur());
    debug_old_pointer("Attrib", surf_attrib(), fp);
    debug_old_pointer("Element", element(), fp);
    debug_old_pointer("Node", start(), fp);
    debug_old_pointer("Node", end(), fp);
    debug_int("Start", start_side(), fp);
    debug_int("End", end_side(), fp);
    debug_int("Coincident side", coincident_side_, fp);
}

namespace {
// The back-pointer on a surface element whose user is a, or null.
ATTRIB_SURFBACK *back_pointer_on(ENTITY *element, ATTRIB_CURSURF const *a) {
    // A surface element may carry several back-pointers, one for each curve element that uses it,
    // so the user decides which is meant. A null element answers null.
    for (ATTRIB *b = element ? find_attrib(element, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE) : nullptr; b;
         b = find_next_attrib(b, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE))
        if (static_cast<ATTRIB_SURFBACK *>(b)->user() == a)
            return static_cast<ATTRIB_SURFBACK *>(b);
    return nullptr;
}
}  // namespace

namespace {
// A curve attribute and the back-pointer on its surface element name each other: a restored
// back-pointer whose curve attribute finds another (or none), or a curve attribute whose
// back-pointer names another, would be left naming a lost attribute when its partner goes.
static_assert(std::is_base_of_v<ATTRIB_MESH, ATTRIB_SURFBACK> && std::is_base_of_v<ATTRIB_MESH, ATTRIB_CURSURF>);
void check_restored_partners(ENTITY **ents, int count) {
    for (int i = 0; i < count; ++i) {
        ENTITY *e = ents[i];
        // Both kinds are mesh attributes: any other record is passed by after one question.
        if (!is_ATTRIB_MESH(e))
            continue;
        if (is_ATTRIB_SURFBACK(e)) {
            auto *back = static_cast<ATTRIB_SURFBACK *>(e);
            // The choice below mirrors the one in ATTRIB_CURSURF::lose() and has to change with
            // it. A user in attribute form without a back-pointer has no element() either, so
            // named ends up null and the record is refused. A back-pointer without a user passes.
            ATTRIB_CURSURF *user = back->user();
            // The curve attribute's partner, as its loss finds it.
            ATTRIB_SURFBACK *named = user && user->surf_attrib() ? user->surf_attrib()
                                     : user                      ? back_pointer_on(user->element(), user)
                                                                 : nullptr;
            if (user && named != back)
                sys_error(BAD_ENTITY_ID);
        } else if (is_ATTRIB_CURSURF(e)) {
            auto *curve = static_cast<ATTRIB_CURSURF *>(e);
            // The direct form is not refused from this side: a curve attribute may name its
            // surface element without having a back-pointer there.
            if (ATTRIB_SURFBACK *back = curve->surf_attrib(); back && back->user() != curve)
                sys_error(BAD_ENTITY_ID);
        }
    }
}

struct partners_check_at_load {
    // Registers the check during load. It follows user() and surf_attrib(), so it has to run on
    // records whose pointers are already fixed.
    partners_check_at_load() { add_restored_records_check(check_restored_partners); }
} partners_check_made;
}  // namespace

// A curve attribute that still names its surface element directly may already have a
// back-pointer there naming it: that one is its partner too, never left pointing at a lost
// attribute.
void ATTRIB_CURSURF::lose() {
    // Both directions are cut before the partner is lost: this one forgets the back-pointer, the
    // back-pointer forgets its user. With either link standing, back->lose() would come back and
    // lose this attribute a second time.
    ATTRIB_SURFBACK *back = attrib_valid() ? surf_attrib() : back_pointer_on(element(), this);
    if (back != nullptr) {
        if (attrib_valid())
            set_surf_attrib(nullptr);
        back->unhook();
        back->set_user(nullptr);
        back->lose();
    }
    ATTRIB_MESH::lose();
}

void ATTRIB_CURSURF::merge_owner(ENTITY *other, int deleting) {
    // The attribute stays with its owner unless deleting is set; then it goes over to other with
    // its surface relation unchanged.
    if (deleting)
        move(other);
}

namespace {
// Where a curve element begins or ends: its node, else its curve's end.
position element_end(ELEM1D const *e, bool at_end) {
    // An element with neither a node there nor a curve answers the origin.
    NODE *n = at_end ? static_cast<NODE *>(e->end()) : static_cast<NODE *>(e->start());
    if (n != nullptr)
        return n->coords();
    if (curve const *c = e->equation_ptr()) {
        interval const r = c->param_range();
        return c->eval_position(at_end ? r.end_pt() : r.start_pt());
    }
    return position(0, 0, 0);
}
}  // namespace

// Gives the new piece of a split curve element a curve attribute of its own on the same surface
// element and shares the two ends out between them. Nothing happens unless both the piece and the
// owner are curve elements.
void ATTRIB_CURSURF::split_owner(ENTITY *piece) {
    if (!is_ELEM1D(piece) || !is_ELEM1D(entity()))
        return;
    ATTRIB_CURSURF *n = new ATTRIB_CURSURF(piece);
    if (!attrib_valid())
        n->set_element(element());
    if (surf_valid())
        n->set_surf(surf());
    else
        n->set_sur(sur());
    n->set_coincident_side(coincident_side_);

    // The geometry tells which part the piece is. If the owner now runs over [0, 0.4] and the
    // piece over [0.4, 1], the owner's end meets the piece's start, the gap is 0 and the piece
    // follows. With the ranges the other way round it comes before. Comparing squares avoids a
    // root.
    vector const gap = element_end(static_cast<ELEM1D *>(entity()), true) -
                       element_end(static_cast<ELEM1D *>(piece), false);
    if (gap % gap < resabs * resabs) {
        // The piece follows: it takes the end, the split lies on the coincident side.
        if (end_node())
            n->set_end(end());
        else
            n->set_end_side(end_side());
        // This comes after the piece has taken the old end, because set_end_side clears the end
        // node.
        set_end_side(coincident_side_);
        n->set_start_side(coincident_side_);
    } else {
        if (start_node())
            n->set_start(start());
        else
            n->set_start_side(start_side());
        set_start_side(coincident_side_);
        n->set_end_side(coincident_side_);
    }

    // The new attribute needs its own back-pointer, since each back-pointer names a single user.
    // The existing one is found in either form and supplies the surface element and the curve.
    ATTRIB_SURFBACK *back = nullptr;
    ENTITY *face_element = nullptr;
    if (!attrib_valid()) {
        face_element = element();
        back = back_pointer_on(face_element, this);
    } else {
        back = surf_attrib();
        face_element = back ? back->entity() : nullptr;
    }
    if (back != nullptr && face_element != nullptr) {
        ATTRIB_SURFBACK *nb = new ATTRIB_SURFBACK(face_element);
        nb->set_user(n);
        nb->set_curve(back->curve());
        // This also turns the new attribute to the attribute form. When no back-pointer was found,
        // it keeps the direct element set above, if there was one.
        n->set_surf_attrib(nb);
    }
}

// ---- ATTRIB_SURFBACK

ATTRIB_SURFBACK::ATTRIB_SURFBACK(ENTITY *owner) : ATTRIB_MESH(owner), user_(nullptr), curve_(nullptr), flags_(0) {}

ATTRIB_SURFBACK::~ATTRIB_SURFBACK() { check_destroy(); }

// Sets one direction only; the curve attribute's side is set with set_surf_attrib, and the two
// have to agree for lose() and the check on restored records.
void ATTRIB_SURFBACK::set_user(ATTRIB_CURSURF *u) {
    backup();
    user_ = u;
}

void ATTRIB_SURFBACK::set_curve(ENTITY *c) {
    backup();
    curve_ = c;
}

// Bits of flags_: 1 used twice, 2 sense, 4 mark. None of them is written to a record, so a
// restored back-pointer starts with all of them clear, while copies take them over.
void ATTRIB_SURFBACK::set_used_twice(int on) { flags_ = on ? (flags_ | 1) : (flags_ & ~1); }

void ATTRIB_SURFBACK::set_sense(int on) { flags_ = on ? (flags_ | 2) : (flags_ & ~2); }

void ATTRIB_SURFBACK::mark() {
    backup();
    flags_ |= 4;
}

void ATTRIB_SURFBACK::unmark() {
    backup();
    flags_ &= ~4;
}

void ATTRIB_SURFBACK::write_fields(mesh_ref_writer const &w, ENTITY_LIST &used) const {
    write_id_level("bk", ATTRIB_SURFBACK_LEVEL);
    ATTRIB_MESH::write_fields(w);
    if (!w.by_number()) {
        write_ptr(user_, *w.list());
        write_ptr(curve_, *w.list());
        return;
    }
    // Without its curve the user has no numbering to be named in: both are written as none.
    com_cur *def = curve_def(curve_);
    // An empty pair is written here in full, whereas with a curve only the user is written and
    // save() adds the curve entity.
    if (def == nullptr) {
        write_pointer(index_pointer(-1));
        write_pointer(index_pointer(-1));
        return;
    }
    note_used(used, curve_);
    mesh_ref_writer(def->get_scan_list()).write(user_, mesh_ref_attrib);
}

void ATTRIB_SURFBACK::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list), list); }

void ATTRIB_SURFBACK::save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const {
    write_fields(mesh_ref_writer(numbering), used);
    // This repeats the test made in write_fields, so that a record holds exactly two fields after
    // the common part, user then curve, whichever way it goes.
    if (curve_def(curve_) != nullptr)
        write_entity(curve_, entities);
}

void ATTRIB_SURFBACK::restore_common() {
    ATTRIB_MESH::restore_common();
    user_ = reinterpret_cast<ATTRIB_CURSURF *>(read_ptr());
    curve_ = read_ptr();
    flags_ = 0;
}

void ATTRIB_SURFBACK::fix_common(ENTITY **array) {
    ATTRIB_MESH::fix_common(array);
    user_ = fixed_reference(array, user_, is_ATTRIB_CURSURF);
    curve_ = fixed_reference(array, curve_, is_mesh_curve_entity);
}

void ATTRIB_SURFBACK::fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) {
    fix_chain(numbering);
    fix_owner(numbering, is_ELEM2D);
    // Both fields are cleared since the held numbers would otherwise pass for pointers.
    if (entities == nullptr) {
        // Outside an entity-list restore the numbers name nothing: none is kept.
        user_ = nullptr;
        curve_ = nullptr;
        return;
    }
    // The curve is resolved before the user, because the user's number counts in that curve's
    // numbering. If the curve has no definition the user is dropped and the curve kept.
    ENTITY *c = fixed_reference(entities, curve_, is_mesh_curve_entity);
    curve_ = c;
    com_cur *def = curve_def(c);
    if (def == nullptr) {
        user_ = nullptr;
        return;
    }
    note_used(used, c);
    user_ = static_cast<ATTRIB_CURSURF *>(fixed_in(def->get_scan_list(), user_, mesh_ref_attrib, is_ATTRIB_CURSURF));
}

ATTRIB_MESH *ATTRIB_SURFBACK::copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const {
    ATTRIB_SURFBACK *c = new ATTRIB_SURFBACK;
    copy_numbers(c, numbering);
    c->flags_ = flags_;
    com_cur *def = curve_def(curve_);
    int const index = entity_index(curve_, entities);
    // The user's number is of use only together with the curve's index, so the copy gets both or,
    // when the curve is not in the list or has no definition, -1 for both.
    if (index >= 0 && def != nullptr) {
        c->curve_ = index_pointer(index);
        note_used(used, curve_);
        c->user_ = held<ATTRIB_CURSURF>(def->get_scan_list().lookup_attrib(user_));
    } else {
        c->curve_ = index_pointer(-1);
        c->user_ = held<ATTRIB_CURSURF>(-1);
    }
    return c;
}

void ATTRIB_SURFBACK::copy_scan(ENTITY_LIST &list) const {
    ATTRIB_MESH::copy_scan(list);
    list.add(user_);
    list.add(curve_);
}

void ATTRIB_SURFBACK::copy_common(ENTITY_LIST &list, ATTRIB_SURFBACK const *from) {
    ATTRIB_MESH::copy_common(list, from);
    user_ = held<ATTRIB_CURSURF>(from->user_ ? list.lookup(from->user_) : -1);
    curve_ = index_pointer(from->curve_ ? list.lookup(from->curve_) : -1);
    flags_ = from->flags_;
}

void ATTRIB_SURFBACK::debug_ent(FILE *fp) const {
    ATTRIB_MESH::debug_ent(fp);
    debug_old_pointer("Curve element attribute", user_, fp);
    debug_old_pointer("Curve", curve_, fp);
}

// The counterpart of ATTRIB_CURSURF::lose(). The user is remembered in u before set_user(nullptr)
// forgets it, and set_surf_attrib(nullptr) leaves u in attribute form with no partner, so
// u->lose() neither returns here nor searches the surface element.
void ATTRIB_SURFBACK::lose() {
    if (ATTRIB_CURSURF *u = user_) {
        set_user(nullptr);
        u->unhook();
        u->set_surf_attrib(nullptr);
        u->lose();
    }
    ATTRIB_MESH::lose();
}

// ---- ATTRIB_NODE

ATTRIB_NODE::ATTRIB_NODE(ENTITY *owner) : ATTRIB_MESH(owner), coords_(0, 0, 0), side_(-1) {}

ATTRIB_NODE::~ATTRIB_NODE() { check_destroy(); }

void ATTRIB_NODE::lose() { ATTRIB_MESH::lose(); }

// The side and position refer to no other mesh, so one form serves both records and only the chain
// and owner need fixing afterwards.
void ATTRIB_NODE::write_fields(mesh_ref_writer const &w) const {
    write_id_level("node", ATTRIB_NODE_LEVEL);
    ATTRIB_MESH::write_fields(w);
    write_int(side_);
    write_position(coords_);
}

void ATTRIB_NODE::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

void ATTRIB_NODE::save(ENTITY_LIST const &, scan_list &numbering, ENTITY_LIST &) const {
    write_fields(mesh_ref_writer(numbering));
}

void ATTRIB_NODE::restore_common() {
    ATTRIB_MESH::restore_common();
    side_ = read_int();
    coords_ = read_position();
}

void ATTRIB_NODE::fix_common(ENTITY **array) { ATTRIB_MESH::fix_common(array); }

void ATTRIB_NODE::fix_pointers(ENTITY **, scan_list &numbering, ENTITY_LIST &) {
    fix_chain(numbering);
    // The owner may be a curve element or a surface element, but not a node.
    fix_owner(numbering, is_ELEM);
}

ATTRIB_MESH *ATTRIB_NODE::copy(ENTITY_LIST const &, scan_list &numbering, ENTITY_LIST &) const {
    ATTRIB_NODE *c = new ATTRIB_NODE;
    copy_numbers(c, numbering);
    c->side_ = side_;
    c->coords_ = coords_;
    return c;
}

void ATTRIB_NODE::copy_scan(ENTITY_LIST &list) const { ATTRIB_MESH::copy_scan(list); }

void ATTRIB_NODE::copy_common(ENTITY_LIST &list, ATTRIB_NODE const *from) {
    ATTRIB_MESH::copy_common(list, from);
    side_ = from->side_;
    coords_ = from->coords_;
}

void ATTRIB_NODE::debug_ent(FILE *fp) const {
    ATTRIB_MESH::debug_ent(fp);
    debug_int("Side", side_, fp);
    debug_field("Coordinates", coords_, fp);
}

// ---- ATTRIB_LINK

ATTRIB_LINK::ATTRIB_LINK(ENTITY *owner, ENTITY *copy, ENTITY *src, msh_sur const *src_surface)
    : ATTRIB_MESH(owner), source(src), temp_owner_(copy), source_surface(src_surface) {}

ATTRIB_LINK::~ATTRIB_LINK() { check_destroy(); }

void ATTRIB_LINK::lose() { ATTRIB_MESH::lose(); }

void ATTRIB_LINK::write_fields(mesh_ref_writer const &w) const {
    write_id_level("link", ATTRIB_LINK_LEVEL);
    ATTRIB_MESH::write_fields(w);
}

void ATTRIB_LINK::save_common(ENTITY_LIST &list) const { write_fields(mesh_ref_writer(list)); }

// Written like every mesh attribute, so that the count the owner saves matches its records;
// the copy and source relations are not saved.
void ATTRIB_LINK::save(ENTITY_LIST const &, scan_list &numbering, ENTITY_LIST &) const {
    write_fields(mesh_ref_writer(numbering));
}

void ATTRIB_LINK::restore_common() {
    ATTRIB_MESH::restore_common();
    // The record does not hold these relations, so a restored link starts without them.
    source = nullptr;
    temp_owner_ = nullptr;
    source_surface = nullptr;
}

void ATTRIB_LINK::fix_common(ENTITY **array) { ATTRIB_MESH::fix_common(array); }

void ATTRIB_LINK::fix_pointers(ENTITY **, scan_list &numbering, ENTITY_LIST &) {
    fix_chain(numbering);
    fix_owner(numbering, is_ENTITY);
}

void ATTRIB_LINK::copy_scan(ENTITY_LIST &list) const { ATTRIB_MESH::copy_scan(list); }

void ATTRIB_LINK::copy_common(ENTITY_LIST &list, ATTRIB_LINK const *from) {
    ATTRIB_MESH::copy_common(list, from);
    // The source's relations name objects of its own copy operation, so they are not taken over.
    source = nullptr;
    temp_owner_ = nullptr;
    source_surface = nullptr;
}

void ATTRIB_LINK::debug_ent(FILE *fp) const { ATTRIB_MESH::debug_ent(fp); }

// ---- n-way split and merge

void split_attrib_n_wise(ENTITY *entity, ENTITY_LIST const &pieces) {
    if (mesh_attrib_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr) {
        obri_fprintf(debug_file_ptr, "Split attributes from ");
        if (entity)
            obri_fprintf(debug_file_ptr, "%s ", entity->type_name());
        debug_pointer(entity, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " to ");
        for (int i = 0; i < pieces.count(); ++i) {
            ENTITY *p = pieces[i];
            // Entries removed from a list leave a LIST_ENTRY_DELETED marker in their place, which
            // must not be followed.
            if (p == nullptr || p == LIST_ENTRY_DELETED)
                continue;
            obri_fprintf(debug_file_ptr, "%s ", p->type_name());
            debug_pointer(p, debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, "\n");
    }
    // Pieces whose first entry is null count as no pieces.
    if (entity == nullptr || pieces.count() == 0 || pieces[0] == nullptr)
        return;
    for (ATTRIB *a = entity->attrib(); a;) {
        // The next attribute is read before the call, which may move or lose the current one.
        // Attributes of other kinds are passed by.
        ATTRIB *next = a->next();
        if (is_ATTRIB_MESH(a))
            static_cast<ATTRIB_MESH *>(a)->split_owner_n_wise(pieces);
        a = next;
    }
}

void merge_attrib_n_wise(ENTITY *entity, ENTITY_LIST const &others) {
    if (mesh_attrib_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr) {
        obri_fprintf(debug_file_ptr, "merge attributes from ");
        for (int i = 0; i < others.count(); ++i) {
            ENTITY *p = others[i];
            if (p == nullptr || p == LIST_ENTRY_DELETED)
                continue;
            obri_fprintf(debug_file_ptr, "%s ", p->type_name());
            debug_pointer(p, debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, " into ");
        if (entity)
            obri_fprintf(debug_file_ptr, "%s ", entity->type_name());
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (entity == nullptr || others.count() == 0 || others[0] == nullptr)
        return;
    // Offers the merge to each mesh attribute of one owner, with the successor read beforehand for
    // the same reason as in the split.
    auto offer = [&](ENTITY *owner) {
        for (ATTRIB *a = owner->attrib(); a;) {
            ATTRIB *next = a->next();
            if (is_ATTRIB_MESH(a))
                static_cast<ATTRIB_MESH *>(a)->merge_owner_n_wise(entity, others);
            a = next;
        }
    };
    // The surviving entity's own attributes come first. An attribute that then moves to it from
    // one of the others is not met again by this walk.
    offer(entity);
    for (int i = 0; i < others.count(); ++i) {
        ENTITY *p = others[i];
        if (p != nullptr && p != LIST_ENTRY_DELETED)
            offer(p);
    }
}
