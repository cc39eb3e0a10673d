/*
 * Splits coedges at fractions of their arc length, and also measures them or rebuilds their edges
 * on a unit range. Fractions are first turned into parameters of the coedge's limited curve by
 * zk_get_params(), then split_at_params() cuts at these in ascending order and moves on to the
 * piece still to be cut. All parameters of a coedge have to be computed before its first cut,
 * because after it the coedge covers only part of the original length.
 */
#include "lofter/coedge_split.h"

#include <algorithm>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kernutil/vector/position.h"
#include "lofter/limited_curve.h"
#include "lofter/skin_debug.h"
#include "outside/boolkit/split_edge.h"

void zk_split_coedge(COEDGE *coedge, position point, double param) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_spline_coedge is called.\n");
    if (skin_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tSpit Coedge : ");
        debug_pointer(coedge, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\tSpit Position : ");
        point.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\tSplit parameter : %f\n", param);
    }
    auto *vertex = new VERTEX(new APOINT(point));
    zk_split_edge_at_vertex(coedge->edge(), vertex, NULL_REF);
    // The new piece went before a reversed coedge: a reversed first coedge hands the wire's
    // start on to it.
    WIRE *wire = coedge->wire();
    // Tested after the split, when previous() is already the new piece.
    if (coedge->sense() && wire && wire->coedge() == coedge)
        wire->set_coedge(coedge->previous());
}

void zk_reparam_coedge(COEDGE *coedge) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_reparam_coedge called.\n");
    if (coedge == nullptr || coedge->edge() == nullptr || coedge->edge()->geometry() == nullptr)
        return;
    EDGE *edge = coedge->edge();
    curve *copy = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy = edge->geometry()->equation().make_copy();
        // The coedge's sense is relative to the edge and the edge's sense is relative to the
        // curve. Two reversals cancel, so the copy is negated only when the two differ, and then
        // runs in the coedge's direction.
        if (coedge->sense() != edge->sense())
            copy->negate();
        // Type 11 is treated as an intcurve already and skips the fit. Anything else is replaced
        // by one, which is what makes the static_cast below valid.
        if (copy->type() != 11) {
            interval range = edge->param_range();
            // The fit has to run over the coedge's direction, like the copy that may have been
            // negated above.
            if (coedge->sense())
                range = -range;
            double actual = 0.0;
            bs3_curve bs = bs3_curve_make_cur(*copy, range.start_pt(), range.end_pt(), 0.0, actual);
            delete copy;
            // Nulled so that a failure while building the intcurve doesn't make the cleanup delete
            // the curve twice.
            copy = nullptr;
            copy = new intcurve(bs, 0.0, NULL_REF, NULL_REF, nullptr, nullptr, NULL_REF);
        }
        static_cast<intcurve *>(copy)->reparam(0.0, 1.0);
        // Both vertices are read before any sense changes, since the coedge's start and end depend
        // on its sense. Once set on the edge, they match the new curve, which already runs the
        // coedge's way.
        VERTEX *start = coedge->start(), *end = coedge->end();
        coedge->set_sense(0);
        edge->set_start(start);
        edge->set_end(end);
        edge->set_sense(0);
        edge->set_geometry(make_curve(*copy));
    EXCEPTION_CATCH(true)
        delete copy;
    EXCEPTION_END
}

void zk_get_params(COEDGE *coedge, double *ratios, int count, double *params) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_get_params called.\n");
    if (skin_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "no_ratios : %d\n", count);
        for (int j = 0; j < count; ++j)
            obri_fprintf(debug_file_ptr, "\tratios[%d] : %f\n", j, ratios[j]);
    }
    curve *c = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        c = zk_limited_coedge_curve(coedge);
        if (c) {
            interval const r = c->param_range();
            double const s = r.start_pt(), e = r.end_pt();
            // Arc length is measured once over the whole limited curve, and each ratio becomes a
            // distance from its start. On a curve of length 8, a ratio of 0.25 gives the parameter
            // lying 2 along it.
            double const len = c->length(s, e);
            for (int j = 0; j < count; ++j)
                params[j] = c->length_param(s, len * ratios[j]);
            // Callers cut in ascending order. With unsorted ratios, params[j] therefore need not
            // belong to ratios[j].
            std::sort(params, params + count);
        }
        if (skin_tracing(DEBUG_ALL)) {
            obri_fprintf(debug_file_ptr, "zk_get_params returns :\n");
            for (int j = 0; j < count; ++j)
                obri_fprintf(debug_file_ptr, "\tparameters[%d] : %f\n", j, params[j]);
        }
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
}

double zk_coedge_length(COEDGE *coedge) {
    EDGE *edge = coedge ? coedge->edge() : nullptr;
    if (edge == nullptr || edge->geometry() == nullptr)
        return 0.0;
    interval range = edge->param_range();
    // For an edge reversed on its curve the range is negated, to get back to the curve's own
    // parameters before measuring.
    if (edge->sense())
        range = -range;
    return edge->geometry()->equation().length(range.start_pt(), range.end_pt());
}

namespace {

// The point of the coedge at a parameter of its limited curve; the edge's start without one.
position split_point(COEDGE *coedge, double param) {
    position p;
    curve *c = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (coedge->edge()->geometry() == nullptr) {
            // Without geometry the parameter is ignored.
            p = coedge->edge()->start_pos();
        } else {
            c = zk_limited_coedge_curve(coedge);
            p = c->eval_position(param);
        }
    EXCEPTION_CATCH(true)
        delete c;
    EXCEPTION_END
    return p;
}

// Splits at ascending parameters, the pointer following the piece that holds the next one.
void split_at_params(COEDGE *&coedge, int count, double const *params) {
    // Each cut point is evaluated on the limited curve of the current piece, so this relies on
    // that curve keeping the parameters of the uncut one. Take cuts at 0.3 and 0.6 on a range of 0
    // to 1: a forward coedge keeps 0 to 0.3, and the walk steps to the new piece to cut it at 0.6.
    // A reversed coedge itself keeps the part from 0.3 on, so the pointer stays.
    for (int j = 0; j < count; ++j) {
        COEDGE *const current = coedge;
        zk_split_coedge(current, split_point(current, params[j]), params[j]);
        if (current->sense() == 0)
            coedge = current->next();
    }
}

}  // namespace

void zk_split_coedges_at_ratios(int count, COEDGE **coedges, double *ratios) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_split_coedges_at_ratios is called.\n");
    if (skin_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tnumber : %d\n", count);
        for (int i = 0; i < count; ++i) {
            obri_fprintf(debug_file_ptr, "\tCoedge : ");
            debug_pointer(coedges[i], debug_file_ptr);
            obri_fprintf(debug_file_ptr, "  Ratio : %f\n", ratios[i]);
        }
    }
    double *gathered = nullptr, *params = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        gathered = new double[count > 0 ? count : 1];
        params = new double[count > 0 ? count : 1];
        for (int i = 0; i < count; ++i) {
            // Each distinct coedge is handled once, at its first place in the list, with all its
            // ratios gathered. For A, B, A with 0.7, 0.5, 0.2, coedge A is cut at 0.2 and 0.7,
            // then B at 0.5, and the third entry is skipped.
            bool earlier = false;
            for (int k = 0; k < i && !earlier; ++k)
                earlier = coedges[k] == coedges[i];
            if (earlier)
                continue;
            int n = 0;
            for (int k = i; k < count; ++k)
                if (coedges[k] == coedges[i])
                    gathered[n++] = ratios[k];
            bool const all = skin_tracing(DEBUG_ALL);
            if (all) {
                obri_fprintf(debug_file_ptr, "\tCur coed : ");
                debug_pointer(coedges[i], debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n\tRatios before sort(%d):\n", n);
                for (int k = 0; k < n; ++k)
                    obri_fprintf(debug_file_ptr, "\t\t[%d] : %f\n", k, gathered[k]);
            }
            std::sort(gathered, gathered + n);
            if (all) {
                obri_fprintf(debug_file_ptr, "\n\tRatios after sort(%d):\n", n);
                for (int k = 0; k < n; ++k)
                    obri_fprintf(debug_file_ptr, "\t\t[%d] : %f\n", k, gathered[k]);
            }
            zk_get_params(coedges[i], gathered, n, params);
            if (all) {
                obri_fprintf(debug_file_ptr, "\n\tRatios and params(%d):\n", n);
                for (int k = 0; k < n; ++k)
                    obri_fprintf(debug_file_ptr, "\t\t[%d] : %f, %f\n", k, gathered[k], params[k]);
            }
            // A local pointer follows the pieces, so the array keeps the original coedges and the
            // comparisons for later entries still hold.
            COEDGE *current = coedges[i];
            split_at_params(current, n, params);
        }
    EXCEPTION_CATCH(true)
        delete[] gathered;
        delete[] params;
    EXCEPTION_END
}

void split_coedge_at_ratios(COEDGE *&coedge, int count, double *ratios) {
    double *params = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        params = new double[count > 0 ? count : 1];
        zk_get_params(coedge, ratios, count, params);
        // The caller's own pointer is passed by reference and moves along with the cuts.
        split_at_params(coedge, count, params);
    EXCEPTION_CATCH(true)
        delete[] params;
    EXCEPTION_END
}
