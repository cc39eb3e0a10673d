/*
 * Resolves a run of edge records that share one curve-surface parameter against a single
 * intersection curve. Auxiliary intersections of the edge are found first and cut to the curve's
 * bounded ends, then handed out over the records, which are matched, moved or copied to fit them.
 * Each record that received some then acts as a master: make_ff_int classifies it, and its
 * neighbours within the same stretch get records joined to it by "on" containments. Results go
 * into the header's ordered list. The auxiliary chains stay on the edge records, and nothing here
 * removes them again.
 */
#include "intersct/kerndata/makeint/fuzzy_group.h"

#include <memory>

#include "intersct/kerndata/makeint/cross_surface.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Both conditions are needed: the level alone does not mean there is a file to write to.
bool traced_from(int level) { return makeint_module_header.level >= (uint32_t)level && debug_file_ptr; }

void delete_cs_list(curve_surf_int *l) {
    while (l) {
        curve_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

// Frees whatever it still holds when the scope ends, by return or by exception. To hand the list
// on, copy the pointer out and set list to null first.
struct cs_list_owner {
    curve_surf_int *list = nullptr;
    ~cs_list_owner() { delete_cs_list(list); }
};

struct ff_list_owner {
    face_face_int *list = nullptr;
    ~ff_list_owner() { delete_ff_int_list(list); }
};

// Converts the distance resabs into a parameter step at t: where the curve moves 4 units per unit
// of parameter, the step is resabs / 4. A zero speed would divide by zero, so resnor stands in.
double param_tol(curve const &c, double t) {
    double const speed = c.eval_deriv_len(t);
    return speed > 0.0 ? resabs / speed : resnor;
}

bool dummy(curve_surf_int const *c) {
    return c->low_rel == cur_surf_dummy_coin || c->high_rel == cur_surf_dummy_coin;
}

// The auxiliary intersections cut to one bounded end of the curve (lower: the start).
void clip_to_curve_end(curve_surf_int *aux, curve const &ec, curve const &ic, double end, bool lower) {
    position const P = ic.eval_position(end);
    vector const D = ic.eval_deriv(end);
    parameter found;
    // An end of the curve that is not on the edge cuts nothing.
    if (!ec.test_point(P, NULL_REF, found))
        return;
    double const u = found;
    double const tol = param_tol(ec, u);
    // True when edge and curve run the same way at this end, so that a growing edge parameter also
    // means a growing curve parameter.
    bool const inward = ec.eval_direction(u) % D > 0.0;
    // At the lower end an inward edge keeps its stretch from u upwards; at the upper end the
    // reverse.
    bool const keep_above = lower == inward;
    // Example for the lower end with u = 3 and a fuzzy stretch 2 to 5 whose parameter is 2.5: an
    // edge running with the curve keeps 3 to 5 and its parameter moves up to 3, at P. An edge
    // running against it keeps 2 to 3, and 2.5 stays.
    for (curve_surf_int *a = aux; a; a = a->next) {
        // A sharp intersection counts as a stretch of no width.
        double const lo = a->fuzzy ? a->low_param : a->param, hi = a->fuzzy ? a->high_param : a->param;
        if (u < lo - tol || u > hi + tol)
            continue;
        // Being within tolerance of the end, a sharp intersection is put exactly on it.
        if (!a->fuzzy) {
            a->param = a->low_param = a->high_param = u;
            a->point = P;
            continue;
        }
        bool cut_off;
        if (keep_above) {
            a->low_param = u;
            cut_off = a->param < u;
        } else {
            a->high_param = u;
            cut_off = a->param > u;
        }
        if (cut_off) {
            a->param = u;
            a->point = P;
        }
    }
}

}  // namespace

// Works in one of three ways: a record of good quality stands for itself, a poorer one has its
// edge cut by an auxiliary surface through the curve, and an isolated point is tested against the
// edge directly. The caller owns the list returned. Null means that nothing was found or that the
// edge, its geometry or the curve-surface record is absent.
curve_surf_int *make_aux_cs_int(edge_face_int const *ef, COEDGE *coedge, transf const &tr, surf_surf_int *ci,
                                unsigned index, box const &region) {
    EDGE *edge = ef->edge ? ef->edge : coedge->edge();
    if (edge == nullptr || edge->geometry() == nullptr || ef->cs_int == nullptr)
        return nullptr;
    std::unique_ptr<curve> ec(edge->geometry()->trans_curve(tr, edge->sense()));
    // Only the part of the fuzzy stretch that lies within the edge is searched, and it may be
    // empty.
    interval const stretch = interval(ef->cs_int->low_param, ef->cs_int->high_param) & edge->param_range();
    cs_list_owner aux;
    curve const *ic = ci->int_curve;
    // The copy takes the record's current point and parameter, which may have moved since its
    // curve-surface record was made. Both relations are reset to unknown, as those found against
    // the surface say nothing about this curve.
    if (ic && ef->quality > 0.25) {
        curve_surf_int *a = new curve_surf_int(*ef->cs_int);
        a->point = ef->int_point;
        a->param = ef->param;
        a->low_rel = a->high_rel = cur_surf_unknown;
        aux.list = a;
    } else if (ic) {
        // A surface already on the curve is borrowed. One made here belongs to "made" and goes on
        // return, so nothing may keep a pointer to it.
        surface const *X = ci->aux_surface;
        std::unique_ptr<surface> made;
        if (X == nullptr) {
            FACE *face = coedge->loop() ? coedge->loop()->face() : nullptr;
            if (face == nullptr || face->geometry() == nullptr)
                return nullptr;
            std::unique_ptr<surface> face_surface(face->geometry()->trans_surface(tr, face->sense()));
            // The index selects the side: 0 takes pcurve1 or else the curve's own pcurve number 1,
            // and 1 takes the second of each. With neither, cross_surface is given NULL_REF.
            pcurve const *pc = index == 0 ? ci->pcurve1 : ci->pcurve2;
            std::unique_ptr<pcurve> supplied;
            if (pc == nullptr && ic->pcur_present((int)index + 1)) {
                supplied.reset(ic->pcur((int)index + 1));
                pc = supplied.get();
            }
            made.reset(cross_surface(*ic, *face_surface,
                                     pc ? *pc : static_cast<pcurve const &>(NULL_REF)));
            X = made.get();
            ci->aux_left_sides[index] = surf_inside;
        }
        if (X && !stretch.empty()) {
            position const lo = ec->eval_position(stretch.start_pt()), hi = ec->eval_position(stretch.end_pt());
            curve_bounds bounds(0, &lo, stretch.start_pt(), 0, &hi, stretch.end_pt());
            aux.list = int_cur_sur(*ec, *X, bounds, ec->bound(stretch) & region);
        }
    } else if (ci->start_term) {
        // An isolated point: two records at its term when it lies on the edge in the stretch.
        position const &P = ci->start_term->point;
        parameter found;
        if (ec->test_point(P, NULL_REF, found)) {
            double u = found;
            double const tol = param_tol(*ec, u);
            // Brings the parameter into the stretch by whole periods: with period 10 and stretch
            // 12 to 14, a found value of 3 becomes 13 and is accepted. Infinite ends are excluded
            // because the loops need both ends to compare with.
            if (ec->periodic() && stretch.finite()) {
                double const period = ec->param_period();
                if (period > 0.0) {
                    while (u < stretch.start_pt() - tol)
                        u += period;
                    while (u > stretch.end_pt() + tol)
                        u -= period;
                }
            }
            if (!stretch.empty() && u >= stretch.start_pt() - tol && u <= stretch.end_pt() + tol) {
                aux.list = new curve_surf_int(nullptr, P, u, cur_surf_unknown, cur_surf_unknown);
                aux.list = new curve_surf_int(aux.list, P, u, cur_surf_unknown, cur_surf_unknown);
            }
        }
        // The owner is emptied before the return, or its destructor would free the list being
        // handed out.
        curve_surf_int *l = aux.list;
        aux.list = nullptr;
        return l;
    }
    if (ic && aux.list) {
        // A periodic curve is bounded by its terms alone. Otherwise the terms narrow its own
        // range: range 0 to 10 with a start term at 2 gives cuts at 2 and 10.
        interval range = ic->periodic() ? unbounded_interval() : ic->param_range();
        if (ci->start_term)
            range &= interval(finite_below_interval, ci->start_param, NULL_REF);
        if (ci->end_term)
            range &= interval(finite_above_interval, NULL_REF, ci->end_param);
        if (range.bounded_below())
            clip_to_curve_end(aux.list, *ec, *ic, range.start_pt(), true);
        if (range.bounded_above())
            clip_to_curve_end(aux.list, *ec, *ic, range.end_pt(), false);
    }
    curve_surf_int *l = aux.list;
    aux.list = nullptr;
    return l;
}

// The group must not be empty and its first record must have a curve-surface record. The group
// pointer is taken by reference because a copy may be inserted ahead of the first record.
edge_face_int *process_fuzzy_group(edge_face_int *&group, COEDGE *coedge, transf const &tr, surf_surf_int *ci,
                                   curve_ends const &ends, ff_header *header, unsigned index, box const &region) {
    edge_face_int *const first = group;
    double const group_param = first->cs_int->param;
    edge_face_int *group_end = first;
    // The group is the unbroken run with exactly this curve-surface parameter. Its end is the
    // first record beyond, possibly null, and serves as a fixed stop for the loops below while
    // copies are inserted before it.
    while (group_end && group_end->cs_int && group_end->cs_int->param == group_param)
        group_end = group_end->next;
    if (traced_from(30)) {
        obri_fprintf(debug_file_ptr, "process_fuzzy_group: group from ");
        first->debug(debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    cs_list_owner aux;
    // The first record speaks for the whole group, so the search is made once.
    aux.list = make_aux_cs_int(first, coedge, tr, ci, index, region);
    if (traced_from(30)) {
        obri_fprintf(debug_file_ptr, "process_fuzzy_group: auxiliary intersections%s\n", aux.list ? "" : " none");
        for (curve_surf_int const *a = aux.list; a; a = a->next) {
            obri_fprintf(debug_file_ptr, "\t");
            a->debug(debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
    }

    // Distribute the auxiliary intersections over the group's records.
    edge_face_int **link = &group;
    // The link is the address of the pointer leading to the current record, so inserting before
    // the head needs no special case. It only moves forward: a later intersection never goes back
    // to a record already served.
    while (aux.list) {
        curve_surf_int *a = aux.list;
        aux.list = a->next;
        a->next = nullptr;
        if (dummy(a)) {
            if (traced_from(30))
                obri_fprintf(debug_file_ptr, "process_fuzzy_group: dummy coincidence dropped\n");
            delete a;
            continue;
        }
        for (;;) {
            edge_face_int *cur = *link;
            // A record already at this point is used as it is, with its own point and parameter
            // kept.
            if (cur != group_end && (cur->int_point - a->point).len() < resabs) {
                if (traced_from(30))
                    obri_fprintf(debug_file_ptr, "process_fuzzy_group: matched\n");
                break;
            }
            // Reached when no earlier record matched. With records at 1 and 5 and an intersection
            // at 3, the walk passes 1 and stops at 5. If that record is free it is moved to 3; if
            // it sits on a body or graph vertex it must stay, and a copy goes in before it.
            if (cur == group_end || (double)cur->param > a->param) {
                if (cur == group_end || cur->graph_vertex || cur->body_vertex) {
                    // Copied from the first record and not from the current one, which at the end
                    // of the group is null or belongs to another group.
                    edge_face_int *copy = new edge_face_int(*first, a->point, a->param);
                    copy->next = cur;
                    *link = copy;
                    if (traced_from(30)) {
                        obri_fprintf(debug_file_ptr, "process_fuzzy_group: copied as: ");
                        copy->debug(debug_file_ptr);
                        debug_newline(debug_file_ptr);
                    }
                } else {
                    cur->int_point = a->point;
                    cur->param = a->param;
                    if (traced_from(30)) {
                        obri_fprintf(debug_file_ptr, "process_fuzzy_group: shifted: ");
                        cur->debug(debug_file_ptr);
                        debug_newline(debug_file_ptr);
                    }
                }
                break;
            }
            link = &cur->next;
        }
        edge_face_int *cur = *link;
        // It takes this one and every following one whose stretch overlaps the one before.
        curve_surf_int **tail = &cur->aux_cs_ints;
        while (*tail)
            tail = &(*tail)->next;
        *tail = a;
        // Each stretch is compared with the one just taken, not with the first: 1 to 3, 2 to 4 and
        // 3.5 to 6 all go to one record, while 7 to 8 would start a new search. A dummy ends the
        // run and is dropped by the outer loop.
        while (aux.list && !dummy(aux.list) && aux.list->low_param <= a->high_param) {
            curve_surf_int *b = aux.list;
            aux.list = b->next;
            b->next = nullptr;
            a->next = b;
            a = b;
        }
        link = &cur->next;
    }

    // Masters in turn.
    edge_face_int *pos = group;
    interval const edge_range = coedge->edge()->param_range();
    bool const fwd = coedge->sense() == 0;
    while (pos != group_end) {
        edge_face_int *master = pos;
        while (master != group_end && master->aux_cs_ints == nullptr)
            master = master->next;
        if (master == group_end)
            break;
        // The limits come from the first auxiliary intersection of the chain only.
        double const lo = master->aux_cs_ints->low_param, hi = master->aux_cs_ints->high_param;
        ff_list_owner mine;
        mine.list = make_ff_int(master, coedge, tr, ci, ends, index);
        // No record means the curve does not meet this edge record, so the walk goes on behind it.
        if (mine.list == nullptr) {
            pos = master->next;
            continue;
        }
        // The scan starts at pos rather than at the master, so records without auxiliary
        // intersections that lie before it can join as well.
        edge_face_int *stop = pos;
        bool passed_master = false;
        if (ci->int_curve) {
            face_face_int *const master_first = mine.list;
            // Tells whether edge and curve run the same way at the master, which turns the order
            // along the edge into the order along the curve.
            bool const same = edge_param_dir(master->edge, master->param, tr) %
                                  ci->int_curve->eval_direction(master_first->param) >
                              0.0;
            bool before = true;
            face_face_int *last = master_first;
            for (; stop != group_end; stop = stop->next) {
                if (stop == master) {
                    before = false;
                    passed_master = true;
                    continue;
                }
                if ((double)stop->param > hi)
                    break;
                if ((double)stop->param < lo)
                    continue;
                double s = 0.0;
                // A neighbour in the stretch but not on the curve within its terms gets no record.
                // For the others s becomes the curve parameter.
                if (!ef_point_on_curve(stop->int_point, ci, s))
                    continue;
                face_face_int *nf = new face_face_int(s, stop, coedge, cont_on, tan_none);
                // A reversed coedge swaps the two names. Both branches below then come to the same
                // rule: "along" when edge and curve run the same way, "against" when they do not.
                tangency const along = fwd ? tan_tangent : tan_antitangent;
                tangency const against = fwd ? tan_antitangent : tan_tangent;
                // True when the neighbour comes before the master on the curve. It takes over the
                // outer containment and the sides facing each other become "on": a master of in -
                // out turns into a neighbour of in - on and a master of on - out. The other branch
                // does the same towards the curve's far side.
                if (same == before) {
                    nf->before_cont = last->before_cont;
                    last->before_cont = cont_on;
                    nf->after_cont = cont_on;
                    nf->tangency_kind = before ? along : against;
                } else {
                    nf->after_cont = last->after_cont;
                    last->after_cont = cont_on;
                    nf->before_cont = cont_on;
                    nf->tangency_kind = before ? against : along;
                }
                // Past the master, each new record becomes the one the next is joined to. Before
                // it, the master remains the partner, so a second neighbour picks up the "on" left
                // there and becomes on - on.
                if (!before)
                    last = nf;
                master_first->tangency_kind = nf->tangency_kind;
                header->ff_list = insert_ff_int(nf, header->ff_list);
            }
        }
        // A master outside the edge's own range contributes no record of its own, and the owner
        // frees what is left in its list. Records made for its neighbours are already in the
        // header.
        if (edge_range >> (double)master->param) {
            while (mine.list) {
                face_face_int *f = mine.list;
                mine.list = f->next;
                // Detached first, because insert_ff_int takes over one record and may free it.
                f->next = nullptr;
                header->ff_list = insert_ff_int(f, header->ff_list);
            }
        }
        // The walk goes on after where it stopped, and never back to the master.
        pos = passed_master ? stop : master->next;
    }
    // The head may by now be a copy, so the caller must go on from this value and not from the
    // record it passed in.
    return group;
}
