/*
 * Merges face-face records that fall together on an intersection curve, and adds edge-face records
 * where such points lie on a fuzzy stretch of an edge. merge_ff_list takes over a linked list,
 * holds it in the array of a merge_work, carries records across a periodic seam and gathers groups
 * by parameter. A group at a body vertex is first joined there, arriving coedge to leaving coedge;
 * what remains is cut to at most two records. The curve's ends are settled last and the array is
 * linked up again.
 */
#include "intersct/kerndata/makeint/merge_ff.h"

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

double const pi = 3.1415926535898;
double const two_pi = 6.2831853071796;

// The two tests differ at the boundary: traced(34) needs level 35 or more, while traced_from(30)
// already prints at level 30. Both need an open debug file.
bool traced(int level) { return makeint_module_header.level > (uint32_t)level && debug_file_ptr; }
bool traced_from(int level) { return makeint_module_header.level >= (uint32_t)level && debug_file_ptr; }

// How strongly a containment describes a side: in beats everything, on all but in, unknown
// only out.
int preference(int k) {
    switch (k) {
    case cont_in:
        return 3;
    case cont_on:
        return 2;
    case cont_unknown:
        return 1;
    default:
        return 0;
    }
}

int32_t corner_containment(convexity v) {
    switch (v) {
    case convexity_concave:
        return cont_in;
    case convexity_convex:
        return cont_out;
    case convexity_cusp:
        return cont_unknown;
    default:
        sys_error(GRAZING_VERT_SMOOTH);
        return cont_unknown;
    }
}

bool has_curve(COEDGE const *c) { return c && c->edge() && c->edge()->geometry(); }

// A coedge of an edge without curve whose ends are one vertex.
bool point_edge(COEDGE const *c) { return !has_curve(c) && c->start() == c->end(); }

double edge_mid_param(COEDGE const *c) { return c->edge()->param_range().mid_pt(); }

// The record lies on the end half of its coedge (on the start half when start is set).
bool on_half(COEDGE const *c, double edge_param, bool start) {
    // The middle itself counts as upper. With an edge range of 0 to 10, parameter 8 is on the end
    // half of a forward coedge but on the start half of a reversed one, which runs from 10 down to
    // 0.
    bool const upper = edge_param >= edge_mid_param(c);
    bool const forward = c->sense() == 0;
    return start ? upper != forward : upper == forward;
}

// Null both for a record without an edge record before it and for one whose edge record names no
// vertex; group_vertex has to tell the two apart.
VERTEX *body_vertex_of(face_face_int const *f) { return f->before_ef_int ? f->before_ef_int->body_vertex : nullptr; }

// The combination of the leaving record m into the arriving record r.
void combine(face_face_int *r, face_face_int const *m) {
    // Both kinds are read before anything is written, since r is changed in place. The outcome
    // depends on them first: a tangent r keeps its before side and an antitangent r its after
    // side, unless the two records are tangent in opposite senses.
    int32_t const tr_ = r->tangency_kind, tm = m->tangency_kind;
    auto from_cusp = [&] {
        int32_t const k = corner_containment(test_face_cusp(r->in_coedge, m->out_coedge));
        r->before_cont = r->after_cont = k;
    };
    if (tr_ == tan_tangent) {
        if (tm != tan_antitangent) {
            r->after_cont = m->after_cont;
            return;
        }
        // Tangent against antitangent: the before sides of both records are compared, and the
        // missing after side is derived from them. If both are on, the curve is on the boundary
        // before the point and in the face after it, and no tangency remains.
        int32_t const rb = r->before_cont, mb = m->before_cont;
        if (rb == cont_on && mb == cont_on) {
            r->after_cont = cont_in;
            r->tangency_kind = tan_none;
        } else if (rb == cont_on) {
            r->after_cont = mirror_containment(mb);
        } else if (mb == cont_on) {
            r->after_cont = mirror_containment(rb);
            r->before_cont = cont_on;
            r->tangency_kind = tm;
        } else if (rb == cont_unknown || mb == cont_unknown) {
            r->before_cont = r->after_cont = cont_unknown;
        } else if (rb != mb) {
            from_cusp();
        } else {
            // Equal sides, neither on nor unknown, mean that the curve crosses at the corner: in
            // before gives out after, and out before gives in after. Unequal ones leave the choice
            // to the curvatures, through from_cusp.
            r->after_cont = rb == cont_in ? cont_out : cont_in;
            r->tangency_kind = tan_none;
        }
        return;
    }
    if (tr_ == tan_antitangent) {
        if (tm != tan_tangent) {
            r->before_cont = m->before_cont;
            return;
        }
        // The mirror case of the one above, with before and after exchanged: the after sides are
        // compared and the before side is derived.
        int32_t const ra = r->after_cont, ma = m->after_cont;
        if (ra == cont_on && ma == cont_on) {
            r->before_cont = cont_in;
            r->tangency_kind = tan_none;
        } else if (ra == cont_on) {
            r->before_cont = mirror_containment(ma);
        } else if (ma == cont_on) {
            r->before_cont = mirror_containment(ra);
            r->after_cont = cont_on;
            r->tangency_kind = tm;
        } else if (ra == cont_unknown || ma == cont_unknown) {
            r->before_cont = r->after_cont = cont_unknown;
        } else if (ra != ma) {
            from_cusp();
        } else {
            r->before_cont = ra == cont_in ? cont_out : cont_in;
            r->tangency_kind = tan_none;
        }
        return;
    }
    if (tm == tan_tangent) {
        r->after_cont = m->after_cont;
        r->tangency_kind = tan_tangent;
        return;
    }
    if (tm == tan_antitangent) {
        r->before_cont = m->before_cont;
        r->tangency_kind = tan_antitangent;
        return;
    }
    // Neither record is tangent from here on. A side on which both agree is kept, and a side on
    // which they differ is decided by the corner. For example, out/in with out/out keeps out
    // before and takes the corner's answer after.
    bool const same_before = r->before_cont == m->before_cont, same_after = r->after_cont == m->after_cont;
    if (same_before && same_after)
        return;
    // An unknown side cannot be settled by the corner, so it stays unknown and makes the other
    // side unknown too, unless both records agree there.
    if (r->before_cont == cont_unknown || m->before_cont == cont_unknown) {
        r->before_cont = cont_unknown;
        if (!same_after)
            r->after_cont = cont_unknown;
        return;
    }
    if (r->after_cont == cont_unknown || m->after_cont == cont_unknown) {
        r->after_cont = cont_unknown;
        if (!same_before)
            r->before_cont = cont_unknown;
        return;
    }
    int32_t const common_before = r->before_cont, common_after = r->after_cont;
    int32_t k;
    // Two different coedges of one edge mean that the loop turns back along that edge, so the face
    // lies all round the vertex and the disputed side is in. No corner angle is measured then.
    if (r->in_coedge != m->out_coedge && r->in_coedge->edge() == m->out_coedge->edge())
        k = cont_in;
    else
        k = corner_containment(test_face_vertex(r->in_coedge, m->out_coedge));
    r->before_cont = same_before ? common_before : k;
    r->after_cont = same_after ? common_after : k;
}

// The angle from datum to a about n, or false when both components vanish.
bool angle_about(unit_vector const &datum, unit_vector const &a, unit_vector const &n, double &angle) {
    // The two products are proportional to the sine and cosine of the angle, so atan2 gives it
    // with its sign. A negative angle gets a full turn, -pi/2 becoming 3pi/2, but one within
    // resnor below zero stays near zero, so that rounding does not turn a coincident direction
    // into a full circle.
    double const y = (datum * a) % n, x = datum % a;
    if (y == 0.0 && x == 0.0)
        return false;
    angle = atan2(y, x);
    if (angle < -resnor)
        angle += two_pi;
    return true;
}

// The side of a record along its own edge, with the tangency that goes with it.
int32_t arriving_side(face_face_int const *f) { return f->tangency_kind != tan_tangent ? f->after_cont : f->before_cont; }
// The side that arriving_side does not take: after for a tangent record, before for the others.
int32_t leaving_side(face_face_int const *f) { return f->tangency_kind != tan_tangent ? f->before_cont : f->after_cont; }

// The records of one list while it is merged: every record is in recs (a freed one leaves a
// null), so that an error frees them all.
class merge_work {
public:
    std::vector<face_face_int *> recs;
    // May be null: seam and ends then do nothing, and the grouping tolerance falls back to resnor.
    surf_surf_int const *ci;
    // Held by reference, so the transformation must outlive the work.
    transf const &tr;

    merge_work(surf_surf_int const *c, transf const &t) : ci(c), tr(t) {}
    // Leaves a null in place of closing the gap, because the group functions go on using the
    // indices i and j; compact removes the nulls afterwards.
    void free(size_t i) {
        delete recs[i];
        recs[i] = nullptr;
    }
    void free_all() {
        for (face_face_int *&f : recs) {
            delete f;
            f = nullptr;
        }
    }
    void seam();
    // Works on recs[i, j); answers the index after what the group left.
    size_t group(size_t i, size_t j, double tol);
    VERTEX *group_vertex(size_t i, size_t j) const;
    void join_at_vertex(size_t i, size_t j, VERTEX *v, double tol);
    void keep_best(size_t i, size_t j);
    void ends();
    void compact();
    face_face_int *relink();
};

// On a closed curve one point can be found both at the start and at the end of the range. Where
// the first record is at the start, those near the end are moved in front of it, one range length
// lower, so that the grouping sees them together. On a range of 0 to 10, a record at 10 goes to
// the front with parameter 0.
void merge_work::seam() {
    curve const *c = ci ? ci->int_curve : nullptr;
    if (c == nullptr || !c->periodic() || recs.empty())
        return;
    interval const range = c->param_range();
    if (!range.finite())
        return;
    double const tol = ff_curve_tol(ci, range.start_pt());
    if (!(recs.front()->param < range.start_pt() + tol))
        return;
    size_t k = recs.size();
    while (k > 0 && recs[k - 1]->param > range.end_pt() - tol)
        --k;
    // Nothing lies near the end, or everything does; there is no second set to bring together in
    // either case.
    if (k == recs.size() || k == 0)
        return;
    double const length = range.length();
    std::vector<face_face_int *> moved(recs.begin() + (long)k, recs.end());
    for (face_face_int *f : moved)
        f->param -= length;
    recs.resize(k);
    recs.insert(recs.begin(), moved.begin(), moved.end());
    if (traced_from(30))
        obri_fprintf(debug_file_ptr, "merge_ff_list: %d records moved across the seam\n", (int)moved.size());
}

void merge_work::join_at_vertex(size_t i, size_t j, VERTEX *v, double tol) {
    face_face_int *head = recs[i], *last = recs[j - 1];
    // Only a group at a terminated end of the curve is tested for a singular point, and one record
    // stands for the whole group. A normal of length zero at the vertex is the sign of it.
    face_face_int *tested = nullptr;
    if (i == 0 && ci && ci->start_term && fabs(head->param - ci->start_param) <= tol)
        tested = head;
    else if (j == recs.size() && ci && ci->end_term && fabs(last->param - ci->end_param) <= tol)
        tested = last;
    bool singular = false;
    if (tested && tested->in_coedge) {
        COEDGE *c = tested->in_coedge;
        unit_vector const n = c->end() == v ? coedge_end_norm(c, tr, nullptr, tr) : coedge_start_norm(c, tr, nullptr, tr);
        singular = n.len() == 0.0;
        if (traced_from(30))
            obri_fprintf(debug_file_ptr, "merge_ff_list: singularity test %s\n", singular ? "singular" : "regular");
    }
    for (size_t r = i; r < j; ++r) {
        face_face_int *R = recs[r];
        // Different in and out coedges mark a record that has been joined already; such a record
        // is passed over both here and in the search for a partner.
        if (R == nullptr || R->in_coedge != R->out_coedge)
            continue;
        COEDGE *c = R->in_coedge;
        if (c == nullptr || c->end() != v || !has_curve(c))
            continue;
        // A closed edge starts and ends at v, so the vertex alone does not tell arriving from
        // leaving; the half of the edge on which the record lies decides.
        if (c->start() == v && !on_half(c, R->in_edge_param, false))
            continue;
        // The walk goes round the loop from the arriving coedge to the first one that is not a
        // point edge. match is the record on that coedge. leaving is the first record met on a
        // point edge passed on the way, if there was one; further records on point edges are
        // freed.
        size_t match = j, leaving = j;
        COEDGE *a = c->next();
        // A loop is bounded by its coedges: stop when the search comes round.
        for (int steps = 0; a && a != c && steps < 1000000; ++steps, a = a->next()) {
            bool const along_point = point_edge(a);
            size_t first = j;
            for (size_t m = i; m < j; ++m) {
                face_face_int *M = recs[m];
                if (m == r || M == nullptr || M->in_coedge != M->out_coedge || M->out_coedge != a)
                    continue;
                if (!along_point && a->end() == v && !on_half(a, M->out_edge_param, true))
                    continue;
                if (along_point) {
                    if (first == j && leaving == j)
                        first = leaving = m;
                    else
                        free(m);
                } else {
                    first = m;
                    break;
                }
            }
            if (!along_point) {
                match = first;
                break;
            }
        }
        // Without a partner on the next real coedge the record stays as it is, and keep_best deals
        // with it later.
        if (match == j || a == nullptr || a == c)
            continue;
        if (leaving == j)
            leaving = match;
        face_face_int *M = recs[match], *L = recs[leaving];
        if (L == nullptr)
            sys_error(FF_MERGE_FAILURE);
        // At a singular point the containments of the two records are not combined; the curve's
        // direction is measured against the corner instead.
        if (singular)
            analyse_singularity(ci, R, M, tr);
        else
            combine(R, M);
        // The containment came from the match, but the edge parameter and edge record come from
        // leaving, which is the point edge's record when one was passed. As in combine, an
        // antitangent record takes the leaving edge on its before side, the others on their after
        // side.
        R->out_coedge = a;
        R->out_edge_param = L->out_edge_param;
        if (R->tangency_kind == tan_antitangent)
            R->before_ef_int = L->after_ef_int;
        else
            R->after_ef_int = L->after_ef_int;
        if (traced_from(30)) {
            obri_fprintf(debug_file_ptr, "merge_ff_list: merged\n");
            print_ff_int(R, debug_file_ptr);
        }
        if (leaving != match)
            free(leaving);
        free(match);
    }
}

// Cuts the group to the record that best describes the curve before the point and the one that
// best describes it after; one record may be both. With out/in and in/out the second is B and the
// first is A, and both stay. Equal strength on the chosen side is decided by the other side.
void merge_work::keep_best(size_t i, size_t j) {
    face_face_int *B = nullptr, *A = nullptr;
    for (size_t r = i; r < j; ++r) {
        face_face_int *f = recs[r];
        if (f == nullptr)
            continue;
        if (B == nullptr) {
            B = A = f;
            continue;
        }
        // Two records that are both in on one side must agree on the other. The check raises
        // before any record is freed or moved, so free_all still finds all of them in the array.
        if (f->before_cont == cont_in && B->before_cont == cont_in && f->after_cont != B->after_cont)
            sys_error(CONT_CRUMBLE);
        if (preference(f->before_cont) > preference(B->before_cont) ||
            (f->before_cont == B->before_cont && preference(f->after_cont) > preference(B->after_cont)))
            B = f;
        if (f->after_cont == cont_in && A->after_cont == cont_in && f->before_cont != A->before_cont)
            sys_error(CONT_CRUMBLE);
        if (preference(f->after_cont) > preference(A->after_cont) ||
            (f->after_cont == A->after_cont && preference(f->before_cont) > preference(A->before_cont)))
            A = f;
    }
    // The before-record is followed by the after-record.
    size_t slot = i;
    for (size_t r = i; r < j; ++r) {
        face_face_int *f = recs[r];
        if (f != nullptr && f != A && f != B)
            free(r);
        // The whole range is emptied first, and B and A then go into its first places, whatever
        // order they had before.
        recs[r] = nullptr;
    }
    recs[slot++] = B;
    if (A != B)
        recs[slot] = A;
    if (traced_from(30)) {
        obri_fprintf(debug_file_ptr, "merge_ff_list: kept\n");
        print_ff_int(B, debug_file_ptr);
        if (A != B)
            print_ff_int(A, debug_file_ptr);
    }
}

// A group whose records disagree on the body vertex: those naming none are at the one vertex
// the others name when their edge ends there (a crossing found just beyond a corner, where the
// other edge's crossing was put on the vertex). Two vertices, or a record elsewhere, raise.
VERTEX *merge_work::group_vertex(size_t i, size_t j) const {
    VERTEX *v = nullptr;
    for (size_t r = i; r < j; ++r) {
        VERTEX *b = body_vertex_of(recs[r]);
        if (b && v && b != v)
            sys_error(BODY_VERTEX_CRUMBLE);
        if (b)
            v = b;
    }
    for (size_t r = i; r < j; ++r) {
        face_face_int const *f = recs[r];
        if (body_vertex_of(f))
            continue;
        EDGE const *e = f->before_ef_int ? f->before_ef_int->edge : nullptr;
        if (e == nullptr || (e->start() != v && e->end() != v))
            sys_error(BODY_VERTEX_CRUMBLE);
    }
    return v;
}

size_t merge_work::group(size_t i, size_t j, double tol) {
    face_face_int *head = recs[i], *last = recs[j - 1];
    // The caller limits how far a record may lie above the head, so this catches a last record
    // that lies too far below it, that is, a list out of parameter order.
    if (fabs(last->param - head->param) > tol)
        sys_error(TOLERANCE_CRUMBLE);
    // If all records name the same vertex, or none does, that answer stands. group_vertex is asked
    // only when one of them differs from the last.
    VERTEX *v = body_vertex_of(last);
    for (size_t r = i; r + 1 < j; ++r)
        if (body_vertex_of(recs[r]) != v) {
            v = group_vertex(i, j);
            break;
        }
    if (traced_from(30))
        obri_fprintf(debug_file_ptr, "merge_ff_list: group of %d records%s\n", (int)(j - i), v ? " at a body vertex" : "");
    if (v)
        join_at_vertex(i, j, v, tol);
    // Joining may have freed records, so the survivors are counted; a single one needs no choice.
    size_t left = 0;
    for (size_t r = i; r < j; ++r)
        left += recs[r] != nullptr;
    if (left > 1)
        keep_best(i, j);
    return j;
}

void merge_work::compact() {
    size_t k = 0;
    for (face_face_int *f : recs)
        if (f)
            recs[k++] = f;
    recs.resize(k);
}

// Nothing of the curve lies before its start or after its end, so the outer side of a record found
// there becomes out. A periodic curve has such ends only where a terminator sets them; an open one
// also has those of its own range.
void merge_work::ends() {
    if (recs.empty() || ci == nullptr)
        return;
    curve const *c = ci->int_curve;
    interval range = c && !c->periodic() ? c->param_range() : unbounded_interval();
    if (ci->start_term)
        range &= interval(finite_below_interval, ci->start_param, NULL_REF);
    if (ci->end_term)
        range &= interval(finite_above_interval, NULL_REF, ci->end_param);
    if (range.bounded_below() && fabs(recs.front()->param - range.start_pt()) <= resnor)
        recs.front()->before_cont = cont_out;
    if (range.bounded_above() && fabs(recs.back()->param - range.end_pt()) <= resnor)
        recs.back()->after_cont = cont_out;
}

face_face_int *merge_work::relink() {
    face_face_int *head = nullptr, **link = &head;
    for (face_face_int *f : recs) {
        *link = f;
        link = &f->next;
    }
    *link = nullptr;
    // The records now belong to the returned list; emptying the array keeps a later free_all from
    // deleting them.
    recs.clear();
    return head;
}

}  // namespace

char const *convexity_name(int k) {
    static char const *const names[] = {"concave", "smooth", "convex", "cusp"};
    // Indexed by the value of the convexity, so the order of the names must follow it; any other
    // number gives a question mark.
    return k >= 0 && k < 4 ? names[k] : "?";
}

// Turns the distance resabs into a parameter step at t: where the curve moves 2 units per unit of
// parameter, the answer is half of resabs. Without a curve, or where its speed is zero, resnor is
// used.
double ff_curve_tol(surf_surf_int const *ci, double t) {
    if (ci == nullptr || ci->int_curve == nullptr)
        return resnor;
    double const speed = ci->int_curve->eval_deriv_len(t);
    return speed > 0.0 ? resabs / speed : resnor;
}

// Takes ownership of the list: if an error is raised, the records are deleted, and otherwise they
// come back merged. The list should be in ascending parameter order, since grouping looks only at
// neighbours.
face_face_int *merge_ff_list(face_face_int *list, surf_surf_int const *ci, transf const &tr) {
    if (list == nullptr)
        return nullptr;
    merge_work w(ci, tr);
    face_face_int *result = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (face_face_int *f = list; f;) {
            face_face_int *next = f->next;
            // The record goes into the array before list moves past it, so at an error it can be
            // found through one of them, and the clean-up frees both.
            w.recs.push_back(f);
            f->next = nullptr;
            list = next;
            f = next;
        }
        if (traced(34)) {
            // Printed from the array: relinking would hand the records out of the work.
            obri_fprintf(debug_file_ptr, "merge_ff_list: raw list%s\n", w.recs.empty() ? " NULL" : "");
            for (face_face_int const *f : w.recs)
                print_ff_int(f, debug_file_ptr);
        }
        w.seam();
        size_t i = 0;
        while (i < w.recs.size()) {
            face_face_int *head = w.recs[i];
            // A record without an edge record before it does not start a group.
            if (head == nullptr || head->before_ef_int == nullptr) {
                ++i;
                continue;
            }
            double const head_param = head->param;  // the head may be freed below
            double const tol = ff_curve_tol(ci, head_param);
            size_t j = i + 1;
            // Distances are taken from the head, not from the neighbour: of records at 0, 0.8 and
            // 1.6 tolerances the first two form a group and the third starts afresh.
            while (j < w.recs.size() && w.recs[j] && w.recs[j]->param - head_param <= tol)
                ++j;
            if (j - i == 1) {
                ++i;
                continue;
            }
            w.group(i, j, tol);
            w.compact();
            // Past what the group left: the records before i are untouched by compacting.
            size_t k = i;
            // Steps over the one or two records that were kept, which still lie within tolerance
            // of each other and would otherwise be grouped again. The index moves on by at least
            // one, so the loop ends.
            while (k < w.recs.size() && w.recs[k]->param - head_param <= tol && k < j)
                ++k;
            i = k > i ? k : i + 1;
        }
        w.compact();
        w.ends();
        result = w.relink();
        if (traced(34)) {
            obri_fprintf(debug_file_ptr, "merge_ff_list: merged list");
            print_ff_int_list(result, debug_file_ptr);
        }
    EXCEPTION_CATCH(false)
        w.free_all();
        delete_ff_int_list(list);
    EXCEPTION_END
    return result;
}

// For edges that meet in opposite directions, where the tangents cannot tell the side. The
// curvatures of both are measured along one sideways direction: 0.5 arriving and 2 leaving gives
// convex, the reverse gives concave, and a difference within resnor stays a cusp.
convexity test_face_cusp(COEDGE *c1, COEDGE *c2) {
    unit_vector const n = coedge_end_outdir(c1);
    unit_vector const t1 = coedge_end_dir(c1);
    vector const k1v = coedge_end_curv(c1), k2v = coedge_start_curv(c2);
    double const k1 = (k1v * n) % t1, k2 = (k2v * n) % t1;
    if (k2 - resnor > k1)
        return convexity_convex;
    if (k1 <= k2 + resnor)
        return convexity_cusp;
    return convexity_concave;
}

convexity test_face_vertex(COEDGE *c1, COEDGE *c2) {
    // Without a given second coedge the next one round the loop that is not a point edge is used;
    // if there is none, the answer is a cusp.
    if (c2 == nullptr) {
        for (COEDGE *c = c1->next(); c && c != c1; c = c->next())
            if (has_curve(c) || c->start() != c->end()) {
                c2 = c;
                break;
            }
        if (c2 == nullptr)
            return convexity_cusp;
    }
    unit_vector const n = coedge_end_outdir(c1);
    unit_vector const t1 = coedge_end_dir(c1), t2 = coedge_start_dir(c2);
    double const x = (t1 * t2) % n;
    convexity result;
    // x is the sine of the turn from t1 to t2 about n. With t1 along x, t2 along y and n along z
    // it is 1, which is convex. Near zero the edges are parallel: smooth when they point the same
    // way, otherwise left to the curvatures.
    if (fabs(x) >= resnor * pi)
        result = x >= 0.0 ? convexity_convex : convexity_concave;
    else if (t1 % t2 > 0.0)
        result = convexity_smooth;
    else
        result = test_face_cusp(c1, c2);
    if (traced(34))
        obri_fprintf(debug_file_ptr, "test_face_vertex: %s\n", convexity_name(result));
    return result;
}

void analyse_singularity(surf_surf_int const *ci, face_face_int *r, face_face_int const *m, transf const &tr) {
    if (ci == nullptr || ci->int_curve == nullptr)
        return;
    COEDGE *in = r->in_coedge;
    // Without a curve there is no arriving direction to measure, so both sides are taken as in.
    if (!has_curve(in)) {
        r->before_cont = r->after_cont = cont_in;
        r->tangency_kind = tan_none;
        return;
    }
    // A reflection turns the sense of rotation round, so the normal is reversed to keep the angles
    // counted the same way.
    unit_vector n = coedge_end_outdir(in, tr, nullptr, tr);
    if (!is_null_ref(tr) && tr.reflect())
        n = -n;
    unit_vector const e = coedge_end_dir(in, tr);
    unit_vector const l = coedge_start_dir(m->out_coedge, tr);
    // Angles are counted about n from the leaving edge at zero to the reversed arriving edge at
    // face_angle, so the face fills the sector between them. An angle of about zero means that the
    // edges coincide, and it is taken as a full turn.
    unit_vector const datum = normalise(l * n);
    double face_angle = 0.0, curve_angle = 0.0;
    bool good = angle_about(datum, normalise(-e * n), n, face_angle);
    bool const full = face_angle <= resnor;
    if (full)
        face_angle = two_pi;
    unit_vector d = ci->int_curve->eval_direction(r->param);
    // The direction has to point from the vertex into the curve; at the curve's end the tangent
    // points out of it and is reversed.
    if (ci->end_term && ci->end_param == r->param)
        d = -d;
    good = angle_about(datum, normalise(d * n), n, curve_angle) && good;
    if (traced_from(30))
        obri_fprintf(debug_file_ptr, "analyse_singularity: face_angle %g, curve_angle %g%s\n", face_angle, curve_angle,
                     good ? "" : ", bad directions");
    int32_t k = cont_unknown, g = tan_none;
    if (!good) {
        // The curve's angle is placed against the sector. With a face angle of pi/2, a curve at
        // pi/4 is in and one at pi is out. A curve along either edge is on if that edge's record
        // says so, with its tangency, and otherwise unknown. Inside a full turn the answer is
        // unknown as well.
        k = cont_unknown;
    } else if (curve_angle > resnor) {
        if (curve_angle < face_angle - resnor) {
            k = full ? cont_unknown : cont_in;
        } else if (curve_angle <= face_angle + resnor) {
            if (arriving_side(r) == cont_on) {
                k = cont_on;
                g = r->tangency_kind;
            }
        } else {
            k = cont_out;
        }
    } else {
        if (leaving_side(m) == cont_on) {
            k = cont_on;
            g = m->tangency_kind;
        } else if (full && arriving_side(r) == cont_on) {
            k = cont_on;
            g = r->tangency_kind;
        }
    }
    r->before_cont = r->after_cont = k;
    r->tangency_kind = g;
}

// Gives a fuzzy edge record a copy at each face-face point that lies on its stretch of the edge
// and has no record yet. The answer is 1 if anything was added and 0 if not, not a count. list
// itself changes when a copy goes in front of its first record.
int expand_ef_int_list(edge_face_int *&list, face_face_int const *ffs, transf const &tr) {
    if (ffs == nullptr || list == nullptr)
        return 0;
    EDGE *edge = list->edge;
    if (edge == nullptr || edge->geometry() == nullptr)
        return 0;
    // Taken with the edge's sense, so that its parameters compare with those of the edge records.
    // This copy is deleted below whether or not an error occurs.
    curve *ec = edge->geometry()->trans_curve(tr, edge->sense());
    int added = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        interval const edge_range = edge->param_range();
        for (edge_face_int **link = &list; *link;) {
            edge_face_int *first = *link;
            if (first->cs_int == nullptr || !first->cs_int->fuzzy) {
                link = &first->next;
                continue;
            }
            double const group_param = first->param;
            interval const stretch = interval(first->cs_int->low_param, first->cs_int->high_param) & edge_range;
            // A cheap test to pass over distant points before the costlier test against the curve.
            box const fuzz = ec->bound(stretch);
            std::vector<edge_face_int *> group{first};
            // Records put in by an earlier expansion carry the same stretch: they belong too.
            auto same_stretch = [&](edge_face_int const *e) {
                curve_surf_int const *c = e->cs_int;
                return (double)e->param == group_param ||
                       (c && c->fuzzy && c->low_param == first->cs_int->low_param &&
                        c->high_param == first->cs_int->high_param);
            };
            while (group.back()->next && same_stretch(group.back()->next))
                group.push_back(group.back()->next);
            edge_face_int *const after = group.back()->next;
            position prev;
            bool have_prev = false;
            for (face_face_int const *f = ffs; f; f = f->next) {
                // Successive face-face records at one point would give the same parameter, so only
                // the first of them is tried.
                if (have_prev && (f->int_point - prev).len() < resabs)
                    continue;
                prev = f->int_point;
                have_prev = true;
                parameter t;
                if (!(fuzz >> f->int_point) || !ec->test_point_tol(f->int_point, resabs, parameter(group_param), t))
                    continue;
                double u = t;
                if (ec->periodic() && stretch.finite()) {
                    double const period = ec->param_period();
                    if (period > 0.0) {
                        // The parameter found may be whole periods away from the stretch. With
                        // period 10 and a stretch from 9 to 12, a point found at 1 is moved to 11.
                        // If no shift brings it inside, the test below rejects it.
                        while (u < stretch.start_pt() - resabs)
                            u += period;
                        while (u > stretch.end_pt() + resabs)
                            u -= period;
                    }
                }
                if (!(stretch >> u))
                    continue;
                double const speed = ec->eval_deriv_len(u);
                double const tol = speed > 0.0 ? resabs / speed : resnor;
                size_t k = 0;
                // The group is taken as ascending: k stops at the first record not below u by more
                // than the tolerance. If that record is at u the point is already covered;
                // otherwise the copy goes in at k and the order is kept.
                while (k < group.size() && (double)group[k]->param < u - tol)
                    ++k;
                if (k < group.size() && (double)group[k]->param <= u + tol)
                    continue;
                edge_face_int *copy = new edge_face_int(*first, f->int_point, u);
                group.insert(group.begin() + (long)k, copy);
                // Linked at once, so that the list owns the copy whatever follows.
                for (size_t g = 0; g + 1 < group.size(); ++g)
                    group[g]->next = group[g + 1];
                group.back()->next = after;
                *link = group.front();
                added = 1;
                if (traced_from(30))
                    obri_fprintf(debug_file_ptr, "expand_ef_int_list: added at %g\n", u);
            }
            // Goes on after the whole group, copies included, so that a copy is not expanded in
            // its turn.
            link = &group.back()->next;
        }
    EXCEPTION_CATCH(true)
        delete ec;
    EXCEPTION_END
    return added;
}
