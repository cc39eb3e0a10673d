// Merging the chains of the divide-and-conquer solver across cuts and seams, the segment test
// and the fitting of each chain.

#include <math.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/curve_interp.h"

namespace {

// Output needs both a high enough module level and an open debug file, so a caller that passes
// this test may print to debug_file_ptr without checking it for null.
bool tracing(unsigned level) { return divcon_module_header.level >= level && debug_file_ptr; }

void trace(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void trace_ptr(unsigned level, char const *text, void const *p) {
    if (!tracing(level))
        return;
    obri_fprintf(debug_file_ptr, "%s", text);
    debug_pointer(p, debug_file_ptr);
}

dc_neighbour *last_of(dc_neighbour *n) {
    while (n && n->next)
        n = n->next;
    return n;
}

// Walking the address of each link lets an empty list need no special case: with to null, the loop
// does not run and to itself is set. The whole of more is taken over, not copied, so the caller
// must clear its own head afterwards, as merge does.
void append_list(dc_point_list *&to, dc_point_list *more) {
    dc_point_list **pp = &to;
    while (*pp)
        pp = &(*pp)->next;
    *pp = more;
}

void append_branches(dc_neighbour *&to, dc_neighbour *more) {
    dc_neighbour **pp = &to;
    while (*pp)
        pp = &(*pp)->next;
    *pp = more;
}

// Takes l off the region's chains.
void unlink_list(dc_region *R, dc_point_list *l) {
    // Nothing happens when l is not among the region's chains. Clearing l->next on removal keeps
    // the caller's later delete of l apart from the chains that followed it.
    for (dc_point_list **pp = &R->lists; *pp; pp = &(*pp)->next)
        if (*pp == l) {
            *pp = l->next;
            l->next = nullptr;
            return;
        }
}

// Continues chain L3 after its branch N with L's branches after the first (the point of the
// first is N's point or its copy), and deletes L with its first branch. Offsets, when given,
// are added to the parameters of the moved branches' points.
void join_after(dc_region *R, dc_point_list *L, dc_neighbour *N, par_vec const *offset) {
    // With L holding a, b, c and N the last branch of x, N, the result is x, N, b, c in N's chain,
    // while a goes with L. Everything needed from L and N is read before any link changes.
    dc_point_list *L3 = N->list;
    dc_neighbour *first = L->head;
    dc_neighbour *moved = first->next;
    // Cutting the first branch loose leaves L holding it alone, so deleting L at the end cannot
    // reach the branches that have moved.
    first->next = nullptr;
    L->head = first;
    dc_neighbour *rest = N->next;
    N->next = moved;
    dc_point *last_point = nullptr;
    for (dc_neighbour *m = moved; m; m = m->next) {
        m->list = L3;
        m->region = R;
        if (offset && m->point != last_point) {
            // A point is shifted once however many of its branches move.
            for (int i = 0; i < 2; ++i) {
                m->point->uv[i].u += offset[i].u;
                m->point->uv[i].v += offset[i].v;
            }
            // Neighbouring branches in a chain can share one point, so the last shifted point is
            // remembered to stop a second shift of the same uv.
            last_point = m->point;
        }
        // The last moved branch takes over whatever followed N. The loop must stop here, since
        // going on would walk into that remainder and relabel and shift branches that were already
        // in place.
        if (!m->next) {
            m->next = rest;
            break;
        }
    }
    // If L had just its first branch there is nothing to move, and N gets back the successor it
    // had before the splice.
    if (!moved)
        N->next = rest;
    unlink_list(R, L);
    delete L;  // deletes its remaining first branch
}

}  // namespace

// Takes over the chains and isolated points of both children, deletes the children, and then joins
// chains whose ends meet at a point on the cut. Each chain is examined by its start: the partner
// is another branch on the ring of that same point, so matching needs no comparison of positions.
void dc_region::merge() {
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_FLOW)) {
        debug_time(fp);
        obri_fprintf(fp, "\nCombine regions ");
        debug_pointer(child1, fp);
        obri_fprintf(fp, " ");
        debug_pointer(child2, fp);
        obri_fprintf(fp, " into ");
        debug_pointer(this, fp);
        obri_fprintf(fp, "\n");
    }
    // These must be noted before the lists are moved, because the children are gone by the time
    // they are tested.
    bool from1 = false, from2 = false;
    if (child1) {
        from1 = child1->lists != nullptr;
        append_list(lists, child1->lists);
        child1->lists = nullptr;
        append_branches(isolated, child1->isolated);
        child1->isolated = nullptr;
        delete child1;
        child1 = nullptr;
    }
    if (child2) {
        from2 = child2->lists != nullptr;
        append_list(lists, child2->lists);
        child2->lists = nullptr;
        append_branches(isolated, child2->isolated);
        child2->isolated = nullptr;
        delete child2;
        child2 = nullptr;
    }
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(fp, "Combined curves before merge\n");
        for (dc_point_list *l = lists; l; l = l->next) {
            trace_ptr(DEBUG_DETAILS, "\tlist ", l);
            obri_fprintf(fp, "%s", l->periodic ? "*" : ":");
            for (dc_neighbour *n = l->head; n; n = n->next) {
                trace_ptr(DEBUG_DETAILS, " ", n);
                if (n->point && n->point->type == dc_term)
                    obri_fprintf(fp, "#");
            }
            obri_fprintf(fp, "\n");
        }
    }
    // The partner search below accepts a branch only if its region is this one, so every chain
    // must be relabelled before the first join is tried.
    for (dc_point_list *l = lists; l; l = l->next) {
        l->region = this;
        for (dc_neighbour *n = l->head; n; n = n->next)
            n->region = this;
    }
    for (dc_neighbour *n = isolated; n; n = n->next)
        n->region = this;
    // Joining is tried only when both children brought chains. Otherwise the lists simply pass
    // upward as they are.
    if (!(from1 && from2))
        return;
    for (dc_point_list *L = lists; L;) {
        // The successor is read first because join_after may delete L.
        dc_point_list *following = L->next;
        dc_neighbour *first = L->head;
        trace_ptr(DEBUG_DETAILS, "\tlist ", L);
        trace_ptr(DEBUG_DETAILS, ", first ", first);
        if (L->periodic) {
            trace(DEBUG_DETAILS, " periodic\n");
        } else if (!first || first->point->type == dc_term) {
            trace(DEBUG_DETAILS, " terminator\n");
        } else {
            dc_neighbour *N = nullptr;
            // The ring holds all branches at the point, including those of other regions and those
            // in no chain, so both are filtered out. The walk ends on coming back to first, or on
            // a null link.
            for (dc_neighbour *m = first->ring_next; m && m != first; m = m->ring_next)
                if (m->region == this && m->list) {
                    N = m;
                    break;
                }
            if (!N) {
                trace(DEBUG_DETAILS, " no partner");
                if (first->point->branch_count() > 1)
                    trace(DEBUG_DETAILS, " in this region");
                trace(DEBUG_DETAILS, "\n");
            } else if (N->list != L) {
                trace_ptr(DEBUG_DETAILS, " partner ", N);
                trace_ptr(DEBUG_DETAILS, " combine with list ", N->list);
                trace(DEBUG_DETAILS, "\n");
                // Both branches lie on the same point, so their parameters already agree and no
                // offset is passed.
                join_after(this, L, N, nullptr);
            } else {
                trace(DEBUG_DETAILS, " make list periodic\n");
                // The partner is in the same chain, so the chain comes back to its own start. It
                // is flagged as closed and not spliced into itself.
                L->periodic = 1;
            }
        }
        L = following;
    }
}

// Does for seams what merge does for cuts, but the partner is looked up through next_copy, since
// the two sides of a seam have separate points with different parameters. Terminators are left
// alone, so chains stay apart there.
void dc_region::merge_seam() {
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_FLOW)) {
        debug_time(fp);
        obri_fprintf(fp, "\nCombine across seams in region ");
        debug_pointer(this, fp);
        obri_fprintf(fp, "\n");
    }
    for (dc_point_list *L = lists; L;) {
        dc_point_list *following = L->next;
        dc_neighbour *first = L->head;
        trace_ptr(DEBUG_DETAILS, "Test start of list ", L);
        if (L->periodic) {
            trace(DEBUG_DETAILS, " periodic\n");
        } else if (!first || first->point->type == dc_term) {
            trace(DEBUG_DETAILS, " terminator\n");
        } else if (!first->point->has_copy() || !first->point->next_copy->branches) {
            trace(DEBUG_DETAILS, " no partner\n");
        } else {
            dc_point *P = first->point;
            dc_neighbour *N = P->next_copy->branches;
            trace_ptr(DEBUG_DETAILS, " partner ", N);
            if (N->list && N->list != L) {
                trace_ptr(DEBUG_DETAILS, " combine with list ", N->list);
                trace(DEBUG_DETAILS, "\n");
                // The offset carries L's parameters on from N's. If N's point has u = 6 and P has
                // u = 0, the moved points gain 6, so a point at u = 1 becomes 7 and the chain runs
                // on without a jump. It uses the current uv values, so shifts from earlier joins
                // are included.
                par_vec off[2];
                for (int i = 0; i < 2; ++i)
                    off[i] = par_vec(N->point->uv[i].u - P->uv[i].u, N->point->uv[i].v - P->uv[i].v);
                join_after(this, L, N, off);
            } else if (N->list == L) {
                trace(DEBUG_DETAILS, " make list periodic\n");
                L->periodic = 1;
            } else {
                trace(DEBUG_DETAILS, "\n");
            }
        }
        L = following;
    }
}

// Decides whether two branch ends may be joined directly. A refusal makes direct_solve return 0,
// which leads to another cut, so being strict costs more subdivision but loses no curve. For unit
// directions, 0.866 limits the angle to about 30 degrees.
int dc_setup::segment_OK(dc_neighbour *start, dc_neighbour *end) {
    FILE *fp = debug_file_ptr;
    bool t = tracing(DEBUG_DETAILS);
    if (t)
        obri_fprintf(fp, "\nTest segment: ");
    vector d1 = start->dir, d2 = end->dir;
    vector c = normalise(end->point->pos - start->point->pos);
    auto show = [&](char const *a, vector const &x, char const *b, vector const &y) {
        obri_fprintf(fp, "%s", a);
        x.debug(fp);
        obri_fprintf(fp, "%s", b);
        y.debug(fp);
    };
    if (d1 % d2 < 0.866) {
        if (t) {
            show("turns too much\n\t\tstart ", d1, "\n\t\tend ", d2);
            obri_fprintf(fp, "\n");
        }
        return 0;
    }
    if (d1 % c < 0.866) {
        if (t) {
            show("start outwards\n\t\tstart ", d1, "\n\t\tchord ", c);
            obri_fprintf(fp, "\n");
        }
        return 0;
    }
    if (d2 % c < 0.866) {
        if (t) {
            show("end outwards\n\t\tend ", d2, "\n\t\tchord ", c);
            obri_fprintf(fp, "\n");
        }
        return 0;
    }
    // In a plain arc the start and end directions lean to opposite sides of the chord, so the two
    // cross products oppose and the dot product is negative. With chord (1,0,0) and both
    // directions (0.9,0.43,0) it is about 0.18, an S-shaped run, and the segment is refused. A
    // straight segment gives 0 and passes.
    if ((d1 * c) % (d2 * c) > resabs) {
        if (t) {
            show("too screwy\n\t\tstart ", d1, "\n\t\tend ", d2);
            show("\n\t\tchord ", c, "", vector(0, 0, 0));
            obri_fprintf(fp, "\n");
        }
        return 0;
    }
    trace(DEBUG_DETAILS, "OK\n");
    return 1;
}

surf_surf_int *dc_setup::interp_curve(dc_point_list *list, box const &region) {
    int n = 0;
    for (dc_neighbour *b = list->head; b; b = b->next)
        ++n;
    if (n == 0)
        return nullptr;
    dc_point *first = list->head->point, *last = last_of(list->head)->point;
    surf_surf_term *start_term = nullptr, *end_term = nullptr;
    // The terminator is made once and kept on the point, so other chains ending there share the
    // same object. The point holds one use of it, and each record that refers to it adds another
    // further down.
    if (first->type == dc_term) {
        if (!first->term) {
            first->term = new surf_surf_term(first->pos);
            first->term->add();  // the point's use
        }
        start_term = first->term;
    }
    if (last->type == dc_term) {
        if (!last->term) {
            last->term = new surf_surf_term(last->pos);
            last->term->add();
        }
        end_term = last->term;
    }
    std::unique_ptr<position[]> pos(new position[n]);
    std::unique_ptr<vector[]> dir(new vector[n]);
    std::unique_ptr<par_pos[]> uv[2];
    bool par[2];
    for (int i = 0; i < 2; ++i) {
        par[i] = sf[i].surf && sf[i].surf->parametric();
        if (par[i])
            uv[i].reset(new par_pos[n]);
    }
    int k = 0;
    for (dc_neighbour *b = list->head; b; b = b->next, ++k) {
        pos[k] = b->point->pos;
        dir[k] = b->dir;
        for (int i = 0; i < 2; ++i)
            if (par[i])
                uv[i][k] = b->point->uv[i];
    }
    // A closed chain is signalled by a negative count: five branches give -5 if periodic and 5 if
    // open. Parameter arrays stay null for a surface that is absent or not parametric.
    std::unique_ptr<curve_interp> fitter(
        make_curve_interp(list->periodic ? -n : n, pos.get(), dir.get(), uv[0].get(), uv[1].get()));
    pos.reset();
    dir.reset();
    uv[0].reset();
    uv[1].reset();
    if (!fitter)
        return nullptr;
    std::unique_ptr<intcurve> cur(new intcurve(*fitter, region));
    if (cur->undef())
        return nullptr;
    interval R = cur->param_range(NULL_REF);
    surf_surf_int *out = nullptr;
    // Deletes the records built so far if the function is left early by an exception. It refers to
    // out itself, so it sees the current head, and keep is set only when the list is handed to the
    // caller.
    struct list_owner {
        surf_surf_int *&head;
        bool keep = false;
        ~list_owner() {
            if (keep)
                return;
            while (head) {
                surf_surf_int *x = head->next;
                delete head;
                head = x;
            }
        }
    } owner{out};
    // The fitter is asked for its valid ranges by index until it gives an empty one. The loop also
    // ends once the whole curve has been handed over, because cur is then null.
    for (int vr = 0;; ++vr) {
        interval V = fitter->valid_range(vr);
        if (V.empty() || !cur)
            break;
        std::unique_ptr<curve> piece;
        if (V.start_pt() == R.start_pt() && V.end_pt() == R.end_pt()) {
            piece = std::move(cur);
        } else {
            // Each split hands back the part below the parameter and leaves cur with the rest, so
            // ranges must come in rising order. For a curve over 0 to 10 and a valid range 2 to 4,
            // the piece 0 to 2 is deleted, 2 to 4 is kept, and cur goes on from 4.
            delete cur->split(V.start_pt());
            piece.reset(cur->split(V.end_pt()));
            if (!piece)
                break;
        }
        surf_surf_int *rec = new surf_surf_int(nullptr, out, nullptr, nullptr);
        out = rec;
        rec->int_curve = piece.release();
        // A terminator belongs only to a piece that reaches the matching end of the full curve.
        // Pieces that stop at an inner break get none.
        if (start_term && V.start_pt() == R.start_pt()) {
            rec->start_term = start_term;
            start_term->add();
            rec->start_param = V.start_pt();
        }
        if (end_term && V.end_pt() == R.end_pt()) {
            rec->end_term = end_term;
            end_term->add();
            rec->end_param = V.end_pt();
        }
    }
    owner.keep = true;
    return out;
}

surf_surf_int *dc_setup::solve(box const &region) {
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_CALLS)) {
        obri_fprintf(fp, "Solve a subdivision setup\n");
        debug_time_init();
        obri_fprintf(fp, "\tsubdivide region\n");
    }
    if (!root)
        return nullptr;
    // Seams must be joined before fitting, since each chain left in the root becomes a separate
    // curve.
    root->solve(region);
    root->merge_seam();
    for (dc_point_list *l = root->lists; l; l = l->next) {
        if (tracing(DEBUG_CALLS)) {
            debug_time(fp);
            obri_fprintf(fp, "\n\tinterpolate curve\n");
        }
        surf_surf_int *got = interp_curve(l, region);
        if (got) {
            // One chain can yield several records, so the whole run is put ahead of the earlier
            // results by way of its tail.
            surf_surf_int *tail = got;
            while (tail->next)
                tail = tail->next;
            tail->next = results;
            results = got;
        }
    }
    for (dc_neighbour *n = root->isolated; n; n = n->next) {
        surf_surf_int *got = isol_point(n, region);
        if (got) {
            got->next = results;
            results = got;
        }
    }
    if (tracing(DEBUG_CALLS)) {
        debug_time(fp);
        obri_fprintf(fp, "\n\tdone\n");
    }
    // The list passes to the caller, and clearing results keeps the setup from holding it as well.
    surf_surf_int *out = results;
    results = nullptr;
    return out;
}
