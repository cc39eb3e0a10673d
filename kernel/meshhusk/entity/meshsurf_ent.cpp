/*
 * Holds a mesh surface as an entity: it lends out the definition, edits the element and node
 * chains together with the tree, and carries the mesh through saving, restoring, copying and loss.
 * Methods that change the mesh or lend it for change call backup() before the first write.
 * Construction from a meshsurf and set_def end by aiming the curve attributes here, because
 * make_box later recognises its own attributes by comparing their surface with this entity.
 * Restoring takes two passes, restore_common and then fix_common.
 */
#include "kernel/meshhusk/entity/meshsurf_ent.h"

#include <memory>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/mesh_tree.h"
#include "kernel/meshhusk/mesh/par_tree.h"

ENTITY_DEF_LISTS(MESHSURF, SURFACE, "meshsurf", "meshsurf", "SURFACE")

module_debug meshsurf_module_header("meshsurf");

namespace {

// The cast is unchecked, so the surface passed in must really be a meshsurf.
SURFACE *make_meshsurf_entity(surface const &s) { return new MESHSURF(static_cast<meshsurf const &>(s)); }

SURFACE_constructor meshsurf_constructor(30, make_meshsurf_entity);

// Whether e is being dropped as its creation in the open board is undone without a loss (a
// failed restore dropping what it made): its bulletin holds neither state any more.
bool creation_undone(ENTITY const *e) {
    BULLETIN const *b = e->rollback();
    return b != nullptr && b->old_entity_ptr() == nullptr && b->new_entity_ptr() == nullptr;
}

// Freed at once by a failed restore that made it unrecorded: no history holds the records it
// read either.
bool lost_unrecorded(ENTITY const *e) { return ENTITY::in_destroy && e->rollback() == nullptr; }

}  // namespace

MESHSURF::MESHSURF() {}

MESHSURF::MESHSURF(meshsurf const &d) : def_(d) {
    if (!def_.undef())
        set_back_pointers();
}

// Unlike construction from a meshsurf, this leaves the curve attributes aimed where they were.
MESHSURF::MESHSURF(MESHSURF const &other) : SURFACE(other), def_(other.def_) {}

MESHSURF &MESHSURF::operator=(MESHSURF const &other) {
    SURFACE::operator=(other);
    def_ = other.def_;
    return *this;
}

MESHSURF::~MESHSURF() {
    check_destroy();
    // The history deletes the mesh's nodes and elements itself. A restore that failed drops
    // this entity while its board is open, or at once when it made it unrecorded: the records it
    // read go with it, as restored records (at once, before its fix-up; without following
    // references, after it).
    msh_sur *m = def_.get_msh_sur();
    // A shallow mesh shares its elements with another one, and an unfixed mesh may still hold
    // record numbers in place of pointers, so neither is touched here.
    if (m != nullptr && !m->lost() && !m->shallow() && !m->unfixed()) {
        if (creation_undone(this) || lost_unrecorded(this))
            m->lose_as_restored();
        else
            m->set_lost(1);
    }
}

void MESHSURF::lose() {
    if (!def_.undef())
        def_.lose();
    SURFACE::lose();
}

surface const &MESHSURF::equation() const { return def_; }

// The back-up comes before the reference is handed out, since the caller's writes through it
// cannot be seen from here.
surface &MESHSURF::equation_for_update() {
    backup();
    return def_;
}

// Works on a copy, so the entity needs no back-up. The copy is transformed first and reversed
// second, and the caller owns the result.
surface *MESHSURF::trans_surface(transf const &t, int negate) const {
    std::unique_ptr<meshsurf> made(new meshsurf(def_));
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made.release();
}

void MESHSURF::operator*=(transf const &t) {
    backup();
    def_.hard_transform(t);
}

void MESHSURF::set_def(meshsurf const &d) {
    backed_up_set(this, def_, d);
    if (!def_.undef())
        set_back_pointers();
}

void MESHSURF::set_back_pointers() {
    msh_sur *m = def_.get_msh_sur();
    // The walk stops only at a null next, so the element chain must be open, not a ring. An
    // element may carry several back-pointers, hence the inner loop; one without a user is passed
    // over.
    for (ELEM *e = m ? m->element() : nullptr; e != nullptr; e = e->next())
        for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
             a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE))
            if (ATTRIB_CURSURF *user = static_cast<ATTRIB_SURFBACK *>(a)->user())
                user->set_surf(this);
}

ELEM2D *MESHSURF::first_element() {
    backup();
    msh_sur *m = def_.get_msh_sur();
    return m ? m->element() : nullptr;
}

P2NODE *MESHSURF::first_node() {
    backup();
    msh_sur *m = def_.get_msh_sur();
    return m ? m->node() : nullptr;
}

par2_tree *MESHSURF::boxes() {
    backup();
    msh_sur *m = def_.get_msh_sur();
    return m ? m->boxes() : nullptr;
}

// Collects the parameter ranges of the surface elements beside the loops' curves and bounds the
// surface over their union. Ranges of 0 to 1 and 3 to 4 in one direction merge to 0 to 4, so the
// box also covers what lies between them.
box MESHSURF::make_box(LOOP *loop) const {
    if (def_.undef())
        return box();
    bool found = false;
    par_box region;
    for (LOOP *l = loop; l != nullptr; l = l->next()) {
        COEDGE *const first = l->start();
        // Coedges may form a ring or end in null; both tests are needed to stop, and the same
        // holds for the curve's elements below.
        for (COEDGE *c = first; c != nullptr;) {
            EDGE *edge = c->edge();
            CURVE *g = edge ? edge->geometry() : nullptr;
            if (is_COMPCURV(g)) {
                // first_element() backs the curve entity up, so asking for a box is not free of
                // side effects although this method is const.
                ELEM1D *const e0 = static_cast<COMPCURV *>(g)->first_element();
                for (ELEM1D *e = e0; e != nullptr;) {
                    ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE);
                    // A curve element can carry attributes for more than one surface; the one
                    // naming this entity leads to the element on this mesh.
                    while (a != nullptr && static_cast<ATTRIB_CURSURF *>(a)->surf() != this)
                        a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE);
                    ATTRIB_SURFBACK *back = a ? static_cast<ATTRIB_CURSURF *>(a)->surf_attrib() : nullptr;
                    if (back != nullptr && back->entity() != nullptr) {
                        par_box const r = static_cast<ELEM2D *>(back->entity())->param_range();
                        // The first range replaces the region outright, so the result never
                        // depends on what a default par_box holds.
                        region = found ? (region | r) : r;
                        found = true;
                    }
                    e = static_cast<ELEM1D *>(e->next());
                    if (e == e0)
                        break;
                }
            }
            c = c->next();
            if (c == first)
                break;
        }
    }
    transf const &none = NULL_REF;
    if (found)
        return def_.bound(region, none);
    par_box const &whole = NULL_REF;
    return def_.bound(whole, none);
}

// ---- editing the mesh

void MESHSURF::add(ENTITY *x) {
    backup();
    msh_sur *m = def_.get_msh_sur();
    if (m == nullptr || x == nullptr)
        return;
    if (x->identity(ELEM2D_LEVEL) == ELEM2D_TYPE) {
        ELEM2D *e = static_cast<ELEM2D *>(x);
        ELEM2D *old = m->element();
        // Only the old head's previous link is written here, so x has to arrive with no previous
        // of its own.
        e->set_next(old);
        if (old != nullptr)
            old->set_previous(e);
        m->set_element(e);
        m->boxes()->add(e);
    } else if (x->identity(NODE_LEVEL) == NODE_TYPE && is_P2NODE(x)) {
        P2NODE *n = static_cast<P2NODE *>(x);
        P2NODE *old = m->node();
        n->set_next(old);
        if (old != nullptr)
            old->set_previous(n);
        m->set_node(n);
    }
}

void MESHSURF::unhook(ENTITY *x) {
    msh_sur *m = def_.get_msh_sur();
    if (m == nullptr || x == nullptr)
        return;
    if (x->identity(ELEM2D_LEVEL) == ELEM2D_TYPE) {
        backup();
        ELEM2D *e = static_cast<ELEM2D *>(x);
        // Both neighbours are read before any relinking. Taking B out of A, B, C joins A and C,
        // while B keeps its own links to them.
        ELEM *prev = e->previous(), *next = e->next();
        if (prev != nullptr)
            prev->set_next(next);
        if (next != nullptr)
            next->set_previous(prev);
        if (m->element() == e)
            m->set_element(static_cast<ELEM2D *>(next));
        // Asks for a tree that already exists before calling boxes(), so unhooking does not depend
        // on one being there.
        if (m->existing_boxes() != nullptr)
            m->boxes()->remove(e);
    } else if (is_P2NODE(x)) {
        P2NODE *n = static_cast<P2NODE *>(x);
        P2NODE *prev = n->previous(), *next = n->next();
        if (prev != nullptr)
            prev->set_next(next);
        if (next != nullptr)
            next->set_previous(prev);
        // For a node the mesh's own record changes only when the head moves, so the entity is
        // backed up only then.
        if (m->node() == n) {
            backup();
            m->set_node(next);
        }
    }
}

void MESHSURF::split_element(ELEM2D *e, ENTITY_LIST const &pieces) {
    backup();
    msh_sur *m = def_.get_msh_sur();
    if (m == nullptr || e == nullptr)
        return;
    tree_list *entry = m->boxes()->find_list(e);
    if (entry != nullptr) {
        // Stepping through the list moves its cursor, hence the cast; the caller's own iteration
        // over pieces is reset.
        ENTITY_LIST &list = const_cast<ENTITY_LIST &>(pieces);
        list.init();
        // Each piece goes directly behind e at e's level, so p1, p2, p3 end up as e, p3, p2, p1.
        // The element chain is not altered and e keeps its entry.
        for (ENTITY *p = list.next(); p; p = list.next())
            if (is_ELEM2D(p))
                entry->next = new tree_list(entry->next, static_cast<ELEM *>(p), entry->level);
    }
    // Runs even when e had no entry in the tree.
    split_attrib_n_wise(e, pieces);
}

// ---- entity duties

void MESHSURF::save_common(ENTITY_LIST &list) const {
    // The order written here, base data and then the definition, is the order restore_common
    // reads.
    write_id_level("meshsurf", MESHSURF_LEVEL);
    SURFACE::save_common(list);
    def_.save_data(list);
}

void MESHSURF::restore_common() {
    SURFACE::restore_common();
    // The entity fixes the mesh with the array of the whole restore.
    struct fix_later {
        int was = meshsurf_fix_on_restore;
        fix_later() { meshsurf_fix_on_restore = 0; }
        // Puts the earlier setting back when the scope ends, so surfaces restored afterwards are
        // not affected.
        ~fix_later() { meshsurf_fix_on_restore = was; }
    } later;
    def_.restore_data();
}

void MESHSURF::fix_common(ENTITY **array) {
    SURFACE::fix_common(array);
    def_.fix_pointers(array);
}

void MESHSURF::copy_scan(ENTITY_LIST &list) const { SURFACE::copy_scan(list); }

void MESHSURF::copy_common(ENTITY_LIST &list, MESHSURF const *from) {
    SURFACE::copy_common(list, from);
    // Going through equation_for_update backs the source up too, so copying is not purely a read
    // of it.
    meshsurf const &source = static_cast<meshsurf const &>(const_cast<MESHSURF *>(from)->equation_for_update());
    msh_sur *src = source.get_msh_sur();
    msh_sur *deep = src ? src->copy(list) : nullptr;
    // The copy keeps the source's reversal and subset range.
    def_ = source;
    // Must follow the assignment, which would otherwise overwrite the deep copy with the source's
    // own mesh.
    def_.set_msh_sur(deep);
}

void MESHSURF::fixup_copy(ENTITY *copy) const {
    SURFACE::fixup_copy(copy);
    msh_sur *src = def_.get_msh_sur();
    // Uses copy_pointers, not the deep copy of copy_common; a definition without a mesh gives the
    // copy none.
    static_cast<MESHSURF *>(copy)->def_.set_msh_sur(src ? src->copy_pointers() : nullptr);
}

void MESHSURF::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Surface type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
