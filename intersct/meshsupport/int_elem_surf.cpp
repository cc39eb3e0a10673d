/*
 * Cuts the curves in which a triangle's plane meets a surface down to the triangle, one side plane
 * after another. Each int_elem_surf overload hands elem_surf a callable that runs the matching
 * intersector; elem_surf settles the coincident case itself and passes other lists on to
 * trim_int_to_element. There the attributes sit in a null-ended chain that is rebuilt for each
 * side, and split_int_at_side replaces an attribute whose curve meets the side by one attribute
 * for each piece inside. The chain is closed into a ring only when all three sides are done.
 */
#include "intersct/meshsupport/int_elem_surf.h"

#include <memory>
#include <vector>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "intersct/kernint/intsfsf/int_plane_sphere.h"
#include "intersct/kernint/intsfsf/int_plane_torus.h"
#include "intersct/kernint/intsfsf/int_spline_pairs.h"
#include "intersct/meshsupport/attrib_int.h"
#include "intersct/meshsupport/elem_geometry.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

namespace {

constexpr double two_pi = 6.2831853071796;

// A curve lying in the side plane counts as inside, so a piece running along a side of the
// triangle is kept. A relation can satisfy neither this nor outside_like, so one is not the
// negation of the other.
bool inside_like(int32_t rel) {
    return rel == cur_surf_inside || rel == cur_surf_in_tangent || rel == cur_surf_coincident ||
           rel == cur_surf_dummy_coin;
}
bool outside_like(int32_t rel) { return rel == cur_surf_outside || rel == cur_surf_out_tangent; }
bool coincident(int32_t rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; }

// Squared lengths are compared, which saves the root; points exactly resabs apart are not near.
bool near(position const &p, position const &q) {
    vector const d = p - q;
    return d % d < resabs * resabs;
}

// A surface-surface list being worked on: a raise deletes what it still holds.
struct ssi_list_owner {
    surf_surf_int *list = nullptr;
    explicit ssi_list_owner(surf_surf_int *l) : list(l) {}
    ssi_list_owner(ssi_list_owner const &) = delete;
    ssi_list_owner &operator=(ssi_list_owner const &) = delete;
    ~ssi_list_owner() {
        while (list != nullptr) {
            surf_surf_int *n = list->next;
            delete list;
            list = n;
        }
    }
    // After this the destructor finds null and deletes nothing, so the caller must take over the
    // returned list.
    surf_surf_int *release() {
        surf_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

// A new record on the curve between the terms; a raise frees the curve and any term no
// record took.
surf_surf_int *make_record(curve *cur, surf_surf_term *start, surf_surf_term *end) {
    // A term may already belong to an earlier piece, so only terms with no use counted are
    // deleted. Start and end can be the same term, as on a closed curve that begins and ends at
    // one crossing; the end != start test prevents a second delete.
    struct drop_on_raise {
        curve *cur;
        surf_surf_term *start, *end;
        bool kept = false;
        ~drop_on_raise() {
            if (kept)
                return;
            delete cur;
            if (start && start->use_count <= 0)
                delete start;
            if (end && end != start && end->use_count <= 0)
                delete end;
        }
    } drop{cur, start, end};
    surf_surf_int *r = new surf_surf_int(cur, nullptr, start, end);
    drop.kept = true;
    return r;
}

// With zero set, all four values become surf_unknown. split_int_at_side asks for this on a piece
// lying in a side plane, since the triangle then lies on only one side of the curve.
void copy_containments(surf_surf_int *to, surf_surf_int const *from, bool zero) {
    for (int i = 0; i < 2; ++i) {
        to->left_containment[i] = zero ? surf_unknown : from->left_containment[i];
        to->right_containment[i] = zero ? surf_unknown : from->right_containment[i];
    }
}

// The node of the side that p is at (the second node winning), or null.
NODE *node_at(position const &p, NODE *a, NODE *b) {
    if (near(p, b->coords()))
        return b;
    if (near(p, a->coords()))
        return a;
    return nullptr;
}

// The part of the curve below t, the curve itself cut to the part above: see the cases.
curve *split_curve_at(curve *&cur, double t, position const &p) {
    // The caller owns both the result and whatever cur holds afterwards, which may be null. The
    // old curve may have been deleted or handed back as the result, so a copy of the old pointer
    // must not be used again.
    if (cur == nullptr)
        return nullptr;
    if (cur->type() == 11) {
        // The intersection curve's own split; a part it leaves empty (at an end, or the part
        // below where a closed curve opens) is no part.
        curve *low = cur->split(t, p);
        if (low != nullptr && low->undef()) {
            delete low;
            low = nullptr;
        }
        if (cur->undef()) {
            delete cur;
            cur = nullptr;
        }
        return low;
    }
    // Nothing is cut off in this case: cur keeps a full turn starting at t. Null therefore comes
    // back even when the curve is inside just below t, and split_int_at_side has to record that
    // end itself.
    if (cur->periodic()) {
        // The closed curve opens at t.
        cur->limit(interval(t, t + cur->param_period()));
        return nullptr;
    }
    interval const range = cur->param_range();
    if (cur->type() == 2 && range.bounded()) {
        // An ellipse parameter can be whole turns away from the range. With range 5 to 7 and t =
        // 0.5, t moves to about 6.78 and lies inside. With range 1 to 2 and t = 0, it goes up to
        // 6.28 and back to 0, and the next test treats it as before the start.
        while (range.start_pt() > t)
            t += two_pi;
        while (range.end_pt() < t)
            t -= two_pi;
    }
    // A cut before the start, or within resabs of it, leaves the whole curve in cur, so no piece
    // of negligible length is made.
    if (range.bounded_below() && (range.start_pt() > t || near(p, cur->eval_position(range.start_pt()))))
        return nullptr;
    // The opposite case: everything is below t, so the curve itself is handed over without a copy
    // and cur becomes null.
    if (range.bounded_above() && (range.end_pt() < t || near(p, cur->eval_position(range.end_pt())))) {
        curve *whole = cur;
        cur = nullptr;
        return whole;
    }
    curve *low = cur->make_copy();
    low->limit(range & interval(finite_above_interval, t, t));
    cur->limit(range & interval(finite_below_interval, t, t));
    return low;
}

// Used when the curve has no crossing with the side plane, so any one point of it tells which side
// the whole curve is on. Known end points come first, then points that need no evaluation: the
// root of a line or the tip of an ellipse's major axis.
position int_curve_test_point(curve const &cur, curve_bounds const &b) {
    if (b.start_kind != bound_none)
        return b.start_point;
    if (b.end_kind != bound_none)
        return b.end_point;
    if (cur.type() == 1)
        return static_cast<straight const &>(cur).root_point;
    if (cur.type() == 2) {
        ellipse const &el = static_cast<ellipse const &>(cur);
        return el.centre + el.major_axis;
    }
    interval const r = cur.param_range();
    return cur.eval_position(r.bounded() ? r.mid_pt() : 0.0);
}

void trace_split(char const *what, double t) {
    if (element_details())
        obri_fprintf(debug_file_ptr, "\t%s at %g\n", what, t);
}

// A chain of attributes through next and previous (head to tail).
struct chain {
    ATTRIB_INT *head = nullptr;
    ATTRIB_INT *tail = nullptr;
    // The argument may head a chain of its own, as the result of split_int_at_side does, so its
    // last member becomes the tail. It must end in null: on a ring the walk would not stop.
    void append(ATTRIB_INT *first) {
        if (first == nullptr)
            return;
        if (tail == nullptr) {
            head = first;
        } else {
            tail->set_next(first);
            first->set_previous(tail);
        }
        tail = first;
        while (tail->next() != nullptr)
            tail = tail->next();
    }
    void lose_all() {
        for (ATTRIB_INT *a = head; a != nullptr;) {
            ATTRIB_INT *n = a->next();
            a->lose();
            a = n;
        }
        head = tail = nullptr;
    }
};

// The pieces of s's curve inside the side, in a chain whose head is the last piece made; s
// is lost and the hits deleted.
ATTRIB_INT *split_int_at_side(curve_surf_int *hits, ATTRIB_INT *s, int side, NODE *na, NODE *nb, ELEM2D const *e) {
    curve_surf_list_owner held_hits(hits);
    surf_surf_int *rec = s->ss_int();
    std::unique_ptr<curve> cur(rec->int_curve);
    // The curve leaves the record because its pieces go into new records, while s and its old
    // record are given up at the end.
    rec->int_curve = nullptr;
    curve *c = cur.get();
    ATTRIB_INT *result = nullptr;
    surf_surf_term *previous_end = nullptr;
    surf_surf_term *first_start = nullptr;
    // Puts the new piece at the front of the result. A piece lying in this side's plane takes this
    // side as its coincident side; other pieces inherit the one s had from an earlier side.
    auto piece = [&](curve *pc, surf_surf_term *start, surf_surf_term *end, bool coin) {
        surf_surf_int *r = make_record(pc, start, end);
        copy_containments(r, rec, coin);
        ATTRIB_INT *a = new ATTRIB_INT(const_cast<ELEM2D *>(e), r);
        a->set_first_side(s->first_side());
        a->set_coincident_side(coin ? side : s->coincident_side());
        if (result != nullptr) {
            a->set_next(result);
            result->set_previous(a);
        }
        result = a;
        return a;
    };
    curve_surf_int *last = nullptr;
    // Each hit takes away the part of c below it, so the hits must come in increasing parameter
    // order. For a line from 0 to 10 that enters at 3 and leaves at 7, the first hit drops 0 to 3,
    // the second makes the piece 3 to 7, and 7 to 10 stays in c and is freed with cur.
    for (curve_surf_int *q = hits; q != nullptr; q = q->next) {
        last = q;
        if (inside_like(q->low_rel)) {
            bool const closed = c != nullptr && c->periodic();
            curve *low = split_curve_at(c, q->param, q->point);
            // split_curve_at has already settled what happens to the old curve, so cur lets go of
            // it without deleting and then owns what is left in c.
            cur.release();
            cur.reset(c);
            if (low != nullptr) {
                trace_split("piece ends", q->param);
                std::unique_ptr<curve> low_held(low);
                surf_surf_term *end = new surf_surf_term(q->point);
                surf_surf_term *start = nullptr;
                // A piece that continues directly from the one before shares its end term, so the
                // two stay joined by one object.
                if (low->param_range().bounded_below())
                    start = previous_end ? previous_end : new surf_surf_term(low->eval_position(low->param_range().start_pt()));
                if (first_start == nullptr)
                    first_start = start;
                ATTRIB_INT *a = piece(low_held.release(), start, end, coincident(q->low_rel));
                a->set_start_side(s->start_side());
                a->set_start_node(s->start_node());
                a->set_end_side(side);
                a->set_end_node(node_at(q->point, na, nb));
                previous_end = end;
            } else if (closed) {
                // The closed curve now ends at this crossing.
                s->set_end_side(side);
            }
        }
        // Where the curve only touches the side, both relations are inside. The split above has
        // then already moved the start of c to this point, and this second split finds nothing
        // below it to delete.
        if (inside_like(q->high_rel)) {
            trace_split("piece starts", q->param);
            delete split_curve_at(c, q->param, q->point);
            cur.release();
            cur.reset(c);
            if (outside_like(q->low_rel))
                previous_end = nullptr;
            // s serves as a notepad here: the next piece ended by a hit copies its start side and
            // node from s.
            s->set_start_side(side);
            s->set_start_node(node_at(q->point, na, nb));
        }
    }
    // What remains beyond the last hit is inside too and has no later hit to end it, so it becomes
    // a piece here.
    if (last != nullptr && inside_like(last->high_rel) && c != nullptr) {
        surf_surf_term *start = new surf_surf_term(last->point);
        surf_surf_term *end = nullptr;
        interval const range = c->param_range();
        if (range.bounded_above()) {
            position const E = c->eval_position(range.end_pt());
            // On a closed curve touched at a single point the remainder is a full turn, E falls on
            // that point and one term serves as both ends. If the first piece began where the
            // curve was opened, its start term is reused.
            if ((E - last->point).len() > resabs)
                end = first_start && near(first_start->point, E) ? first_start : new surf_surf_term(E);
            else
                end = start;
        }
        ATTRIB_INT *a = piece(cur.release(), start, end, coincident(last->high_rel));
        a->set_start_side(side);
        a->set_start_node(node_at(last->point, na, nb));
        a->set_end_side(s->end_side());
        a->set_end_node(s->end_node());
    }
    s->lose();
    return result;
}

ATTRIB_INT *trim_int_to_element(surf_surf_int *list, ELEM2D const *e, int first) {
    ssi_list_owner held(list);
    // Set when the first record already has a start term, or later when a side plane meets a
    // curve; if it is still zero after the three sides, the result is null.
    int crossed = list->start_term != nullptr ? 1 : 0;
    chain current;
    while (surf_surf_int *r = held.list) {
        held.list = r->next;
        r->next = nullptr;
        ATTRIB_INT *a = new ATTRIB_INT(const_cast<ELEM2D *>(e), r);
        a->set_first_side(first ? 1 : 0);
        current.append(a);
    }
    NODE *nodes[3] = {e->index_node(0), e->index_node(1), e->index_node(2)};
    for (int j = 0; j < 3; ++j) {
        if (element_details())
            obri_fprintf(debug_file_ptr, "side %d, neighbour %p\n", j, (void const *)e->index_element(j));
        // The side normal points out of the triangle, so a positive distance from the side's node
        // means outside in the tests below.
        plane const side = elem_side_plane(e, j);
        chain next;
        // Each attribute is unlinked before it is cut or moved on, because append follows next to
        // find the new tail.
        for (ATTRIB_INT *s = current.head; s != nullptr;) {
            ATTRIB_INT *after = s->next();
            s->set_next(nullptr);
            if (after != nullptr)
                after->set_previous(nullptr);
            surf_surf_int *rec = s->ss_int();
            curve *cur = rec ? rec->int_curve : nullptr;
            if (cur == nullptr) {
                // A point: kept while it lies inside the side.
                position const p = rec && rec->start_term ? rec->start_term->point : position(0, 0, 0);
                if (rec && rec->start_term && (p - nodes[j]->coords()) % side.normal <= resabs)
                    next.append(s);
                else
                    s->lose();
                s = after;
                continue;
            }
            // A closed curve is searched over one whole period from its start parameter, so
            // crossings anywhere on the turn are found.
            double const t1 = cur->periodic() ? rec->start_param + cur->param_period() : rec->end_param;
            curve_bounds bounds(rec->start_term ? &rec->start_term->point : nullptr, rec->start_param,
                                rec->end_term ? &rec->end_term->point : nullptr, t1);
            curve_surf_int *hits = int_cur_sur(*cur, side, bounds, NULL_REF);
            if (hits != nullptr) {
                next.append(split_int_at_side(hits, s, j, nodes[j], nodes[(j + 1) % 3], e));
                crossed = 1;
            } else if ((int_curve_test_point(*cur, bounds) - nodes[j]->coords()) % side.normal > 0.0) {
                s->lose();
            } else {
                next.append(s);
            }
            s = after;
        }
        current = next;
    }
    if (!crossed) {
        current.lose_all();
        return nullptr;
    }
    if (current.head == nullptr)
        return nullptr;
    // A single piece ends up linked to itself. Nothing that walks to a null next may run on the
    // chain after this.
    current.tail->set_next(current.head);
    current.head->set_previous(current.tail);
    return current.head;
}

template <class F>
ATTRIB_INT *elem_surf(ELEM2D const *e, int first, F intersect) {
    check_tri3_element(e);
    plane const ep = elem_plane(e);
    ssi_list_owner held(intersect(ep));
    if (held.list == nullptr)
        return nullptr;
    if (held.list->left_containment[0] == surf_coincident) {
        // One coincidence record: the rest, if any, go.
        surf_surf_int *r = held.list;
        // The first record is unlinked before it goes to the attribute, so that held deletes only
        // the others.
        held.list = r->next;
        r->next = nullptr;
        std::unique_ptr<surf_surf_int> own(r);
        ATTRIB_INT *a = new ATTRIB_INT(const_cast<ELEM2D *>(e), own.release());
        return a;
    }
    return trim_int_to_element(held.release(), e, first);
}

}  // namespace

ATTRIB_INT *int_elem_surf(ELEM2D const *e, plane const &sf, int first, box const &region) {
    return elem_surf(e, first, [&](plane const &ep) {
        ssi_list_owner held(first ? int_plane_plane(ep, sf, region) : int_plane_plane(sf, ep, region));
        surf_surf_int *r = held.list;
        if (r == nullptr || r->left_containment[0] == surf_coincident || is_null_ref(region) ||
            r->int_curve == nullptr || r->int_curve->type() != 1)
            return held.release();
        // The line is bounded to the region.
        straight *line = static_cast<straight *>(r->int_curve);
        // Projecting the box on the line's direction and subtracting the root's projection gives
        // line parameters. For a box from 2 to 5 along x and a line along x with its root at 1,
        // the range is 1 to 4. A slanting line may still reach a little beyond the box.
        vector const root = line->root_point - position(0, 0, 0);
        interval const range = (region % line->direction) - (root % line->direction);
        if (!range.bounded())
            return held.release();
        line->limit(range);
        surf_surf_term *start = new surf_surf_term(line->eval_position(range.start_pt()));
        // The record's use of each new term is counted by hand, matching the remove() on the terms
        // replaced. With a start term present, trim_int_to_element also keeps a segment that
        // crosses no side but lies inside the triangle.
        start->add();
        surf_surf_term *end = new surf_surf_term(line->eval_position(range.end_pt()));
        end->add();
        if (r->start_term)
            r->start_term->remove();
        if (r->end_term)
            r->end_term->remove();
        r->start_term = start;
        r->end_term = end;
        r->start_param = range.start_pt();
        r->end_param = range.end_pt();
        return held.release();
    });
}

// The plane is passed first whatever the order of the surfaces, so the flag carries that order
// instead.
ATTRIB_INT *int_elem_surf(ELEM2D const *e, cone const &sf, int first, box const &region) {
    return elem_surf(e, first, [&](plane const &ep) { return int_plane_cone(ep, sf, first ? 0 : 1, region); });
}

ATTRIB_INT *int_elem_surf(ELEM2D const *e, sphere const &sf, int first, box const &region) {
    return elem_surf(e, first, [&](plane const &ep) { return int_plane_sphere(ep, sf, first ? 0 : 1, region); });
}

ATTRIB_INT *int_elem_surf(ELEM2D const *e, torus const &sf, int first, box const &region) {
    return elem_surf(e, first, [&](plane const &ep) { return int_plane_torus(ep, sf, first ? 0 : 1, region); });
}

ATTRIB_INT *int_elem_surf(ELEM2D const *e, spline const &sf, int first, box const &region) {
    return elem_surf(e, first, [&](plane const &ep) { return int_plane_spline(ep, sf, first ? 0 : 1, region); });
}
