/*
 * Finds where the boundary of a face meets another surface and records those meetings along the
 * intersection curves of the two. Each coedge's edge is intersected with the surface, hits close
 * together are grouped into edge records, and these are matched against the curves to give face
 * records sorted by curve parameter. Curves and headers are walked in step, so the headers must
 * stand in the order of the curves. The edge records are kept until the face records of all loops
 * have been merged, because the face records point to them; then those pointers are cleared and
 * the edge records freed.
 */
#include "intersct/kerndata/makeint/face_surf_int.h"

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/classify_ff.h"
#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/fuzzy_group.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kerndata/makeint/merge_ff.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool traced_from(int level) { return makeint_module_header.level >= (uint32_t)level && debug_file_ptr; }
bool traced_above(int level) { return makeint_module_header.level > (uint32_t)level && debug_file_ptr; }

transf const *as_pointer(transf const &tr) { return is_null_ref(tr) ? nullptr : &tr; }

bool coincident(int r) { return r == cur_surf_coincident || r == cur_surf_dummy_coin; }

void delete_cs_list(curve_surf_int *l) {
    while (l) {
        curve_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

// A list held while work on it may raise.
struct cs_list_owner {
    curve_surf_int *list = nullptr;
    ~cs_list_owner() { delete_cs_list(list); }
    // Hands the list over and empties the holder, so the destructor has nothing left to free.
    curve_surf_int *release() {
        curve_surf_int *l = list;
        list = nullptr;
        return l;
    }
};

struct ff_list_owner {
    face_face_int *list = nullptr;
    ~ff_list_owner() { delete_ff_int_list(list); }
    face_face_int *release() {
        face_face_int *l = list;
        list = nullptr;
        return l;
    }
};

struct ef_list_owner {
    edge_face_int *list = nullptr;
    ~ef_list_owner() { delete_ef_int_list(list); }
    edge_face_int *release() {
        edge_face_int *l = list;
        list = nullptr;
        return l;
    }
};

face_face_int *construct_ff_int(edge_face_int *ef, COEDGE *coedge, transf const &tr, double t,
                                surf_surf_int const *ci, unsigned index, int where) {
    // The record starts as on the boundary with no tangency, and classify_ff_int then sets what it
    // can find out. The pointer is held so that a raise there does not leak the record.
    std::unique_ptr<face_face_int> ff(new face_face_int(t, ef, coedge, cont_on, tan_none));
    classify_ff_int(ff.get(), tr, ci, (int)index, where);
    return ff.release();
}

// The curve's range for the edge-along-curve test: a term's parameter, else the range's end;
// an unbounded end is cut where the curve leaves the region.
bool curve_span(surf_surf_int const *ci, box const &region, double &s, double &e) {
    curve const *c = ci->int_curve;
    interval range = c->param_range();
    if (!range.finite() && !is_null_ref(region))
        range = c->param_range(region);
    bool const has_s = ci->start_term || range.bounded_below();
    bool const has_e = ci->end_term || range.bounded_above();
    // Both ends are needed, because the caller takes the midpoint of the span. A curve still
    // unbounded after the cut by the region is passed over.
    if (!has_s || !has_e)
        return false;
    s = ci->start_term ? ci->start_param : range.start_pt();
    e = ci->end_term ? ci->end_param : range.end_pt();
    return true;
}

// The whole curve lies along the coedge's edge: two records just beyond its ends, on the
// boundary, so that no piece of it counts as inside.
void edge_along_curves(COEDGE *coedge, transf const &tr, surf_surf_int *curves, ff_header *headers,
                       box const &region) {
    EDGE *edge = coedge->edge();
    if (edge->geometry() == nullptr)
        return;
    std::unique_ptr<curve> ec(edge->geometry()->trans_curve(tr, edge->sense()));
    interval const edge_range = edge->param_range();
    for (; curves && headers; curves = curves->next, headers = headers->next) {
        // Only a curve without records is handled here; one that has them is already divided where
        // the boundary meets it.
        if (headers->ff_list || curves->int_curve == nullptr)
            continue;
        curve const *ic = curves->int_curve;
        double s = 0.0, e = 0.0;
        if (!curve_span(curves, region, s, e))
            continue;
        // The midpoint stands for the whole curve: if it lies on the edge's curve at a parameter
        // within the edge's range, the edge is taken to run along the curve.
        double const mid = (s + e) * 0.5;
        position const P = ic->eval_position(mid);
        parameter u;
        if (!ec->test_point(P, NULL_REF, u))
            continue;
        double t = u;
        // The parameter found may be whole periods away from the edge's range. With a period of
        // 6.28 and an edge from 5 to 7, a parameter of 0.5 becomes 6.78 and passes the range test
        // below.
        if (ec->periodic() && edge_range.finite()) {
            double const period = ec->param_period();
            if (period > 0.0) {
                while (t < edge_range.start_pt() - resabs)
                    t += period;
                while (t > edge_range.end_pt() + resabs)
                    t -= period;
            }
        }
        if (!(edge_range >> t))
            continue;
        // The edge's sense went into trans_curve, so only the coedge's sense is left to apply
        // before the direction is compared with that of the intersection curve.
        vector d = ec->eval_direction(t);
        if (coedge->sense() != 0)
            d = -d;
        tangency const g = d % ic->eval_direction(mid) > 0.0 ? tan_tangent : tan_antitangent;
        // For a span from 0 to 4 the records stand at -1 and 5, linked in ascending order like the
        // other face lists. They come from no single crossing, so their edge record is null.
        face_face_int *before = new face_face_int(s - 1.0, nullptr, coedge, cont_on, g);
        before->int_point = ic->eval_position(s - 1.0);
        headers->ff_list = before;
        face_face_int *after = new face_face_int(e + 1.0, nullptr, coedge, cont_on, g);
        after->int_point = ic->eval_position(e + 1.0);
        before->next = after;
        if (traced_from(30))
            obri_fprintf(debug_file_ptr, "edge_ff_int: edge along the curve, %s\n", tangency_name(g));
    }
}

// The coedge's records on every curve, the list updated in place so that its owner always
// holds every record made.
void edge_ff_int_in_place(edge_face_int *&list, COEDGE *coedge, transf const &tr, surf_surf_int *curves,
                          ff_header *headers, unsigned index, box const &region) {
    EDGE *edge = coedge->edge();
    bool const point_edge = edge->geometry() == nullptr && edge->start() == edge->end();
    surf_surf_int *ci = curves;
    for (ff_header *h = headers; ci && h; ci = ci->next, h = h->next) {
        // The ends depend only on the curve, so they are worked out once and used for every edge
        // record matched against it.
        curve_ends const ends = make_curve_ends(ci);
        edge_face_int **link = &list;
        while (*link) {
            edge_face_int *ef = *link;
            if (traced_above(34)) {
                obri_fprintf(debug_file_ptr, "edge_ff_int: matching ");
                ef->debug(debug_file_ptr);
                debug_newline(debug_file_ptr);
            }
            if (ef->cs_int == nullptr || !ef->cs_int->fuzzy) {
                face_face_int *made = make_ff_int(ef, coedge, tr, ci, ends, index);
                while (made) {
                    // The next pointer is saved first, because insert_ff_int either relinks the
                    // record or deletes it as a duplicate.
                    face_face_int *next = made->next;
                    made->next = nullptr;
                    h->ff_list = insert_ff_int(made, h->ff_list);
                    made = next;
                }
                link = &ef->next;
                continue;
            }
            // The parameter identifies the group. After the call the records that carry it are
            // stepped over together, so a group of several records is processed once for this
            // curve.
            double const group_param = ef->cs_int->param;
            process_fuzzy_group(*link, coedge, tr, ci, ends, h, index, region);
            while (*link && (*link)->cs_int && (*link)->cs_int->param == group_param)
                link = &(*link)->next;
        }
        // The auxiliary intersections belong to the work on one curve. They are freed here so that
        // the next curve starts without them.
        for (edge_face_int *ef = list; ef; ef = ef->next) {
            delete_cs_list(ef->aux_cs_ints);
            ef->aux_cs_ints = nullptr;
        }
        // An edge without geometry that meets a curve record without a curve offers no direction
        // to classify by. The records are therefore set outright to on, tangent and sure.
        if (ci->int_curve == nullptr && point_edge)
            for (face_face_int *f = h->ff_list; f; f = f->next) {
                f->before_cont = f->after_cont = cont_on;
                f->before_unsure = f->after_unsure = 0;
                f->tangency_kind = tan_tangent;
            }
    }
    // The edge lies in the surface between two records when it leaves the first coincident and
    // reaches the second coincident. A closed edge may have a single record, which then serves as
    // both.
    if (list && list->cs_int && coincident(list->cs_int->high_rel)) {
        edge_face_int const *second = list->next;
        if (second == nullptr && edge->start() == edge->end())
            second = list;
        if (second && second->cs_int && coincident(second->cs_int->low_rel))
            edge_along_curves(coedge, tr, curves, headers, region);
    }
}

// The coedges of one loop; each coedge's records are put in front of result as soon as they
// are made.
void loop_surf_int(LOOP *loop, transf const &tr, surface const &sf, surf_surf_int *curves, ff_header *headers,
                   box const &region, edge_face_int *&result) {
    for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
        COEDGE *coedge = w.current();
        EDGE *edge = coedge->edge();
        if (edge == nullptr)
            continue;
        // The edge's curve and box are also taken through tr, so the end points must be moved into
        // the same space before they can serve as bounds.
        position const sp = edge->start_pos() * tr, ep = edge->end_pos() * tr;
        curve_bounds bounds(&sp, edge->start_param(), &ep, edge->end_param());
        cs_list_owner cs;
        if (edge->geometry()) {
            box const eb = get_edge_box(edge, as_pointer(tr));
            // If either box tests false no intersection is attempted; the list stays null and the
            // coedge adds no records.
            if (eb && region) {
                std::unique_ptr<curve> ec(edge->geometry()->trans_curve(tr, edge->sense()));
                cs.list = int_cur_sur(*ec, sf, bounds, eb & region);
            }
        } else {
            // New records go in front of the list, so the end is tested before the start. If both
            // lie on the surface, the list reads 0.0 and then 1.0, in ascending order.
            if (sf.test_point(ep))
                cs.list = new curve_surf_int(cs.list, ep, 1.0, cur_surf_unknown, cur_surf_unknown);
            if (sf.test_point(sp))
                cs.list = new curve_surf_int(cs.list, sp, 0.0, cur_surf_unknown, cur_surf_unknown);
        }
        edge_face_int *own = make_ef_int_list(cs.release(), edge, bounds);
        if (own == nullptr)
            continue;
        // However the coedge's work ends, its list goes in front of the result.
        struct put_in_front {
            // References are held because the matching may change the head of own; the destructor
            // must see the head as it is at that moment. The face records made from these edge
            // records still point to them, so they have to live on in result.
            edge_face_int *&own, *&result;
            ~put_in_front() {
                if (own == nullptr)
                    return;
                edge_face_int *l = own;
                while (l->next)
                    l = l->next;
                l->next = result;
                result = own;
                own = nullptr;
            }
        } const guard{own, result};
        edge_ff_int_in_place(own, coedge, tr, curves, headers, 0, region);
    }
}

}  // namespace

// Gathers the ends that a boundary point can be matched against. The bounds of the curve's range
// are taken first and a term overrides them. A periodic curve gets ends from its terms alone,
// since the limits of its range are not ends of the curve. A null record gives the default ends.
curve_ends make_curve_ends(surf_surf_int const *ci) {
    curve_ends ends;
    if (ci == nullptr)
        return ends;
    curve const *c = ci->int_curve;
    if (c && !c->periodic()) {
        interval const range = c->param_range();
        if (range.bounded_below()) {
            ends.has_start = 1;
            ends.start_param = range.start_pt();
        }
        if (range.bounded_above()) {
            ends.has_end = 1;
            ends.end_param = range.end_pt();
        }
    }
    if (ci->start_term) {
        ends.has_start = 1;
        ends.start_param = ci->start_param;
        ends.start_point = ci->start_term->point;
    } else if (ends.has_start) {
        // Without a term, has_start can only have come from the curve's range, so c is not null
        // here.
        ends.start_point = c->eval_position(ends.start_param);
    }
    if (ci->end_term) {
        ends.has_end = 1;
        ends.end_param = ci->end_param;
        ends.end_point = ci->end_term->point;
    } else if (ends.has_end) {
        ends.end_point = c->eval_position(ends.end_param);
    }
    return ends;
}

// Tests whether p lies on the curve within its terms, and gives the parameter shifted into that
// stretch. t may have been changed even when the answer is false, so it is to be read only on
// true.
bool ef_point_on_curve(position const &p, surf_surf_int const *ci, double &t) {
    curve const *c = ci ? ci->int_curve : nullptr;
    if (c == nullptr)
        return false;
    parameter found;
    if (!c->test_point(p, NULL_REF, found))
        return false;
    t = found;
    if (!ci->start_term && !ci->end_term)
        return true;
    double const period = c->periodic() ? c->param_period() : 0.0;
    // The parameter is first brought into the base range, then lowered to the end term, then
    // raised to the start term. With a range of 0 to 6.28 and terms at -1 and 1, 6 becomes -0.28
    // and is accepted; 3 drops to -3.28, is raised back to 3 and fails the end test.
    if (period > 0.0) {
        interval const range = c->param_range();
        if (range.finite()) {
            while (t < range.start_pt() - resnor)
                t += period;
            while (t > range.end_pt() - resnor)
                t -= period;
        }
        if (ci->end_term)
            while (t > ci->end_param)
                t -= period;
    }
    if (ci->start_term) {
        // Dividing the distance tolerance by the curve's speed turns it into a parameter
        // tolerance: at speed 10 the slack is resabs / 10. At zero speed no slack is given, which
        // avoids a division by zero.
        double const speed = c->eval_deriv_len(ci->start_param);
        double const s = speed > 0.0 ? ci->start_param - resabs / speed : ci->start_param;
        if (t < s) {
            if (period <= 0.0)
                return false;
            while (t < s)
                t += period;
        }
    }
    if (ci->end_term) {
        double const speed = c->eval_deriv_len(ci->end_param);
        double const e = speed > 0.0 ? ci->end_param + resabs / speed : ci->end_param;
        if (t > e)
            return false;
    }
    return true;
}

face_face_int *make_ff_int(edge_face_int *ef, COEDGE *coedge, transf const &tr, surf_surf_int const *ci,
                           curve_ends const &ends, unsigned index) {
    ff_list_owner made;
    // Both end tests are made, since on a closed curve one point can match the start and the end.
    // It then gets two records, one at each end's parameter.
    if (ends.has_start && (ef->int_point - ends.start_point).len() < resabs) {
        face_face_int *f = construct_ff_int(ef, coedge, tr, ends.start_param, ci, index, ff_at_start_term);
        f->next = made.list;
        made.list = f;
    }
    if (ends.has_end && (ef->int_point - ends.end_point).len() < resabs) {
        face_face_int *f = construct_ff_int(ef, coedge, tr, ends.end_param, ci, index, ff_at_end_term);
        f->next = made.list;
        made.list = f;
    }
    // The ends take precedence: a point within resabs of an end must not be recorded a second time
    // as inside the curve.
    if (made.list)
        return made.release();
    double t = 0.0;
    if (ci->int_curve && ef_point_on_curve(ef->int_point, ci, t))
        return construct_ff_int(ef, coedge, tr, t, ci, index, ff_inside_curve);
    return nullptr;
}

// Takes ownership of ff and keeps the list in ascending order of parameter. The caller must store
// the returned head, because ff may become the new first record.
face_face_int *insert_ff_int(face_face_int *ff, face_face_int *list) {
    face_face_int **link = &list;
    for (; *link; link = &(*link)->next) {
        face_face_int *r = *link;
        // The same crossing made again updates the record already in the list and is deleted, so
        // ff must not be used after the call.
        if (r->param == ff->param && r->before_ef_int == ff->before_ef_int && r->in_coedge == ff->in_coedge) {
            r->before_cont = ff->before_cont;
            r->after_cont = ff->after_cont;
            r->tangency_kind = ff->tangency_kind;
            delete ff;
            return list;
        }
        // The test is strict, so a record with an equal parameter goes behind those already there,
        // and the search for a duplicate covers all of them.
        if (r->param > ff->param)
            break;
    }
    ff->next = *link;
    *link = ff;
    return list;
}

edge_face_int *make_ef_int_list(curve_surf_int *list, EDGE *edge, curve_bounds const &bounds) {
    // Limits how far apart in parameter the hits of one group may be. On a closed edge from 0 to
    // 6.28, hits at both ends are the same point, but 6.28 exceeds 3.14, so they stay separate
    // groups.
    double const half = (bounds.end_param - bounds.start_param) * 0.5;
    // The records not yet grouped and the groups made are held: a raise at a new group frees both.
    cs_list_owner rest;
    rest.list = list;
    ef_list_owner made;
    edge_face_int *&head = made.list, **tail = &head;
    while (rest.list) {
        curve_surf_int *first = rest.list;
        curve_surf_int *last = first;
        // Distance is measured from the first hit of the group and not from the previous one, so a
        // row of close hits cannot stretch a group beyond resabs.
        while (last->next && (last->next->point - first->point).len() < resabs &&
               last->next->param - first->param <= half)
            last = last->next;
        edge_face_int *group = new edge_face_int(nullptr, edge, first);
        // The remaining list moves on only after the group has been made, so each hit has an owner
        // at the moment new may raise.
        rest.list = last->next;
        last->next = nullptr;
        *tail = group;
        tail = &group->next;
    }
    if (head == nullptr)
        return nullptr;
    auto low = [](curve_surf_int const *c) { return c->fuzzy ? c->low_param : c->param; };
    auto high = [](curve_surf_int const *c) { return c->fuzzy ? c->high_param : c->param; };
    // A group whose leading hit has a dummy coincidence on either side keeps its own point and
    // parameter and is not moved to a vertex.
    auto snappable = [](curve_surf_int const *c) {
        return c->low_rel != cur_surf_dummy_coin && c->high_rel != cur_surf_dummy_coin;
    };
    // A crossing on a curve computed a rounding step past the end of the edge still lies at its
    // vertex.
    auto at_end = [&](curve_surf_int const *c, double param, position const &point) {
        return (low(c) <= param && param <= high(c)) ||
               (edge->geometry() != nullptr && (c->point - point).len() < resabs);
    };
    // Only the first group is tested against the start of the edge and only the last against its
    // end, which relies on hits in ascending order. A single group faces both tests, and the end's
    // values stand if both succeed.
    curve_surf_int const *c = head->cs_int;
    if (bounds.start_kind != bound_none && snappable(c) && at_end(c, bounds.start_param, bounds.start_point)) {
        head->body_vertex = edge->start();
        head->int_point = bounds.start_point;
        head->param = bounds.start_param;
    }
    edge_face_int *tail_rec = head;
    while (tail_rec->next)
        tail_rec = tail_rec->next;
    c = tail_rec->cs_int;
    if (bounds.end_kind != bound_none && snappable(c) && at_end(c, bounds.end_param, bounds.end_point)) {
        tail_rec->body_vertex = edge->end();
        tail_rec->int_point = bounds.end_point;
        tail_rec->param = bounds.end_param;
    }
    return made.release();
}

// The list is worked on through a reference to this function's own copy of the pointer, so the
// caller must go on with the returned head.
edge_face_int *edge_ff_int(edge_face_int *list, COEDGE *coedge, transf const &tr, surf_surf_int *curves,
                           ff_header *headers, unsigned index, box const &region) {
    edge_ff_int_in_place(list, coedge, tr, curves, headers, index, region);
    return list;
}

void int_face_surf(FACE *face, transf const &tr, surface const &sf, surf_surf_int *curves, ff_header *headers,
                   box const &region) {
    int_loop_surf(face->loop(), tr, sf, curves, headers, region, 1);
}

void int_loop_surf(LOOP *loop, transf const &tr, surface const &sf, surf_surf_int *curves, ff_header *headers,
                   box const &region, int all_loops) {
    // Records left from an earlier call would be mixed with the new ones. The check comes before
    // the try block, so a raise here leaves those lists as they were.
    for (ff_header *h = headers; h; h = h->next)
        if (h->ff_list)
            sys_error(MULTI_CALL);
    if (traced_from(30))
        obri_fprintf(debug_file_ptr, "int_loop_surf: loop %s%s\n", loop ? "" : "NULL", all_loops ? ", all loops" : "");
    struct work {
        edge_face_int *efs = nullptr;
    } w;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        // The loops of the face from this one, bounded like a coedge ring.
        int const loops = all_loops ? reachable_loops(loop) : 1;
        LOOP *l = loop;
        for (int n = 0; l && n < loops; ++n, l = l->next())
            loop_surf_int(l, tr, sf, curves, headers, region, w.efs);
        surf_surf_int *ci = curves;
        for (ff_header *h = headers; ci && h; ci = ci->next, h = h->next) {
            face_face_int *raw = h->ff_list;
            // The header is emptied before the merge, so if that raises, the cleanup below does
            // not reach the raw records through it.
            h->ff_list = nullptr;
            h->ff_list = merge_ff_list(raw, ci, tr);
            // The edge records are freed just below, while the face records stay with the caller,
            // so their pointers must be cleared first.
            for (face_face_int *f = h->ff_list; f; f = f->next)
                f->before_ef_int = f->after_ef_int = nullptr;
        }
    // This block also runs when nothing was raised, so the edge records are freed either way. The
    // face lists are dropped only on an error, which leaves the caller with complete lists or
    // empty ones.
    EXCEPTION_CATCH(true)
        delete_ef_int_list(w.efs);
        w.efs = nullptr;
        if (error_no != 0)
            for (ff_header *h = headers; h; h = h->next) {
                delete_ff_int_list(h->ff_list);
                h->ff_list = nullptr;
            }
    EXCEPTION_END
    if (traced_from(30)) {
        bool const several = headers && headers->next;
        obri_fprintf(debug_file_ptr, "\nIntersection list%s:\n", several ? "s" : "");
        int n = 1;
        for (ff_header *h = headers; h; h = h->next, ++n) {
            if (several)
                obri_fprintf(debug_file_ptr, "Curve %d:\n", n);
            print_ff_int_list(h->ff_list, debug_file_ptr);
        }
    }
}
