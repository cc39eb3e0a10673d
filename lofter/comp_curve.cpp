/*
 * Treats the coedges of a wire as one curve over 0 to 1 and supplies its unit tangent, with
 * derivatives, as a law. comp_curve_data owns a limited curve for each coedge and an ascending
 * table of breaks; a parameter is wrapped into the unit range, assigned to a piece and mapped to
 * that piece's own parameter. Evaluated derivatives are kept in slots, so that laws of different
 * levels sharing the data can reuse them. comp_curve_law turns these derivatives into those of the
 * normalised tangent. Changing the breaks makes the slots stale, so both have to be changed
 * together.
 */
#include "lofter/comp_curve.h"

#include <math.h>

#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "lofter/limited_curve.h"
#include "lofter/wire_utils.h"

namespace {
constexpr int most_derivs = 6;  // the slot arrays derivs1 .. derivs6
}  // namespace

comp_curve_data::comp_curve_data(int index, BODY ** /*bodies*/, WIRE **wires)
    : calls(0), hits(0), slot_valid(nullptr), slot_param(nullptr), derivs1(nullptr), derivs2(nullptr),
      derivs3(nullptr), derivs4(nullptr), derivs5(nullptr), derivs6(nullptr), cache_size(500), max_cached(5),
      slot_count(nullptr), count(0), curves(nullptr), breaks(nullptr) {
    // The initialiser list nulls all the pointers first, so release() can clean up from any point
    // at which construction fails.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        slot_valid = new int[cache_size]();
        slot_count = new int[cache_size]();
        slot_param = new double[cache_size]();
        vector **arrays[most_derivs] = {&derivs1, &derivs2, &derivs3, &derivs4, &derivs5, &derivs6};
        for (vector **a : arrays)
            *a = new vector[cache_size];
        WIRE *wire = wires ? wires[index] : nullptr;
        COEDGE *first = wire ? wire->coedge() : nullptr;
        if (first && first->edge() && first->edge()->geometry()) {
            int const n = zk_no_coedges_in_wire(wire);
            curves = new curve *[n]();
            breaks = new double[n]();
            double sum = 0.0;
            for (COEDGE *c = first; c && count < n; c = zk_wire_walk_next(c, first)) {
                curves[count] = zk_limited_coedge_curve(c);
                double share = curves[count]->param_range().length();
                // The floor keeps the breaks strictly ascending, so local_param() doesn't divide
                // by a zero width.
                if (share < resabs)
                    share = resabs;
                sum += share;
                breaks[count++] = sum;
            }
            // Each piece gets a share in proportion to its parameter length, not its arc length.
            // Lengths 2, 1, 1 sum to 2, 3, 4 and give breaks 0.5, 0.75, 1.
            for (int i = 0; i < count; ++i)
                breaks[i] /= sum;
            // Set exactly, so that rounding can't move the end of the curve away from 1.
            if (count > 0)
                breaks[count - 1] = 1.0;
        }
    // Cleanup on failure only: the destructor doesn't run for an object whose constructor threw.
    EXCEPTION_CATCH(false)
        release();
    EXCEPTION_END
}

comp_curve_data::~comp_curve_data() { release(); }

void comp_curve_data::release() {
    if (curves)
        for (int i = 0; i < count; ++i)
            delete curves[i];
    delete[] curves;
    delete[] breaks;
    delete[] slot_valid;
    delete[] slot_count;
    delete[] slot_param;
    vector **arrays[most_derivs] = {&derivs1, &derivs2, &derivs3, &derivs4, &derivs5, &derivs6};
    for (vector **a : arrays) {
        delete[] *a;
        *a = nullptr;
    }
    // Pointers and count are reset, so a second call finds nothing left to delete.
    curves = nullptr;
    breaks = nullptr;
    slot_valid = slot_count = nullptr;
    slot_param = nullptr;
    count = 0;
}

double comp_curve_data::wrap(double s) {
    // Whole periods, not one: a shift law or a caller may hand in a parameter far outside.
    if (s > 1.0) {
        s -= floor(s);
        // Whole numbers above 1 go to the end of the curve, not its start: 2.0 becomes 1 and 2.3
        // becomes 0.3. Below zero, -0.25 becomes 0.75 and -1.0 becomes 0.
        if (s == 0.0)
            s = 1.0;
    } else if (s < 0.0) {
        s -= floor(s);
    }
    return s;
}

int comp_curve_data::segment(double s) const {
    s = wrap(s);
    // A break belongs to the piece that ends there. The last piece takes whatever remains, without
    // a comparison.
    for (int i = 0; i < count - 1; ++i)
        if (breaks[i] >= s)
            return i;
    return count > 0 ? count - 1 : 0;
}

double comp_curve_data::local_param(double s, double &scale) const {
    s = wrap(s);
    if (count == 0) {
        scale = 0.0;
        return 0.0;
    }
    int const i = segment(s);
    interval const r = curves[i]->param_range();
    double const a = r.start_pt(), b = r.end_pt();
    double const p = i == 0 ? 0.0 : breaks[i - 1];
    double const width = breaks[i] - p;
    // The mapping is linear in each piece, and scale is its slope, dt/ds. With breaks 0.5, 0.75, 1
    // and a second piece ranging over 0 to 1, s = 0.6 gives t = 0.4 and scale 4.
    scale = (b - a) / width;
    return a + (b - a) * (s - p) / width;
}

void comp_curve_data::make_uniform() {
    for (int i = 0; i < count; ++i)
        breaks[i] = (i + 1) / (double)count;
    // Cached derivatives carry the scale of the old breaks, so all the slots are emptied.
    for (int i = 0; i < cache_size; ++i)
        slot_valid[i] = slot_count[i] = 0;
}

vector *comp_curve_data::slot_derivs(int k) const {
    vector *const arrays[most_derivs] = {derivs1, derivs2, derivs3, derivs4, derivs5, derivs6};
    return arrays[k];
}

// The curve's derivatives by s in out[0 .. nd - 1] (those the curve does not deliver are zero);
// answers how many it delivered.
int comp_curve_data::evaluate_direct(double s, position &pos, vector *out, int nd) const {
    // Needs at least one piece and nd of at most 16, the size of ptrs; evaluate() sees to both.
    double scale = 1.0;
    double const t = local_param(s, scale);
    vector *ptrs[16];
    for (int k = 0; k < nd; ++k) {
        out[k] = vector(0, 0, 0);
        ptrs[k] = &out[k];
    }
    int got = curves[segment(s)]->evaluate(t, pos, ptrs, nd, evaluate_curve_unknown);
    if (got > nd)
        got = nd;
    double f = 1.0;
    for (int k = 0; k < nd; ++k) {
        // By the chain rule the k-th derivative gains the k-th power of scale: with scale 4, the
        // first is multiplied by 4 and the second by 16.
        f *= scale;
        if (k < got)
            out[k] = out[k] * f;
        else
            out[k] = vector(0, 0, 0);
    }
    return got;
}

int comp_curve_data::evaluate(double s, position &pos, vector **derivs, int nd) {
    ++calls;
    s = wrap(s);
    // Without pieces neither the position nor the derivatives are written.
    if (count == 0)
        return 0;
    if (nd < 0)
        nd = 0;
    if (nd > 16)
        nd = 16;
    vector local[16];
    if (cache_size > 0 && nd <= max_cached) {
        // Clamped: s = 1 gives slot 499, and nothing may reach past the arrays.
        int slot = (int)(s * 499);
        if (slot < 0)
            slot = 0;
        if (slot > cache_size - 1)
            slot = cache_size - 1;
        // Slots cover small ranges of s, so the exact parameter is compared too: 0.6 and 0.601
        // both fall in slot 299 and displace each other. A slot holding fewer derivatives than
        // requested is evaluated again.
        if (!slot_valid[slot] || slot_param[slot] != s || slot_count[slot] < nd) {
            int const got = evaluate_direct(s, pos, local, nd);
            for (int k = 0; k < got && k < most_derivs; ++k)
                slot_derivs(k)[slot] = local[k];
            slot_count[slot] = got;
            slot_param[slot] = s;
            slot_valid[slot] = 1;
        } else {
            ++hits;
            if (!is_null_ref(pos)) {
                // The slots keep derivatives only: the point comes from the curve.
                double scale = 1.0;
                pos = curves[segment(s)]->eval_position(local_param(s, scale));
            }
        }
        int const held = slot_count[slot];
        // What the curve did not deliver counts as zero, never as what the caller held.
        for (int k = 0; k < nd; ++k)
            if (derivs && derivs[k])
                *derivs[k] = k < held ? slot_derivs(k)[slot] : vector(0, 0, 0);
        return held < nd ? held : nd;
    }
    // Requests for more than max_cached derivatives bypass the slots.
    int const got = evaluate_direct(s, pos, local, nd);
    for (int k = 0; k < nd; ++k)
        if (derivs && derivs[k])
            *derivs[k] = local[k];
    return got;
}

int comp_curve_data::corner_at(double s) {
    vector dp, dm;
    vector *p[1] = {&dp}, *m[1] = {&dm};
    // Wrapping lets a probe that steps past either end continue at the other end of the curve.
    evaluate(wrap(s + resabs), NULL_REF, p, 1);
    evaluate(wrap(s - resabs), NULL_REF, m, 1);
    double const d = normalise(dp) % normalise(dm);
    // Compares the tangents' directions through the cosine of their angle. For small angles 1 -
    // cos is about half the angle squared, so a corner starts near sqrt(2 * resabs) radians.
    // Because of fabs, exactly opposite tangents don't count as one.
    return 1.0 - fabs(d) >= resabs;
}

int comp_curve_data::has_corner() {
    // Only the inner breaks are tested, not the joint between the last piece and the first.
    for (int i = 0; i + 1 < count; ++i)
        if (corner_at(breaks[i]))
            return 1;
    return 0;
}

// ---- the law

comp_curve_law::comp_curve_law(int level, comp_curve_data *data) : level_(level), data_(data) {}

comp_curve_law::~comp_curve_law() = default;

int comp_curve_law::id() {
    static int const the_id = new_law_id();
    return the_id;
}

law *comp_curve_law::derivative(int) {
    // Levels up to 4 have closed formulas in evaluate() and share the same data; the derivative of
    // level 4 is left to derivative_law.
    if (level_ + 1 <= 4)
        return new comp_curve_law(level_ + 1, data_);
    return new derivative_law(this, 0, 1);
}

void comp_curve_law::evaluate(double *in, double *out) {
    out[0] = out[1] = out[2] = 0.0;
    if (level_ > 4 || level_ < 0) {
        obri_printf(" Level is GREATER than evaluator = %d\n", level_);
        return;
    }
    // P[0] is the first derivative of the curve, so level k needs k + 1 of them. Any not delivered
    // are zero, and the calculation goes on after the message.
    int const want = level_ + 1;
    vector P[5] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
    vector *ptrs[5] = {&P[0], &P[1], &P[2], &P[3], &P[4]};
    int const got = data_->evaluate(in[0], NULL_REF, ptrs, want);
    if (got < want)
        obri_printf("level = %d, return level = %d\n", want, got);
    double const g = P[0] % P[0];
    // A piece of zero length has no tangent: the zero vector, not a division by zero.
    if (!(g > 0.0))
        return;
    // f = g^(-1/2) as a function of g = P'.P', through the chain rule.
    double const r = sqrt(g);
    // h1 to h4 are the successive derivatives of g^(-1/2) by g; g1 to g4 below are those of g by
    // the curve parameter.
    double const h1 = -0.5 / (g * r), h2 = 0.75 / (g * g * r), h3 = -1.875 / (g * g * g * r),
                 h4 = 6.5625 / (g * g * g * g * r);
    double g1 = 0.0, g2 = 0.0, g3 = 0.0, g4 = 0.0;
    if (level_ >= 1)
        g1 = 2.0 * (P[0] % P[1]);
    if (level_ >= 2)
        g2 = 2.0 * (P[1] % P[1] + P[0] % P[2]);
    if (level_ >= 3)
        g3 = 2.0 * (3.0 * (P[1] % P[2]) + P[0] % P[3]);
    if (level_ >= 4)
        g4 = 2.0 * (3.0 * (P[2] % P[2]) + 4.0 * (P[1] % P[3]) + P[0] % P[4]);
    // Entries above the current level are computed from zeros but not read by the sum below.
    double f[5];
    f[0] = 1.0 / r;
    f[1] = h1 * g1;
    f[2] = h2 * g1 * g1 + h1 * g2;
    f[3] = h3 * g1 * g1 * g1 + 3.0 * h2 * g1 * g2 + h1 * g3;
    f[4] = h4 * g1 * g1 * g1 * g1 + 6.0 * h3 * g1 * g1 * g2 + h2 * (3.0 * g2 * g2 + 4.0 * g1 * g3) + h1 * g4;
    static int const binom[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
    int const k = level_;
    vector T(0, 0, 0);
    // Leibniz rule for the product of f and the curve's first derivative. At level 1 with P[0] =
    // (2, 0, 0) and P[1] = (1, 0, 0), f[0] = 0.5 and f[1] = -0.25 give 0.5 - 0.5 = 0: a change of
    // speed along a line doesn't turn the tangent.
    for (int j = 0; j <= k; ++j)
        T = T + (binom[k][j] * f[j]) * P[k - j];
    out[0] = T.x();
    out[1] = T.y();
    out[2] = T.z();
}

int comp_curve_law::isa(int t) { return t == id() || law::isa(t); }
int comp_curve_law::type() { return id(); }
int comp_curve_law::return_dim() { return 3; }
int comp_curve_law::take_dim() { return 1; }
// Identity only: two laws with the same level and data still compare as different.
int comp_curve_law::same(law *a, law *b) { return a == b; }
