/*
 * Copies section wire bodies and splits the coedges of the copies so that the wires can be matched
 * piece by piece. The entry routine copies the bodies, aligns and untwists the wires on request,
 * then picks a splitting method: common arc-length knots when untwisting is on and no wire shows a
 * corner, otherwise length ratios if the coedge counts differ. Both methods measure places by
 * relative arc length from the wire's first coedge, so wires of different size can be compared.
 * Alignment and untwisting must therefore come before any count or length is taken. The wires are
 * split in place, and the caller gets the result through the copied bodies.
 */
#include "lofter/compatible.h"

#include <math.h>

#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/savres/copy_body.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/knot.h"
#include "lofter/coedge_split.h"
#include "lofter/limited_curve.h"
#include "lofter/skin_debug.h"
#include "lofter/wire_align.h"
#include "lofter/wire_utils.h"

// The new bodies go straight into the caller's array, and nothing here deletes them: after an
// error, the copies made so far are still there for the caller to deal with. Only the array of
// wire pointers is local.
void zk_make_wires_compatible(int num_wires, BODY *const wires[], BODY *const copies[], int reparam,
                              int minimize_twist, int align) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_make_wires_compatible is called.\n");
    // The signature promises not to change the entries of copies, yet they are the output, hence
    // the cast.
    BODY **out = const_cast<BODY **>(copies);
    WIRE **work = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work = new WIRE *[num_wires > 0 ? num_wires : 1]();
        int all_closed = 1, some_degenerate = 0;
        for (int i = 0; i < num_wires; ++i) {
            // Everything after this line works on the copy, so the caller's own wires keep their
            // coedges and vertices.
            out[i] = copy_body_from_body(wires[i]);
            change_body_trans(out[i], nullptr, 0);
            work[i] = zk_wire_of_body(out[i]);
            if (!closed_wire(work[i])) {
                all_closed = 0;
                zk_fixup_wire(work[i]);
            }
            if (!some_degenerate && zk_degenerate_wire(work[i]))
                some_degenerate = 1;
        }
        // One open wire is enough to send the whole set to the open alignment. The closed
        // alignment needs every wire closed and none degenerate; a closed set with a degenerate
        // wire stays as it is, and is not untwisted below either.
        if (align) {
            if (!all_closed)
                zk_skin_align_open_wires(num_wires, work);
            else if (!some_degenerate)
                zk_skin_align_closed_wires(num_wires, work);
        }
        if (minimize_twist && all_closed && !some_degenerate)
            zk_skin_minimize_twist_closed_wires(num_wires, out, work);
        // Both flags are read after alignment and untwisting, which work on the same wires. Each
        // loop stops at the first wire that settles its answer.
        int same_count = 1, smooth = 1;
        int const first_count = num_wires > 0 ? zk_no_coedges_in_wire(work[0]) : 0;
        for (int i = 1; i < num_wires && same_count; ++i)
            same_count = zk_no_coedges_in_wire(work[i]) == first_count;
        for (int i = 0; i < num_wires && smooth; ++i)
            smooth = !wire_has_corner(work[i]);
        // The knot method runs even when the counts agree, because equal counts can still sit at
        // different arc lengths. The ratio method only evens out counts, so equal counts skip it,
        // and reparam then has no effect.
        if (minimize_twist && smooth)
            make_wires_compatible_by_knots(num_wires, work);
        else if (!same_count)
            make_wires_compatible(reparam, num_wires, work);
    // This block runs after a normal finish as well as after an error, so it is the one place
    // where the array is freed. The pointer starts as null so that a failed allocation leaves
    // nothing to delete.
    EXCEPTION_CATCH(true)
        delete[] work;
    EXCEPTION_END
}

int wire_has_corner(WIRE *wire) {
    COEDGE *first = wire ? wire->coedge() : nullptr;
    if (first == nullptr)
        return 0;
    // The walk starts at the second coedge and compares each coedge with the one before it, so the
    // vertex between first and second is tested first. A lone coedge is compared with whatever its
    // previous pointer gives, which is itself when it closes on itself.
    COEDGE *c = first->next() && first->next() != first ? first->next() : first;
    int corner = 0;
    curve *here = nullptr, *before = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (; c && !corner;) {
            COEDGE *prev = c->previous();
            if (prev && c->edge() && prev->edge() && c->edge()->geometry() && prev->edge()->geometry()) {
                // Each curve in its coedge's direction and limited to it, so that the two
                // derivatives are taken at the vertex the coedges share.
                here = zk_limited_coedge_curve(c);
                before = zk_limited_coedge_curve(prev);
                vector const d1 = here->eval_deriv(here->param_range().start_pt());
                vector const d2 = before->eval_deriv(before->param_range().end_pt());
                // For unit tangents this is 1 - |cos| of the angle between them, roughly half the
                // angle squared when small. If resabs is 1e-6, the limit is about 0.0014 radians.
                // The absolute value gives opposite tangents the same result as equal ones.
                corner = 1.0 - fabs(normalise(d1) % normalise(d2)) > resabs;
                delete here;
                // Cleared at once because the block at the end deletes both pointers again;
                // without this, a later failure or the normal exit would free the same curve
                // twice.
                here = nullptr;
                delete before;
                before = nullptr;
            }
            // The last coedge may lead back to the first or to itself; a null next ends the loop
            // through its condition.
            if (c->next() == first || c->next() == c)
                break;
            c = c->next();
        }
    EXCEPTION_CATCH(true)
        delete here;
        delete before;
    EXCEPTION_END
    return corner;
}

namespace {

// Relative arc lengths at the coedge ends: lengths[0] = 0, lengths[k] = 1.
void fill_lengths(WIRE *wire, int k, double *lengths) {
    // Coedge lengths of 2, 1 and 1 give 0, 0.5, 0.75, 1. The array needs k + 1 entries, and k must
    // be at least 1.
    lengths[0] = 0.0;
    COEDGE *first = wire->coedge();
    int m = 0;
    for (COEDGE *c = first; c && m < k; c = zk_wire_walk_next(c, first)) {
        double len = zk_coedge_length(c);
        // A coedge of almost no length still gets a share of resabs, which keeps the lengths
        // strictly rising, so the later divisions by a coedge's share do not meet zero.
        if (len < resabs)
            len = resabs;
        lengths[m + 1] = lengths[m] + len;
        ++m;
    }
    // If the walk ends before k coedges, the remaining entries are still filled and rising.
    for (; m < k; ++m)
        lengths[m + 1] = lengths[m] + resabs;
    for (int j = 1; j <= k; ++j)
        lengths[j] /= lengths[k];
}

void trace_lengths(char const *title, char const *name, double const *lengths, int k) {
    if (!skin_tracing(DEBUG_DETAILS))
        return;
    obri_fprintf(debug_file_ptr, "%s", title);
    for (int j = 0; j <= k; ++j)
        obri_fprintf(debug_file_ptr, "%s[%d] : %0.6f\n", name, j, lengths[j]);
}

// Counting also does the reparametrization when reparam is set, so each wire has to be counted
// once, even where no split follows.
int count_coedges(WIRE *wire, int reparam) {
    COEDGE *first = wire ? wire->coedge() : nullptr;
    int n = 0;
    for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first)) {
        if (reparam)
            zk_reparam_coedge(c);
        ++n;
    }
    return n;
}

// Splits the wire `split` (k_few coedges, lengths few) so that it gains k_many - k_few coedges
// at the interior vertices of the other wire (lengths many) that fall nearest the middles of
// its coedges.
void split_to_match(WIRE *split, int k_few, double const *few, int k_many, double const *many) {
    // Only interior vertices of the longer wire are candidates, hence k_many - 1 entries. As k_few
    // is at least 1, there are never fewer candidates than splits wanted.
    int const n_entries = k_many - 1, n_split = k_many - k_few;
    double *ratio = nullptr, *centrality = nullptr, *chosen_ratio = nullptr;
    int *index = nullptr, *chosen = nullptr;
    COEDGE **coedges = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        ratio = new double[n_entries > 0 ? n_entries : 1];
        centrality = new double[n_entries > 0 ? n_entries : 1];
        index = new int[n_entries > 0 ? n_entries : 1];
        chosen = new int[n_entries > 0 ? n_entries : 1]();
        chosen_ratio = new double[n_split > 0 ? n_split : 1];
        coedges = new COEDGE *[n_split > 0 ? n_split : 1];
        bool const details = skin_tracing(DEBUG_DETAILS);
        if (details)
            obri_fprintf(debug_file_ptr, "Ratios : \n");
        // For each candidate, finds the coedge g of the shorter wire (counted from 1) that
        // contains it, and where on it. With few = 0, 0.5, 1 and many = 0, 0.3, 0.6, 1, vertex 0.3
        // lies on coedge 1 at ratio 0.6, centrality 0.1, and vertex 0.6 on coedge 2 at ratio 0.2,
        // centrality 0.3. One split is needed, so coedge 1 is split at 0.6.
        for (int f = 1; f <= n_entries; ++f) {
            int g = k_few;
            // If no interior length exceeds the vertex, it belongs to the last coedge, the
            // starting value of g. A vertex exactly on few[j] goes to the following coedge at
            // ratio 0.
            for (int j = 1; j <= k_few - 1; ++j)
                if (few[j] > many[f]) {
                    g = j;
                    break;
                }
            int const e = f - 1;
            ratio[e] = (many[f] - few[g - 1]) / (few[g] - few[g - 1]);
            centrality[e] = fabs(ratio[e] - 0.5);
            index[e] = g;
            if (details)
                obri_fprintf(debug_file_ptr, "[%d] : %d, %0.6f, %0.6f\n", e, g, ratio[e], centrality[e]);
        }
        if (details)
            obri_fprintf(debug_file_ptr, "Ratio_Nums : \n");
        // Takes the most central unused candidate each time; on a tie the lower index wins.
        // Centrality is at most about 0.5, so the starting 2.0 is beaten by the first free one.
        for (int s = 0; s < n_split; ++s) {
            double best = 2.0;
            int pick = -1;
            for (int e = 0; e < n_entries; ++e)
                if (!chosen[e] && centrality[e] < best) {
                    best = centrality[e];
                    pick = e;
                }
            if (pick < 0)
                break;
            chosen[pick] = 1;
            if (details)
                obri_fprintf(debug_file_ptr, "[%d] : %d\n", s, pick);
            // The index counts coedges of the unsplit wire, so every pick is turned into a pointer
            // before any split is made. One coedge may be picked several times, with each ratio
            // measured on its whole length.
            COEDGE *c = split->coedge();
            for (int step = 1; step < index[pick]; ++step)
                c = c->next();
            coedges[s] = c;
            chosen_ratio[s] = ratio[pick];
        }
        if (details) {
            obri_fprintf(debug_file_ptr, "Coedge-Ratios to be split.\n");
            for (int s = 0; s < n_split; ++s) {
                obri_fprintf(debug_file_ptr, "Coedge : ");
                debug_pointer(coedges[s], debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\tratio : %0.6f\n", chosen_ratio[s]);
            }
        }
        zk_split_coedges_at_ratios(n_split, coedges, chosen_ratio);
        if (!closed_wire(split))
            zk_fixup_wire(split);
    EXCEPTION_CATCH(true)
        delete[] ratio;
        delete[] centrality;
        delete[] index;
        delete[] chosen;
        delete[] chosen_ratio;
        delete[] coedges;
    EXCEPTION_END
}

}  // namespace

void make_wires_compatible(int reparam, int num_wires, WIRE **wires) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "make_wires_compatible is called.\n");
    if (num_wires <= 0)
        return;
    // k_prev is the common count of the wires already handled. With counts 3, 5 and 4, wire 1
    // makes wire 0 gain two coedges and k_prev becomes 5; wire 2 then gains one.
    int k_prev = count_coedges(wires[0], reparam);
    for (int i = 1; i < num_wires; ++i) {
        int const k_cur = count_coedges(wires[i], reparam);
        if (skin_tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "no_coeds : %d, cur_no : %d\n", k_prev, k_cur);
        if (k_cur == k_prev || k_cur == 0 || k_prev == 0)
            continue;
        double *cur_lengths = nullptr, *prev_lengths = nullptr;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            cur_lengths = new double[k_cur + 1];
            prev_lengths = new double[k_prev + 1];
            fill_lengths(wires[i], k_cur, cur_lengths);
            trace_lengths("\tCur_Lengths : \n", "cur_lengths", cur_lengths, k_cur);
            if (k_cur > k_prev) {
                // Every earlier wire has to catch up with the longer one. Each has its own
                // spacing, so its lengths are measured anew and its splits may fall on different
                // coedges.
                for (int w = 0; w < i; ++w) {
                    fill_lengths(wires[w], k_prev, prev_lengths);
                    trace_lengths("\tPrev_Lengths : \n", "prev_lengths", prev_lengths, k_prev);
                    split_to_match(wires[w], k_prev, prev_lengths, k_cur, cur_lengths);
                }
            } else {
                // The earlier wires already agree in count, so the nearest neighbour serves as the
                // pattern.
                fill_lengths(wires[i - 1], k_prev, prev_lengths);
                trace_lengths("\tPrev_Lengths : \n", "prev_lengths", prev_lengths, k_prev);
                split_to_match(wires[i], k_cur, cur_lengths, k_prev, prev_lengths);
            }
        EXCEPTION_CATCH(true)
            delete[] cur_lengths;
            delete[] prev_lengths;
        EXCEPTION_END
        if (k_cur > k_prev)
            k_prev = k_cur;
    }
}

void make_wires_compatible_by_knots(int num_wires, WIRE **wires) {
    if (num_wires <= 0)
        return;
    knot *lists = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        lists = new knot[num_wires];
        knot common;
        // All lists must be complete before the first split, since common collects the knots of
        // every wire. A list holds the end of each coedge's share, ending at 1; the leading 0 is
        // not stored.
        for (int i = 0; i < num_wires; ++i) {
            COEDGE *first = wires[i] ? wires[i]->coedge() : nullptr;
            for (COEDGE *c = first; c; c = zk_wire_walk_next(c, first)) {
                double len = zk_coedge_length(c);
                lists[i].append(len < resabs ? resabs : len);
            }
            lists[i].sum_params();
            lists[i].normalise();
            common.merge(&lists[i]);
        }
        for (int i = 0; i < num_wires; ++i) {
            knot const missing = common - lists[i];
            if (missing.count() == 0)
                continue;
            COEDGE *ptr = wires[i]->coedge();
            double a = 0.0;
            // List nodes and coedges advance together: a and b bound the share of the coedge at
            // ptr as it was before splitting. The list is not updated by the splits, so it still
            // describes the original coedges.
            for (node *n = lists[i].get_first(); n && ptr; n = n->get_next()) {
                double const b = n->get_param();
                double *ratios = nullptr;
                EXCEPTION_BEGIN
                EXCEPTION_TRY
                    ratios = new double[missing.count()];
                    int k = 0;
                    // Knots strictly between a and b become ratios on this coedge. With a = 0.5, b
                    // = 1 and missing knots 0.6 and 0.8, the ratios are 0.2 and 0.6, in rising
                    // order. The count of missing knots is an upper bound for the array.
                    for (node *m = missing.get_first(); m && m->get_param() < b; m = m->get_next())
                        if (m->get_param() > a)
                            ratios[k++] = (m->get_param() - a) / (b - a);
                    if (k > 0)
                        split_coedge_at_ratios(ptr, k, ratios);
                EXCEPTION_CATCH(true)
                    delete[] ratios;
                EXCEPTION_END
                a = b;
                // The pointer is on the segment's last piece whichever way the coedge runs
                // (a reversed coedge keeps it, a forward one was followed to it): step on.
                COEDGE *const after = zk_wire_walk_next(ptr, wires[i]->coedge());
                ptr = after;
            }
            if (!closed_wire(wires[i]))
                zk_fixup_wire(wires[i]);
        }
    EXCEPTION_CATCH(true)
        delete[] lists;
    EXCEPTION_END
}
