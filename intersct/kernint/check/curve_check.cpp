/*
 * Checks a B-spline curve for bad spline data, irregular stretches and self-intersection.
 * d3_cu_check wraps a plain curve in a bounded one and passes it to BCU_check_curve, which tries
 * the three tests in turn and stops at the first that finds something. The last two share the
 * bounded curve's span tree: the search for irregular spans subdivides it, and the crossing test
 * then compares the leaves it finds there.
 */
#include "intersct/kernint/check/curve_check.h"

#include <memory>
#include <vector>

#include "intersct/kernint/check/check_trap.h"
#include "intersct/kernint/cucu/cci.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/span.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_check.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

double const IRREGULAR_AXIS_SQ = 0.5;
double const CURVED_ANGLE = 0.3;

// Collects the leaves with sub_span0 before sub_span1. The tree keeps ownership of the spans.
void leaves_of(SPAN *s, std::vector<SPAN *> &out) {
    if (!s)
        return;
    if (!s->subdivided()) {
        out.push_back(s);
        return;
    }
    leaves_of(s->sub_span0(), out);
    leaves_of(s->sub_span1(), out);
}

// The number of roots the curve-curve intersector finds between two pieces of B-spline, each
// made an intcurve of its own over its span's range.
int roots_between(SPAN &S, SPAN &T, double fitol) {
    // Volatile, so that the count set inside the trap is still good after it.
    int volatile n = 0;
    EXCEPTION_BEGIN
        std::unique_ptr<intcurve> c0, c1;
        // Declared ahead of the try part so that the catch part, which runs on success too, can
        // free them. The order there matters: the intersector uses the bounded curves, and those
        // use the intcurves.
        std::unique_ptr<BOUNDED_CURVE> b0, b1;
        std::unique_ptr<CCI> cci;
    EXCEPTION_TRY
        PARA_SPAN &ps = static_cast<PARA_SPAN &>(S), &pt = static_cast<PARA_SPAN &>(T);
        c0.reset(new intcurve(bs3_curve_copy(ps.bs3()), fitol));
        c1.reset(new intcurve(bs3_curve_copy(pt.bs3()), fitol));
        b0.reset(new BOUNDED_CURVE(c0.get(), S.range()));
        b1.reset(new BOUNDED_CURVE(c1.get(), T.range()));
        cci.reset(new CCI(b0.get(), b1.get(), resabs));
        cci->intersect();
        int k = 0;
        for (ROOT *r = cci->first_root(); r; r = r->next())
            ++k;
        n = k;
    EXCEPTION_CATCH(true)
        cci.reset();
        b1.reset();
        b0.reset();
        c1.reset();
        c0.reset();
    EXCEPTION_END
    return n;
}

// A span within resabs of a point, or too short in parameter to halve, cannot be split any
// further to any purpose: its cone is whatever rounding makes of it.
bool too_small_to_split(SPAN &s) {
    if (s.range().length() <= resnor)
        return true;
    box const &b = s.bx();
    return (b.high() - b.low()).len() <= resabs;
}

bool is_para_span(SPAN *s) { return dynamic_cast<PARA_SPAN *>(s) != nullptr; }

}  // namespace

// Gives 2 when the tangent cone has no usable axis, 1 when the cone is too wide to judge the span
// as a whole, and 0 when the span is regular.
int classify_span(SPAN &s) {
    if (s.cone_axis().len_sq() < IRREGULAR_AXIS_SQ)
        return 2;
    if (s.cone_angle_lower() > CURVED_ANGLE || s.cone_angle_upper() > CURVED_ANGLE)
        return 1;
    return 0;
}

SPAN *find_irregular_span(SPAN *s) {
    if (!s)
        return nullptr;
    int const kind = classify_span(*s);
    if (kind == 0)
        return nullptr;
    if (kind == 2)
        return s;
    // A wide span is halved until its parts are narrow enough. One that can't be halved while
    // still too wide counts as irregular itself, which also ends the recursion.
    if (too_small_to_split(*s) || !s->subdivide() || !s->sub_span0() || !s->sub_span1())
        return s;
    // The first half is searched first, so the span returned is the earliest found in tree order.
    if (SPAN *bad = find_irregular_span(s->sub_span0()))
        return bad;
    return find_irregular_span(s->sub_span1());
}

int find_crossing_spans(BOUNDED_CURVE *bc, SPAN *&first, SPAN *&second, int *pairs_tested) {
    first = second = nullptr;
    if (pairs_tested)
        *pairs_tested = 0;
    curve const &c = *bc->cu();
    if (!CUR_is_intcurve(c))
        return 0;
    double const fitol = static_cast<intcurve const &>(c).fitol();
    // One list of the leaves: each leaf is tested against those after it, in the order a walk
    // from the root meets them, without walking the leaves before it again.
    std::vector<SPAN *> leaves;
    leaves_of(bc->root(), leaves);
    bool const closed = c.closed() != 0;
    bool const periodic = bc->periodic() != 0;
    double const lo = bc->start(), hi = bc->end();
    auto at_start = [&](SPAN *x) { return x->range().start_pt() < lo + resnor; };
    auto at_end = [&](SPAN *x) { return x->range().end_pt() > hi - resnor; };
    for (size_t i = 0; i < leaves.size(); ++i) {
        SPAN *S = leaves[i];
        // roots_between casts both spans to PARA_SPAN without a check, so others must be dropped
        // here.
        if (!is_para_span(S))
            continue;
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            SPAN *T = leaves[j];
            if (!is_para_span(T))
                continue;
            interval const rs = S->range(), rt = T->range();
            // Spans that touch or overlap in parameter share a point anyway, which would count as
            // a root. Ranges 0 to 1 and 1 to 2 are skipped, while 0 to 1 and 2 to 3 go on.
            if (!(rs.end_pt() + resabs < rt.start_pt() || rt.end_pt() + resabs < rs.start_pt()))
                continue;
            // The box test is cheap and spares most distant pairs the intersector.
            if (!BOX_clash(S->bx(), T->bx(), 0.0))
                continue;
            // The first and last spans meet across the seam. On a periodic curve they are
            // neighbours like any other and are skipped; on one that is merely closed, a single
            // root is the shared end point and is accepted. For other pairs one root is already a
            // crossing.
            bool const seam_pair = (at_start(S) && at_end(T)) || (at_start(T) && at_end(S));
            if (periodic && seam_pair)
                continue;
            if (pairs_tested)
                ++*pairs_tested;
            int const n = roots_between(*S, *T, fitol);
            bool const crosses = closed && seam_pair ? n != 1 : n > 0;
            if (crosses) {
                first = S;
                second = T;
                return 1;
            }
        }
    }
    return 0;
}

check_status_list *BCU_check_curve(BOUNDED_CURVE *bc) {
    if (!bc || !bc->cu() || !CUR_is_intcurve(*bc->cu()))
        return nullptr;
    return trapped_check([&](check_status_list *volatile &list) {
        intcurve const &ic = *static_cast<intcurve const *>(bc->cu());
        list = bs3_curve_check(ic.cur(), ic, nullptr);
        // The span tests run only when the spline data gave no findings, and the crossing test
        // only when no span is irregular.
        if (!list) {
            bool const say = check_output_option.on() != 0;
            if (SPAN *bad = find_irregular_span(bc->root())) {
                list = check_status_list::add_error(nullptr, check_irregular);
                if (say)
                    obri_printf("Irregular interval around %f\n", bad->range().mid_pt());
            } else {
                SPAN *S = nullptr, *T = nullptr;
                if (find_crossing_spans(bc, S, T)) {
                    list = check_status_list::add_error(nullptr, check_self_intersects);
                    if (say) {
                        obri_printf("Illegal intersection between spans:\n");
                        obri_printf("( %f, %f ) and\n", S->range().start_pt(), S->range().end_pt());
                        obri_printf("( %f, %f )\n", T->range().start_pt(), T->range().end_pt());
                    }
                }
            }
        }
    });
}

// The bounded curve is built inside the trap and freed by the release step, so it goes before an
// error is raised again. BCU_check_curve has its own trap and frees its own findings on an error,
// leaving this list null.
check_status_list *d3_cu_check(curve const &c) {
    std::unique_ptr<BOUNDED_CURVE> bc;
    return trapped_check(
        [&](check_status_list *volatile &list) {
            bc.reset(new BOUNDED_CURVE(&c, c.param_range()));
            list = BCU_check_curve(bc.get());
        },
        [&] { bc.reset(); });
}
