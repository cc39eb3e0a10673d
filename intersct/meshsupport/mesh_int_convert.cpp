/*
 * Joins the intersection pieces found triangle by triangle into continuous curves and returns them
 * as a list of surf_surf_int records. The pieces are ATTRIB_INT attributes linked in a ring, with
 * a partner for the same segment on the other surface. Pieces without a curve and duplicates go
 * first; then a piece is taken from the ring and extended at both ends through shared nodes or
 * sides until nothing, or no unique piece, follows. Each segment becomes a curve element tied back
 * to its triangles. A conversion object owns the unfinished chain, the records and the used
 * pieces, so an error releases them.
 */
#include "intersct/meshsupport/mesh_int_convert.h"

#include <algorithm>
#include <vector>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/mesh_creases.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/meshsurf.h"

namespace {

// Tests the debug file as well as the level, so a trace call behind it has somewhere to write.
bool tracing(unsigned level) { return intsfsf_module().level >= level && debug_file_ptr; }

// Compares squared lengths, which spares a square root: with a tolerance of 1e-6, the squared
// distance must be below 1e-12.
bool coincide(position const &a, position const &b) { return (a - b).len_sq() < resabs * resabs; }

ELEM2D *elem_of(ATTRIB_INT const *a) { return static_cast<ELEM2D *>(a->entity()); }

// Prefers the terminator's point to the start of the curve. A piece with neither gives the origin,
// and two of those would seem to meet there, which is one reason why curveless pieces are removed
// before positions are compared.
position start_pos(ATTRIB_INT const *a) {
    surf_surf_int const *r = a->ss_int();
    if (r && r->start_term)
        return r->start_term->point;
    if (r && r->int_curve)
        return r->int_curve->eval_position(r->int_curve->param_range().start_pt());
    return position(0, 0, 0);
}

position end_pos(ATTRIB_INT const *a) {
    surf_surf_int const *r = a->ss_int();
    if (r && r->end_term)
        return r->end_term->point;
    if (r && r->int_curve)
        return r->int_curve->eval_position(r->int_curve->param_range().end_pt());
    return position(0, 0, 0);
}

// Closes the gap in the ring but leaves x's own links as they were; callers clear them before
// losing x.
void unlink(ATTRIB_INT *x) {
    if (x->previous())
        x->previous()->set_next(x->next());
    if (x->next())
        x->next()->set_previous(x->previous());
}

template <typename F> void each_int_attrib(ENTITY const *e, F f) {
    // The next attribute is fetched before f runs, so f may remove the current one.
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_INT_TYPE); a;) {
        ATTRIB *next = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_INT_TYPE);
        f(static_cast<ATTRIB_INT *>(a));
        a = next;
    }
}

// The work of one conversion: the open end find_new_attrib leaves, and the consumed pieces.
struct conversion {
    // Set by find_new_attrib and read by hang_node: the neighbour triangle into which no piece
    // continues, and its number for the shared side.
    ELEM2D *open_elem = nullptr;
    int open_side = -1;
    // Some piece still in the ring, or null once the ring is used up.
    ATTRIB_INT *start = nullptr;
    // Chained through next() alone. A null previous() marks a piece as used.
    ATTRIB_INT *consumed = nullptr;
    surf_surf_int *result = nullptr;  // freed here unless handed back
    // The chain being built, until a composite curve takes it over.
    ELEM1D *first = nullptr;
    ELEM1D *last = nullptr;

    // The consumed pieces are lost with the conversion, also when an error unwinds.
    ~conversion() {
        // Still set only when an error struck before a composite curve took the chain over.
        if (first) {
            std::vector<ENTITY *> nodes;
            for (ELEM1D *e = first; e;) {
                // Neighbouring elements share a node, so the nodes are gathered without repeats
                // and lost after the elements that point to them.
                for (P1NODE *n : {e->start(), e->end()})
                    if (n && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
                        nodes.push_back(n);
                // Stops at last instead of at null, because the chain may already have been closed
                // into a ring.
                ELEM1D *n = e == last ? nullptr : static_cast<ELEM1D *>(e->next());
                e->set_next(nullptr);
                e->set_previous(nullptr);
                e->lose();
                e = n;
            }
            for (ENTITY *n : nodes)
                n->lose();
        }
        while (result) {
            surf_surf_int *n = result->next;
            delete result;
            result = n;
        }
        if (tracing(20))
            obri_fprintf(debug_file_ptr, "Losing attributes.\n");
        for (ATTRIB_INT *a = consumed; a;) {
            ATTRIB_INT *n = a->next();
            a->set_next(nullptr);
            a->lose();
            a = n;
        }
    }

    // Takes a piece out of the ring without losing it, since its partner, sides and curve are
    // still read while the chain grows. A missing link means that the piece has been used before,
    // which is raised as an error.
    void consume(ATTRIB_INT *a) {
        if (a->previous() == nullptr || a->next() == nullptr)
            sys_error(SEGMENT_REVISITED);
        a->previous()->set_next(a->next());
        a->next()->set_previous(a->previous());
        // A piece that is its own predecessor is the last one, so the ring is then empty.
        if (a == start)
            start = a->previous() == a ? nullptr : a->next();
        a->set_next(consumed);
        a->set_previous(nullptr);
        consumed = a;
    }

    ATTRIB_INT *find_new_attrib(ATTRIB_INT *p, int lo);
};

// Finds the piece that continues p0 at its start (lo set) or at its end. The match's sense is set
// to 1 if it runs the other way and the caller has to negate it. Null means that nothing follows
// or that the continuation is not unique, so a chain ends at a branch.
ATTRIB_INT *conversion::find_new_attrib(ATTRIB_INT *p0, int lo) {
    open_elem = nullptr;
    open_side = -1;
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Entering find_new_attrib.\n");
    std::vector<ATTRIB_INT *> found;
    // The continuation may be recorded on either surface, so the partner is searched as well.
    ATTRIB_INT *ps[2] = {p0, p0->partner()};
    for (ATTRIB_INT *p : ps) {
        if (p == nullptr)
            continue;
        NODE *n = lo ? p->start_node() : p->end_node();
        int const side = lo ? p->start_side() : p->end_side();
        position const at = lo ? start_pos(p) : end_pos(p);
        ELEM2D *own = elem_of(p);
        ENTITY_LIST elems;
        // At a node the curve can go on in any triangle around it; on a side, only the triangle
        // across that side comes into question.
        if (n) {
            n->adjacent_elements(elems);
        } else {
            elems.add(own);
            if (ELEM2D *nb = own->index_element(side))
                elems.add(nb);
        }
        elems.init();
        for (ENTITY *x = elems.next(); x; x = elems.next()) {
            auto *el = static_cast<ELEM2D *>(x);
            // Sides are numbered per triangle: side 2 of one may be side 0 of its neighbour, so
            // the shared side is looked up from the neighbour.
            int const s = el == own ? -1 : el->lookup_element(own);
            bool hit = false;
            each_int_attrib(el, [&](ATTRIB_INT *r) {
                if (r == p)
                    return;
                if (n) {
                    // Start meeting end, or end meeting start, means the same direction and sense
                    // 0. Start to start or end to end means sense 1.
                    if (lo ? r->end_node() == n : r->start_node() == n) {
                        r->set_sense(0);
                        found.push_back(r);
                    } else if (lo ? r->start_node() == n : r->end_node() == n) {
                        r->set_sense(1);
                        found.push_back(r);
                    }
                    return;
                }
                if (lo ? r->end_side() == s : r->start_side() == s) {
                    r->set_sense(0);
                    // Sharing the side is not enough, as two curves can cross it at different
                    // points.
                    if (coincide(lo ? end_pos(r) : start_pos(r), at)) {
                        found.push_back(r);
                        hit = true;
                    }
                } else if (lo ? r->start_side() == s : r->end_side() == s) {
                    r->set_sense(1);
                    if (coincide(lo ? start_pos(r) : end_pos(r), at)) {
                        found.push_back(r);
                        hit = true;
                    }
                }
            });
            // The curve reaches this neighbour but has no piece there. If both p0 and its partner
            // have such a neighbour, the partner's is kept because it is searched second.
            if (el != own && n == nullptr && !hit) {
                open_elem = el;
                open_side = s;
            }
        }
    }
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Leaving find_new_attrib...%d connections found.\n", (int)found.size());
    if (found.size() == 1)
        return found[0];
    // Two hits that are partners are one segment seen from both surfaces, not a branch. Two
    // unrelated pieces at one node are a branch and give null.
    if (found.size() == 2 && found[0]->partner() == found[1]) {
        if (tracing(10))
            obri_fprintf(debug_file_ptr, "...btw, second connection was a partner...continue.\n");
        return found[0];
    }
    return nullptr;
}

bool same_point(position const &a, position const &b) { return (a - b).len() < resabs; }

// Compares the ends in both orders, since duplicates may run in opposite directions. With nodes at
// both ends of x, node identity decides; otherwise positions within resabs do.
bool matches(ATTRIB_INT const *cur, ATTRIB_INT const *x) {
    if (x->start_node() && x->end_node())
        return (cur->start_node() == x->start_node() && cur->end_node() == x->end_node()) ||
               (cur->end_node() == x->start_node() && cur->start_node() == x->end_node());
    position const a0 = start_pos(cur), a1 = end_pos(cur), b0 = start_pos(x), b1 = end_pos(x);
    return (same_point(a0, b0) && same_point(a1, b1)) || (same_point(a0, b1) && same_point(a1, b0));
}

P1NODE *new_node(position const &p, ELEM1D *e) {
    // The parameter starts at 0.0 and is read back after the composite curve has been built over
    // the chain.
    auto *n = new P1NODE(p, 0.0);
    n->set_element(e);
    return n;
}

// Records the point where a curve stops at a side. It uses what the latest find_new_attrib call
// left, so it has to follow that call directly.
void hang_node(conversion const &c, position const &p) {
    if (c.open_elem == nullptr)
        return;
    auto *an = new ATTRIB_NODE(c.open_elem);
    an->set_coords(p);
    an->set_side(c.open_side);
}

}  // namespace

// Returns a piece that is still in the ring, or null if none has a curve. With A and C curveless
// and B not: A goes and keep moves back to C, B becomes the marker, C goes and keep moves to B,
// and the walk ends at B.
ATTRIB_INT *remove_curveless_atts(ATTRIB_INT *a) {
    if (a == nullptr)
        return nullptr;
    ATTRIB_INT *keep = a, *marker = nullptr;
    for (ATTRIB_INT *x = a; x && x != marker;) {
        ATTRIB_INT *nx = x->next();
        if (x->ss_int() == nullptr || x->ss_int()->int_curve == nullptr) {
            // The last piece left in the ring points to itself.
            if (nx == x) {
                x->lose();
                return nullptr;
            }
            if (x == keep) {
                if (x->previous() == nullptr)
                    return keep;
                keep = x->previous();
            }
            unlink(x);
            x->set_next(nullptr);
            x->set_previous(nullptr);
            x->lose();
        } else if (marker == nullptr) {
            // The first piece kept serves as the end of the walk, because the piece the walk began
            // with may be gone.
            marker = x;
        }
        x = nx;
    }
    return keep;
}

// A segment along a side can be found from both triangles at that side, or twice on one. For each
// piece in turn, the others covering the same segment are lost together with their partners. The
// head may be among them, so the caller must go on with the returned one.
ATTRIB_INT *coin_atts(ATTRIB_INT *a) {
    if (a == nullptr)
        return nullptr;
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Entering coin_atts.\n");
    ATTRIB_INT *cur = a;
    int guard = 0;
    do {
        ATTRIB_INT *nxt = cur->next();
        std::vector<ATTRIB_INT *> cands;
        auto add = [&](ATTRIB_INT *x) {
            // Guards against listing a piece twice, which would lose it twice.
            for (ATTRIB_INT *y : cands)
                if (y == x)
                    return;
            cands.push_back(x);
        };
        ELEM2D *el = elem_of(cur);
        if (cur->coincident_side() != -1) {
            each_int_attrib(el, [&](ATTRIB_INT *x) {
                if (x->coincident_side() == cur->coincident_side() && matches(cur, x))
                    add(x);
            });
        }
        if (ELEM2D *nb = el->index_element(cur->coincident_side()))
            each_int_attrib(nb, [&](ATTRIB_INT *x) {
                // The neighbour's piece has to lie on the side that leads back to this triangle,
                // not on another of its sides.
                if (elem_of(x)->index_element(x->coincident_side()) == el && matches(cur, x))
                    add(x);
            });
        // The walk continues from nxt and stops at a, so both must step off a piece before it is
        // lost.
        auto drop = [&](ATTRIB_INT *x) {
            if (x == nxt)
                nxt = x->next();
            if (x == a)
                a = x->next();
            unlink(x);
            x->set_next(nullptr);
            x->set_previous(nullptr);
            x->lose();
        };
        for (ATTRIB_INT *x : cands) {
            // The current piece and its partner are the ones that stay. A piece without a previous
            // link is no longer in the ring.
            if (x == cur || x == cur->partner() || x->previous() == nullptr)
                continue;
            if (tracing(20))
                obri_fprintf(debug_file_ptr, "\tRemoving redundant attrib %d.\n", 0);
            ATTRIB_INT *y = x->partner();
            if (y && y->previous() != nullptr) {
                if (y == nxt)
                    nxt = y->next();
                if (y == a)
                    a = y->next();
            }
            drop(x);
            if (y && y->previous() != nullptr && y != cur)
                drop(y);
        }
        cur = nxt;
    } while (cur && cur != a && ++guard < (1 << 30));
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Exiting coin_atts.\n");
    return a;
}

// Lets records that meet at a point share one terminator. The record being filled is itself in the
// list, so the end of a closed curve finds the start terminator just set. The caller counts the
// use with add().
surf_surf_term *find_or_make_term(surf_surf_int *list, position const &p) {
    for (surf_surf_int *r = list; r; r = r->next) {
        if (r->start_term && coincide(r->start_term->point, p))
            return r->start_term;
        if (r->end_term && coincide(r->end_term->point, p))
            return r->end_term;
    }
    return new surf_surf_term(p);
}

// Adds to curve element e a record of the triangle that the piece lies on. A piece along a side is
// recorded for the triangle across it too, and the partner's triangle follows with the two
// surfaces swapped. neighbour_pass is 1 for the triangle across, which stops the step from going
// back and forth.
void attach_cursurf_atts(ATTRIB_INT *a, ELEM1D *e, surface const &own, surface const &other, int neighbour_pass) {
    ELEM2D *el = elem_of(a);
    if (neighbour_pass == 0 && a->coincident_side() != -1) {
        if (ELEM2D *nb = el->index_element(a->coincident_side())) {
            // A temporary piece on the neighbour lets the same code write its record; it is lost
            // straight after.
            auto *tmp = new ATTRIB_INT(nb);
            tmp->set_start_node(a->start_node());
            tmp->set_end_node(a->end_node());
            tmp->set_start_side(a->start_side());
            tmp->set_end_side(a->end_side());
            int const side = nb->lookup_element(el);
            tmp->set_coincident_side(side);
            // An end without a node lies on the shared side, and the side number copied from a
            // counts in the other triangle's numbering. An end with a node keeps it, since the
            // node is common to both.
            if (tmp->start_node() == nullptr)
                tmp->set_start_side(side);
            if (tmp->end_node() == nullptr)
                tmp->set_end_side(side);
            attach_cursurf_atts(tmp, e, own, other, 1);
            tmp->lose();
        }
    }
    auto *cs = new ATTRIB_CURSURF(e);
    ELEM2D *ref = el;
    msh_sur const *mesh = is_null_ref(own) ? nullptr : static_cast<meshsurf const &>(own).get_msh_sur();
    // A linked triangle stands for one in another mesh, so the record must name the source
    // triangle and its mesh.
    if (ATTRIB *l = find_attrib(el, ATTRIB_MESH_TYPE, ATTRIB_LINK_TYPE)) {
        auto *link = static_cast<ATTRIB_LINK *>(l);
        ref = static_cast<ELEM2D *>(link->source);
        mesh = link->source_surface;
    }
    cs->set_element(ref);
    // Nodes are translated by position: corner 1 of this triangle becomes corner 1 of the source
    // triangle.
    if (a->start_node())
        cs->set_start(ref->index_node(el->lookup_node(a->start_node())));
    else
        cs->set_start_side(a->start_side());
    if (a->end_node())
        cs->set_end(ref->index_node(el->lookup_node(a->end_node())));
    else
        cs->set_end_side(a->end_side());
    cs->set_coincident_side(a->coincident_side());
    cs->set_sur(const_cast<msh_sur *>(mesh));
    if (ATTRIB_INT *p = a->partner()) {
        // The link is taken off for the nested call and then restored, because the chaining code
        // still follows partner() from this piece.
        a->set_partner(nullptr);
        attach_cursurf_atts(p, e, other, own, 0);
        a->set_partner(p);
    }
}

// Takes the ring over: its pieces are lost whichever way the function ends normally. The newest
// record heads the returned list. The result is null for a null ring or when no piece has a curve.
surf_surf_int *convert_int_atts(ATTRIB_INT *ring, surface const &sf1, surface const &sf2) {
    if (tracing(10))
        obri_fprintf(debug_file_ptr, "Entering convert_int_atts.\n");
    if (ring == nullptr)
        return nullptr;
    // All coincident: one record without curve.
    bool all = true;
    for (ATTRIB_INT *x = ring;;) {
        surf_surf_int const *r = x->ss_int();
        if (r == nullptr || r->left_containment[0] != 3 || r->left_containment[1] != 3 ||
            r->right_containment[0] != 3 || r->right_containment[1] != 3) {
            all = false;
            break;
        }
        x = x->next();
        if (x == nullptr || x == ring)
            break;
    }
    if (all) {
        auto *rec = new surf_surf_int(nullptr, nullptr, nullptr, nullptr);
        // Has to be read before the loop below loses the ring.
        rec->int_kind = ring->ss_int()->int_kind;
        for (ATTRIB_INT *x = ring;;) {
            ATTRIB_INT *n = x->next();
            x->set_next(nullptr);
            x->set_previous(nullptr);
            x->lose();
            if (n == nullptr || n == ring)
                break;
            x = n;
        }
        rec->left_containment[0] = rec->left_containment[1] = 3;
        rec->right_containment[0] = rec->right_containment[1] = 3;
        return rec;
    }
    conversion c;
    // Curveless pieces must go first, since the duplicate check compares end positions taken from
    // the curves.
    c.start = coin_atts(remove_curveless_atts(ring));
    while (c.start) {
        // Both ends start at the same piece. For P1 to P4 starting at P3, the first loop puts P2
        // and P1 in front and the second adds P4 behind, giving four elements on five nodes.
        ATTRIB_INT *lo = c.start, *hi = c.start;
        ELEM1D *&first = c.first, *&last = c.last;
        first = last = nullptr;
        auto *rec = new surf_surf_int(nullptr, c.result, nullptr, nullptr);
        {
            surf_surf_int const *src = lo->ss_int();
            rec->int_kind = src->int_kind;
            for (int i = 0; i < 2; ++i) {
                rec->left_containment[i] = src->left_containment[i];
                rec->right_containment[i] = src->right_containment[i];
                rec->left_contact[i] = src->left_contact[i];
                rec->right_contact[i] = src->right_contact[i];
                rec->aux_left_sides[i] = src->aux_left_sides[i];
            }
            // Needed for the crease probe below; the composite curve's own parameters replace both
            // values at the end.
            rec->start_param = src->start_param;
            rec->end_param = src->end_param;
        }
        // Handed to the conversion at once, so that an error further on frees it.
        c.result = rec;
        if (tracing(20))
            obri_fprintf(debug_file_ptr, "Creating start ss int \n");
        if (!is_null_ref(sf2)) {
            // The probe of the crease reads the first piece's own curve and parameters.
            rec->int_curve = lo->ss_int()->int_curve->make_copy();
            // The probe needs a piece that runs along a side: this one or else its partner. If
            // neither does, the containments stay as copied.
            if (lo->coincident_side() != -1)
                classify_edge_containments(rec, sf2, lo->first_side(), elem_of(lo),
                                           lo->partner() ? elem_of(lo->partner()) : nullptr);
            else if (lo->partner() && lo->partner()->coincident_side() != -1)
                classify_edge_containments(rec, sf2, lo->partner()->first_side(), elem_of(lo->partner()),
                                           elem_of(lo));
            delete rec->int_curve;
            // Cleared so that the record holds no dead curve until the composite curve is set.
            rec->int_curve = nullptr;
        }
        lo->set_sense(0);
        bool closed = false;
        for (;;) {
            c.consume(lo);
            // Both pieces of a segment are used up together, or the partner would later start a
            // second curve over the same points.
            if (ATTRIB_INT *p = lo->partner()) {
                c.consume(p);
                // Goes on with the piece whose first_side() is not 0, because sf1 is passed below
                // as the piece's own surface.
                if (lo->first_side() == 0)
                    lo = p;
            }
            surf_surf_int const *r = lo->ss_int();
            curve *cu = r->int_curve->make_copy();
            auto *e = new ELEM1D(nullptr, nullptr, cu);
            position const sp = r->start_term ? r->start_term->point : cu->eval_position(cu->param_range().start_pt());
            P1NODE *sn = new_node(sp, e);
            attach_cursurf_atts(lo, e, sf1, sf2, 0);
            e->set_start(sn);
            if (first) {
                // The new element ends at the node where the old first one starts, so the two
                // share it and only the start node is new.
                e->set_end(first->start());
                e->set_next(first);
                first->set_previous(e);
            } else {
                position const ep = r->end_term ? r->end_term->point : cu->eval_position(cu->param_range().end_pt());
                e->set_end(new_node(ep, e));
                last = e;
            }
            first = e;
            lo = c.find_new_attrib(lo, 1);
            hang_node(c, sp);
            if (lo == nullptr)
                break;
            // The search may return either piece of the starting segment, so the partner is
            // compared as well. hi is already used, but it is not lost until the conversion ends.
            if (lo == hi || lo->partner() == hi) {
                closed = true;
                break;
            }
            if (tracing(20))
                obri_fprintf(debug_file_ptr, "Adding attrib on lo side\n");
            // Turned round so that its end meets the start of the chain, as the prepending above
            // assumes.
            if (lo->sense() == 1)
                lo->negate();
        }
        // A closed curve was used up entirely by the first loop; an open one still has to be
        // followed from the end of its first piece.
        if (!closed) {
            hi = c.find_new_attrib(hi, 0);
            if (hi == nullptr)
                hang_node(c, last->end()->coords());
            while (hi) {
                if (hi->sense() == 1)
                    hi->negate();
                // There is no test for coming round again in this direction: a piece already used
                // raises an error here.
                c.consume(hi);
                if (ATTRIB_INT *p = hi->partner()) {
                    c.consume(p);
                    if (hi->first_side() == 0)
                        hi = p;
                }
                surf_surf_int const *r = hi->ss_int();
                curve *cu = r->int_curve->make_copy();
                auto *e = new ELEM1D(nullptr, nullptr, cu);
                // A piece without end term ends at its curve's end.
                position const ep = r->end_term ? r->end_term->point : cu->eval_position(cu->param_range().end_pt());
                P1NODE *en = new_node(ep, e);
                attach_cursurf_atts(hi, e, sf1, sf2, 0);
                e->set_end(en);
                e->set_previous(last);
                last->set_next(e);
                // Shares the previous element's end node, so only the end node is new.
                e->set_start(last->end());
                last = e;
                hi = c.find_new_attrib(hi, 0);
                hang_node(c, ep);
                if (hi && tracing(20))
                    obri_fprintf(debug_file_ptr, "Adding attrib on hi side\n");
            }
        }
        // Decided by position, not by the closed flag, so a chain that stopped at a branch on its
        // own starting point is joined too. Its two end nodes stay separate.
        if (coincide(last->end()->coords(), first->start()->coords())) {
            first->set_previous(last);
            last->set_next(first);
        }
        rec->int_curve = new compcurv(new com_cur(first));
        ELEM1D *const chain_first = first, *const chain_last = last;
        // The composite curve holds the chain now. Cleared after it has been built, so a failure
        // there still leaves the elements to the conversion.
        first = last = nullptr;
        double const t0 = chain_first->start()->t(), t1 = chain_last->end()->t();
        if (tracing(20)) {
            obri_fprintf(debug_file_ptr, "New curve complete %f to %f\n", t0, t1);
            // Stops at the last element, because a closed chain has no null to end on.
            for (ELEM1D *e = chain_first;;) {
                e->start()->coords().debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
                if (e == chain_last) {
                    e->end()->coords().debug(debug_file_ptr);
                    obri_fprintf(debug_file_ptr, "\n");
                    break;
                }
                e = static_cast<ELEM1D *>(e->next());
            }
        }
        rec->start_term = find_or_make_term(c.result, chain_first->start()->coords());
        rec->start_term->add();
        rec->start_param = t0;
        rec->end_term = find_or_make_term(c.result, chain_last->end()->coords());
        rec->end_term->add();
        rec->end_param = t1;
    }
    surf_surf_int *result = c.result;
    // Cleared so that the conversion's destructor loses the used pieces but leaves the returned
    // records alone.
    c.result = nullptr;
    return result;
}
