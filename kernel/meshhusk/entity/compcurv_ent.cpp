/*
 * Holds a compcurv as a model entity, carrying its chain of elements through history, save,
 * restore and copy, and ties that chain to the mesh surfaces around an edge. Curve elements carry
 * attributes that lead to surface elements, and back-pointer attributes there name this entity;
 * set_def and merge reset those names. Edits to the definition record a backup before touching it.
 * add_surf_attributes has to run before imprint_on_bodies, which passes over attributes that have
 * no surface or back-pointer yet. get_neighborhood follows the same attributes to find the element
 * beside the curve.
 */
#include "kernel/meshhusk/entity/compcurv_ent.h"

#include <memory>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"

ENTITY_DEF_LISTS(COMPCURV, CURVE, "compcurv", "compcurv", "CURVE")

namespace {

// The cast is unchecked and relies on this maker being registered for type 40, the number
// compcurv::type() gives.
CURVE *make_compcurv_entity(curve const &c) { return new COMPCURV(static_cast<compcurv const &>(c)); }

CURVE_constructor compcurv_constructor(40, make_compcurv_entity);

// Whether e is being dropped as its creation in the open board is undone without a loss (a
// failed restore dropping what it made): its bulletin holds neither state any more.
bool creation_undone(ENTITY const *e) {
    BULLETIN const *b = e->rollback();
    return b != nullptr && b->old_entity_ptr() == nullptr && b->new_entity_ptr() == nullptr;
}

// Freed at once by a failed restore that made it unrecorded: no history holds the records it
// read either.
bool lost_unrecorded(ENTITY const *e) { return ENTITY::in_destroy && e->rollback() == nullptr; }

ELEM1D *next_of(ELEM1D const *e) { return static_cast<ELEM1D *>(e->next()); }
ELEM1D *previous_of(ELEM1D const *e) { return static_cast<ELEM1D *>(e->previous()); }

// Calls f on each element of the chain from first, once, in chain order.
template <class F>
void each_element(ELEM1D *first, F f) {
    // An open chain ends at null and a closed one on coming back to first. The next link is read
    // before f runs, so f may change or lose e.
    for (ELEM1D *e = first; e != nullptr;) {
        ELEM1D *const next = next_of(e);
        f(e);
        e = next;
        if (e == first)
            break;
    }
}

ATTRIB_CURSURF *first_cursurf(ENTITY const *e) {
    return static_cast<ATTRIB_CURSURF *>(find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE));
}
ATTRIB_CURSURF *next_cursurf(ATTRIB_CURSURF const *a) {
    return static_cast<ATTRIB_CURSURF *>(find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE));
}

// The surface element a curve attribute stands on: its back-pointer's owner, else its element.
ELEM2D *element_of(ATTRIB_CURSURF const *a) {
    if (ATTRIB_SURFBACK *b = a->surf_attrib())
        return static_cast<ELEM2D *>(b->entity());
    return a->element();
}

// The element curve's parameter for composite t, and its point and direction there; an
// element without a curve is the straight between its nodes.
double local_param(ELEM1D const *e, double t) {
    // t runs along the whole chain, so the start node's t is taken off and the element curve's own
    // start added: node t 4, curve start 2 and t = 5.5 give 3.5. Without a curve the result is the
    // distance from the start node.
    double const t0 = e->start() ? e->start()->t() : 0.0;
    curve const *c = e->equation_ptr();
    double const low = c ? c->param_range().start_pt() : 0.0;
    return low + (t - t0);
}

position element_point(ELEM1D const *e, double u) {
    if (curve const *c = e->equation_ptr())
        return c->eval_position(u, 0, 0);
    // The direction is normalised, so u acts as a length here, matching what local_param gives for
    // an element without a curve.
    position const a = e->start() ? e->start()->coords() : position(0, 0, 0);
    position const b = e->end() ? e->end()->coords() : a;
    return a + u * normalise(b - a);
}

unit_vector element_direction(ELEM1D const *e, double u) {
    if (curve const *c = e->equation_ptr())
        return c->eval_direction(u, 0, 0);
    position const a = e->start() ? e->start()->coords() : position(0, 0, 0);
    position const b = e->end() ? e->end()->coords() : a;
    return normalise(b - a);
}

bool near_node(position const &p, NODE const *n) {
    return n != nullptr && (p - n->coords()).len_sq() < resabs * resabs;
}

}  // namespace

// The mesh surfaces of the faces around an edge, each once.
static void mesh_surfaces_around(EDGE const *edge, ENTITY_LIST &found) {
    COEDGE *const first = edge ? edge->coedge() : nullptr;
    // Partners form a ring around the edge, while a coedge with no partner has null there, so the
    // walk stops at either.
    for (COEDGE *c = first; c != nullptr;) {
        LOOP *loop = c->loop();
        FACE *face = loop ? loop->face() : nullptr;
        SURFACE *s = face ? face->geometry() : nullptr;
        if (s != nullptr && s->identity(MESHSURF_LEVEL) == MESHSURF_TYPE)
            found.add(s);
        c = c->partner();
        if (c == first)
            break;
    }
}

COMPCURV::COMPCURV() {}

COMPCURV::COMPCURV(compcurv const &c) : def_(c) {
    if (!def_.undef())
        set_back_pointers();
}

// The copy shares the definition, and the back-pointers go on naming the entity they named before.
COMPCURV::COMPCURV(COMPCURV const &other) : CURVE(other), def_(other.def_) {}

COMPCURV &COMPCURV::operator=(COMPCURV const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

COMPCURV::~COMPCURV() {
    check_destroy();
    // The history deletes the chain's nodes and elements itself. A restore that failed drops
    // this entity while its board is open, or at once when it made it unrecorded: the records it
    // read go with it, as restored records (at once, before its fix-up; without following
    // references, after it).
    com_cur *c = def_.get_com_cur();
    if (c != nullptr && !c->lost() && !c->shallow() && !c->unfixed()) {
        if (creation_undone(this) || lost_unrecorded(this))
            c->lose_as_restored();
        else
            c->set_lost(1);
    }
}

// The definition is lost first, while the entity holding it has yet to go through CURVE::lose().
void COMPCURV::lose() {
    if (!def_.undef())
        def_.lose();
    CURVE::lose();
}

curve const &COMPCURV::equation() const { return def_; }

curve &COMPCURV::equation_for_update() {
    // The caller may write through the returned reference, so the old state has to be recorded
    // before it is handed out.
    backup();
    return def_;
}

curve *COMPCURV::trans_curve(transf const &t, int negate) const {
    std::unique_ptr<compcurv> made(new compcurv(def_));
    // The copy above still shares the definition, so it is made private before the transform; this
    // entity's chain stays where it is. The caller owns the result.
    made->make_single_ref();
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made.release();
}

void COMPCURV::operator*=(transf const &t) {
    // Unlike trans_curve this moves the definition in place, so other curves that share it move
    // too.
    backup();
    def_.hard_transform(t);
}

void COMPCURV::set_def(compcurv const &c) {
    backed_up_set(this, def_, c);
    // The new chain's back-pointers may name another entity or none, so they are set to this one;
    // an undefined curve has no chain to visit.
    if (!def_.undef())
        set_back_pointers();
}

void COMPCURV::set_back_pointers() {
    com_cur *c = def_.get_com_cur();
    if (c == nullptr)
        return;
    each_element(c->element(), [this](ELEM1D *e) {
        for (ATTRIB_CURSURF *a = first_cursurf(e); a; a = next_cursurf(a))
            if (ATTRIB_SURFBACK *b = a->surf_attrib())
                b->set_curve(this);
    });
}

ELEM1D *COMPCURV::first_element() {
    // Backed up because the caller receives a chain it can change; boxes() does so for the same
    // reason.
    backup();
    com_cur *c = def_.get_com_cur();
    return c ? c->element() : nullptr;
}

par1_tree *COMPCURV::boxes() {
    backup();
    com_cur *c = def_.get_com_cur();
    return c ? c->boxes() : nullptr;
}

box COMPCURV::make_box(APOINT *start, APOINT *end, transf const *t) const {
    if (def_.undef())
        return box();
    // Missing arguments turn into null references, the form that bound tests for.
    position const &p0 = start ? start->coords() : null_ref_object<position>();
    position const &p1 = end ? end->coords() : null_ref_object<position>();
    transf const &tr = t ? *t : null_ref_object<transf>();
    return def_.bound(p0, p1, tr);
}

// ---- entity duties

void COMPCURV::save_common(ENTITY_LIST &list) const {
    write_id_level("compcurv", COMPCURV_LEVEL);
    CURVE::save_common(list);
    def_.save(list);
}

void COMPCURV::restore_common() {
    CURVE::restore_common();
    // The entity fixes the definition with the array of the whole restore.
    struct fix_later {
        // The former value is put back when the scope ends, so a curve read later without an
        // entity is again fixed at once.
        int was = compcurv_fix_on_restore;
        fix_later() { compcurv_fix_on_restore = 0; }
        ~fix_later() { compcurv_fix_on_restore = was; }
    } later;
    def_.restore_data();
}

void COMPCURV::fix_common(ENTITY **array) {
    CURVE::fix_common(array);
    def_.fix_pointers(array);
}

void COMPCURV::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

void COMPCURV::copy_common(ENTITY_LIST &list, COMPCURV const *from) {
    CURVE::copy_common(list, from);
    compcurv const &source = static_cast<compcurv const &>(const_cast<COMPCURV *>(from)->equation_for_update());
    com_cur *src = source.get_com_cur();
    com_cur *deep = src ? src->copy(list) : nullptr;
    // The copy keeps the source's reversal and subset range.
    def_ = source;
    // The assignment above took a use of the source's definition. This swaps it for the deep copy,
    // so the two entities do not share a chain; with no source definition the copy is left
    // undefined.
    def_.set_com_cur(deep);
}

void COMPCURV::fixup_copy(ENTITY *copy) const {
    CURVE::fixup_copy(copy);
    com_cur *src = def_.get_com_cur();
    static_cast<COMPCURV *>(copy)->def_.set_com_cur(src ? src->copy_pointers() : nullptr);
}

void COMPCURV::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Curve type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}

// ---- the surface element beside the curve

neighborhood COMPCURV::get_neighborhood(double s, MESHSURF *m, int b, int c, evaluate_curve_side side,
                                        transf const &t) {
    // Works in three steps: find the curve element at s, collect its attributes that belong to m,
    // and choose between them if there are two. The result keeps its default state when there is
    // no definition, no surface or no curve element.
    neighborhood result;
    com_cur *cc = def_.get_com_cur();
    if (cc == nullptr || m == nullptr)
        return result;
    meshsurf const &ms = static_cast<meshsurf const &>(m->equation());
    // From here on everything is in the definition's terms. On a reversed curve s = 3 from above
    // becomes -3 from below, and b flips along with the direction.
    if (def_.reversed()) {
        s = -s;
        if (side == evaluate_curve_above)
            side = evaluate_curve_below;
        else if (side == evaluate_curve_below)
            side = evaluate_curve_above;
        b = !b;
    }
    if (ms.reversed())
        c = !c;
    ELEM1D *e = cc->get_element(s);
    // A parameter off the curve: nothing beside it.
    if (e == nullptr)
        return result;
    position P = element_point(e, local_param(e, s));
    // At a node shared by two elements the parameter alone does not tell which one is wanted, so
    // the side decides: below steps back from the start node, above steps on from the end node. At
    // an open end there is no neighbour and e stays.
    if (near_node(P, e->start())) {
        if (side == evaluate_curve_below && previous_of(e) != nullptr)
            e = previous_of(e);
    } else if (near_node(P, e->end()) && side == evaluate_curve_above && next_of(e) != nullptr) {
        e = next_of(e);
    }
    msh_sur *mesh = ms.get_msh_sur();
    ATTRIB_CURSURF *list[2] = {nullptr, nullptr};
    int n = 0;
    // Matching by mesh as well finds attributes that add_surf_attributes has not yet tied to a
    // surface entity.
    for (ATTRIB_CURSURF *a = first_cursurf(e); a; a = next_cursurf(a))
        if (a->surf() == m || (mesh != nullptr && a->sur() == mesh)) {
            // Two attributes are enough for the choice below; further ones are counted but not
            // kept.
            if (n < 2)
                list[n] = a;
            ++n;
        }
    ELEM2D *found = nullptr;
    if (n == 1) {
        found = element_of(list[0]);
    } else if (n >= 2) {
        // The curve separates two elements of m. The first one's side derivative is dotted with
        // the curve direction: a negative result picks the second element, zero or more the first.
        // With T = (1, 0, 0) and S = (-1, 0, 0) the second is chosen; b == 1 turns T round and the
        // first is chosen instead.
        unit_vector T = element_direction(e, local_param(e, s));
        if (b == 1)
            T = -T;
        ELEM2D *E0 = element_of(list[0]);
        if (E0 != nullptr) {
            // The element lives in the space before t, so the point is taken back there to find
            // its parameters, and the derivative is brought forward again before it is compared
            // with T.
            bool const mapped = !is_null_ref(t);
            position const Q = mapped ? P * t.inverse() : P;
            vector S = E0->eval_side_deriv(E0->param(Q));
            if (mapped)
                S = S * t;
            if (c == 1)
                S = -S;
            found = S % T < 0 ? element_of(list[1]) : E0;
        } else {
            found = element_of(list[1]);
        }
    } else {
        // With no attribute for m, the first one on the element serves whatever its surface;
        // failing that, the mesh itself is asked for the element at the point's parameters.
        if (ATTRIB_CURSURF *a = first_cursurf(e))
            found = element_of(a);
        if (found == nullptr && mesh != nullptr) {
            meshsurf probe(ms);
            par_pos const uv = probe.param(P);
            found = mesh->eval_element(uv);
        }
    }
    result.surface_element = found;
    return result;
}

// ---- tying the curve to the meshes around an edge

void COMPCURV::add_surf_attributes(EDGE const *edge) {
    com_cur *cc = def_.get_com_cur();
    if (cc == nullptr || edge == nullptr || edge->coedge() == nullptr)
        return;
    ENTITY_LIST surfaces;
    mesh_surfaces_around(edge, surfaces);
    surfaces.init();
    for (ENTITY *x = surfaces.next(); x; x = surfaces.next()) {
        MESHSURF *m = static_cast<MESHSURF *>(x);
        msh_sur *mesh = static_cast<meshsurf const &>(m->equation()).get_msh_sur();
        each_element(cc->element(), [&](ELEM1D *e) {
            for (ATTRIB_CURSURF *a = first_cursurf(e); a; a = next_cursurf(a)) {
                // An attribute that already has a surface is passed over, so a repeated call does
                // not add a second back-pointer. If two surfaces share one mesh, the first in the
                // list gets the attribute.
                if (a->surf() != nullptr || mesh == nullptr || a->sur() != mesh)
                    continue;
                a->set_surf(m);
                // The link must run both ways: the curve attribute finds the surface element
                // through the back-pointer, and the back-pointer names the attribute and this
                // curve.
                ATTRIB_SURFBACK *back = new ATTRIB_SURFBACK(a->element());
                back->set_user(a);
                back->set_curve(this);
                a->set_surf_attrib(back);
            }
        });
    }
}

namespace {

// The element listed for refinement once.
void list_once(ENTITY_LIST &list, ENTITY *e) {
    if (e != nullptr)
        list.add(e);
}

// A free node on the neighbour across side of E at the chain's open end p.
void free_node_across(ELEM2D *E, int side, position const &p) {
    // A negative side means the end is not on a side, and a side without a neighbour gives null;
    // neither gets a node.
    ELEM2D *N = side >= 0 ? E->index_element(side) : nullptr;
    if (N == nullptr)
        return;
    ATTRIB_NODE *a = new ATTRIB_NODE(N);
    a->set_coords(p);
    // The neighbour numbers its sides on its own, so the shared side is found by looking E up in
    // N.
    a->set_side(N->lookup_element(E));
}

bool in_chain(ELEM2D *first, ELEM2D const *e) {
    for (ELEM *x = first; x != nullptr; x = x->next())
        if (x == e)
            return true;
    return false;
}

}  // namespace

void COMPCURV::imprint_on_bodies(EDGE const *edge) {
    com_cur *cc = def_.get_com_cur();
    if (cc == nullptr || edge == nullptr || edge->coedge() == nullptr)
        return;
    ENTITY_LIST surfaces;
    mesh_surfaces_around(edge, surfaces);
    surfaces.init();
    for (ENTITY *x = surfaces.next(); x; x = surfaces.next()) {
        MESHSURF *m = static_cast<MESHSURF *>(x);
        ENTITY_LIST L;
        each_element(cc->element(), [&](ELEM1D *ce) {
            for (ATTRIB_CURSURF *a = first_cursurf(ce); a; a = next_cursurf(a)) {
                if (a->surf() != m || a->surf_attrib() == nullptr)
                    continue;
                ELEM2D *E = static_cast<ELEM2D *>(a->surf_attrib()->entity());
                if (E == nullptr)
                    continue;
                // Collects the element under the curve and the neighbours across the sides where
                // the curve enters and leaves, as a new point on a shared side concerns both
                // elements. A side of -1 means the end is not on a side.
                list_once(L, E);
                if (a->start_side() != -1)
                    list_once(L, E->index_element(a->start_side()));
                if (a->end_side() != -1)
                    list_once(L, E->index_element(a->end_side()));
                // Inside the chain the adjoining curve element accounts for this point on the
                // neighbour. At an open end nothing else does, so the neighbour gets a node of its
                // own; the same goes for the chain's last end.
                if (ce->previous() == nullptr && a->start_side() != -1 && ce->start() != nullptr)
                    free_node_across(E, a->start_side(), ce->start()->coords());
                if (ce->next() == nullptr && a->end_side() != -1 && ce->end() != nullptr)
                    free_node_across(E, a->end_side(), ce->end()->coords());
            }
        });
        // Update access records the surface's old state before its mesh is changed below.
        meshsurf &ms = static_cast<meshsurf &>(m->equation_for_update());
        msh_sur *mesh = ms.get_msh_sur();
        if (mesh == nullptr)
            continue;
        par2_tree *tree = mesh->boxes();
        L.init();
        // Elements are changed after the walk over the chain, because that walk reads the
        // neighbours which these changes may replace.
        for (ENTITY *y = L.next(); y; y = L.next()) {
            ELEM2D *e = static_cast<ELEM2D *>(y);
            if (compcurv_module_header.level >= 30 && debug_file_ptr != nullptr && !in_chain(mesh->element(), e))
                obri_fprintf(debug_file_ptr, "ELEM NOT IN SURFACE\n");
            e->make_compatible(tree);
        }
    }
}

// ---- merging two coincident curves

namespace {

ELEM1D *last_of(ELEM1D *first) {
    ELEM1D *last = first;
    each_element(first, [&](ELEM1D *e) { last = e; });
    return last;
}

position start_point(ELEM1D const *e) { return e->start() ? e->start()->coords() : position(0, 0, 0); }
position end_point(ELEM1D const *e) { return e->end() ? e->end()->coords() : start_point(e); }

// The curve attribute's start and end descriptions change places.
void swap_ends(ATTRIB_CURSURF *a) {
    // The four values are read before the setters overwrite them. An end is either a node or a
    // side, the node taking precedence: start on side 2 and end at node N becomes start at N and
    // end on side 2.
    int const start_side = a->start_side(), end_side = a->end_side();
    NODE *const start = a->start(), *const end = a->end();
    a->set_start_side(-1);
    a->set_end_side(-1);
    if (end != nullptr)
        a->set_start(end);
    else
        a->set_start_side(end_side);
    if (start != nullptr)
        a->set_end(start);
    else
        a->set_end_side(start_side);
}

}  // namespace

void COMPCURV::merge(COMPCURV *other) {
    com_cur *mine = def_.get_com_cur();
    com_cur *theirs = other ? static_cast<compcurv const &>(other->equation()).get_com_cur() : nullptr;
    if (mine == nullptr || theirs == nullptr || mine->element() == nullptr || theirs->element() == nullptr)
        return;
    ELEM1D *e1 = mine->element(), *e2 = theirs->element();
    ELEM1D *l1 = last_of(e1), *l2 = last_of(e2);
    if (same_point_resabs(start_point(e1), start_point(e2)) && same_point_resabs(end_point(l1), end_point(l2))) {
        // Both curves run the same way, so the chains are walked in step and stop at the end of
        // the shorter one, or after one round when this chain is closed.
        ELEM1D *x = e1, *y = e2;
        while (x != nullptr && y != nullptr) {
            merge_attrib(x, y);
            x = next_of(x);
            y = next_of(y);
            if (x == e1)
                break;
        }
    } else if (same_point_resabs(start_point(e1), end_point(l2)) &&
               same_point_resabs(end_point(l1), start_point(e2)) &&
               same_point_resabs(end_point(e1), start_point(l2))) {
        // The other curve runs backwards, so its chain is walked from the last element: e1 pairs
        // with l2, the next with the one before l2. Its attributes swap ends first, so that they
        // describe the direction of this chain once merged.
        ELEM1D *x = e1, *y = l2;
        while (x != nullptr && y != nullptr) {
            for (ATTRIB_CURSURF *a = first_cursurf(y); a; a = next_cursurf(a))
                swap_ends(a);
            merge_attrib(x, y);
            x = next_of(x);
            y = previous_of(y);
            if (x == e1)
                break;
        }
    }
    // After merging, an element may carry several attributes for one surface element. The first
    // for each owner stays and its back-pointer now names this curve; later ones, and those
    // without a back-pointer, are dropped. For owners E, F, E the third goes.
    ENTITY_LIST gathered;
    each_element(e1, [&](ELEM1D *x) {
        ENTITY_LIST served;
        for (ATTRIB_CURSURF *a = first_cursurf(x); a; a = next_cursurf(a)) {
            ATTRIB_SURFBACK *b = a->surf_attrib();
            ENTITY *owner = b ? b->entity() : nullptr;
            if (b != nullptr && served.lookup(owner) < 0) {
                b->set_curve(this);
                served.add(owner);
            } else {
                // Lost after the walk, since losing it here would break the step to the next
                // attribute.
                gathered.add(a);
            }
        }
    });
    gathered.init();
    for (ENTITY *a = gathered.next(); a; a = gathered.next())
        a->lose();
}
