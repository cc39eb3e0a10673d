/*
 * Turns a chain of coedges, or arrays given by the caller, into parallel arrays of curves, starts,
 * scales and ranges that read as one path. The constructors fill the arrays under an error trap,
 * then call finish(), which derives the path's end and the simple flag from them. Evaluation picks
 * the piece that holds the wire parameter, maps it to that curve's own parameter and rescales the
 * derivatives. An item without pieces answers with zeros or null.
 */
#include "kernel/kernutil/law/wire_law_data.h"

#include <memory>
#include <vector>

#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law_errmod.h"

namespace {

bool met(std::vector<COEDGE *> const &seen, COEDGE *c) {
    for (COEDGE *s : seen)
        if (s == c)
            return true;
    return false;
}

// Back along the previous links to the chain's start: a closed chain starts where the walk
// began; a coedge met before ends the walk, so a damaged chain cannot loop.
COEDGE *chain_start(COEDGE *from) {
    std::vector<COEDGE *> seen{from};
    COEDGE *c = from;
    for (;;) {
        COEDGE *p = c->previous();
        // No previous link, or a link to itself, marks the start of an open chain.
        if (!p || p == c)
            return c;
        if (p == from)
            return from;
        if (met(seen, p))
            return c;
        seen.push_back(p);
        c = p;
    }
}

// The chain from first along the next links, each coedge once.
std::vector<COEDGE *> chain(COEDGE *first) {
    std::vector<COEDGE *> out{first};
    for (COEDGE *c = first;;) {
        COEDGE *n = c->next();
        // out already holds first and c, so met would catch both; testing them beforehand spares
        // its linear search.
        if (!n || n == first || n == c || met(out, n))
            break;
        out.push_back(n);
        c = n;
    }
    return out;
}

// What eval_piece needs for one evaluation: the curve, the parameter on it, and the curve
// parameter gained per unit of wire parameter.
struct piece_ctx {
    curve const *c;
    double param;
    double scale;
};

void eval_piece(void *ctx, double, int n, position &P, vector &d1, vector &d2) {
    piece_ctx const *p = static_cast<piece_ctx const *>(ctx);
    // A piece may have a null curve when the caller's arrays held one; it evaluates to the origin
    // with zero derivatives.
    if (!p->c) {
        P = position(0, 0, 0);
        d1 = d2 = vector(0, 0, 0);
        return;
    }
    if (n >= 2)
        p->c->eval(p->param, P, d1, d2);
    else if (n == 1)
        p->c->eval(p->param, P, d1);
    else
        p->c->eval(p->param, P);
    // The chain rule turns derivatives by curve parameter into derivatives by wire parameter: with
    // scale 2 the first is doubled and the second multiplied by 4.
    d1 = d1 * p->scale;
    d2 = d2 * (p->scale * p->scale);
}

// A range's length, an empty range counting as [0, 0].
double range_length(interval const &r) { return r.finite() && !r.empty() ? r.length() : 0.0; }

}  // namespace

wire_law_data::wire_law_data(WIRE *w)
    : path_law_data(0.0, 0.0), curves_(nullptr), starts_(nullptr), scales_(nullptr), ranges_(nullptr), count_(0),
      simple_(1), cache_(4, 2) {
    if (w && w->coedge())
        build(chain_start(w->coedge()), nullptr);
    // Needed without pieces too: it sets the path's range to [0, 0].
    finish();
}

wire_law_data::wire_law_data(BODY *b)
    : path_law_data(0.0, 0.0), curves_(nullptr), starts_(nullptr), scales_(nullptr), ranges_(nullptr), count_(0),
      simple_(1), cache_(4, 2) {
    WIRE *w = b ? b->wire() : nullptr;
    // A body without a wire of its own falls back on the wire of the shell that its lump gives.
    if (!w && b && b->lump() && b->lump()->shell())
        w = b->lump()->shell()->wire();
    if (w && w->coedge())
        build(chain_start(w->coedge()), nullptr);
    finish();
}

wire_law_data::wire_law_data(COEDGE *c, transf const &t)
    : path_law_data(0.0, 0.0), curves_(nullptr), starts_(nullptr), scales_(nullptr), ranges_(nullptr), count_(0),
      simple_(1), cache_(4, 2) {
    if (c)
        build(chain_start(c), is_null_ref(t) ? nullptr : &t);
    finish();
}

wire_law_data::wire_law_data(curve **curves, double *starts, double *scales, interval *ranges, int n)
    : path_law_data(0.0, 0.0), curves_(nullptr), starts_(nullptr), scales_(nullptr), ranges_(nullptr), count_(0),
      simple_(1), cache_(4, 2) {
    // With n below 1 or any array null the item stays empty. The starts are taken as given and
    // must not decrease, since piece() scans them in order.
    if (n > 0 && curves && starts && scales && ranges) {
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            copy_pieces(curves, starts, scales, ranges, n);
        EXCEPTION_CATCH(true)
            // Also when an interrupt is pending: the trap's end raises it.
            if (error_no != 0 || obri_interrupted()) {
                release();
            }
        EXCEPTION_END
    }
    finish();
}

// Expects an item without pieces, as the old pointers are overwritten. The curve slots are nulled
// at once and count_ is set last, so if a later allocation fails, release() frees the arrays
// without reading unset slots.
void wire_law_data::hold_pieces(int n) {
    curves_ = new curve *[n];
    for (int i = 0; i < n; ++i)
        curves_[i] = nullptr;
    starts_ = new double[n];
    scales_ = new double[n];
    ranges_ = new interval[n];
    count_ = n;
}

void wire_law_data::copy_pieces(curve **curves, double *starts, double *scales, interval *ranges, int n) {
    hold_pieces(n);
    for (int i = 0; i < n; ++i) {
        curves_[i] = curves[i] ? curves[i]->make_copy() : nullptr;
        starts_[i] = starts[i];
        scales_[i] = scales[i];
        ranges_[i] = ranges[i];
    }
}

void wire_law_data::build(COEDGE *first, transf const *t) {
    // What is made so far is freed when an error passes: the destructor of a half-built item
    // does not run.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        build_pieces(first, t);
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            release();
        }
    EXCEPTION_END
}

// Leaves the item empty, so a second call finds nothing to free.
void wire_law_data::release() {
    for (int i = 0; i < count_; ++i)
        delete curves_[i];
    delete[] curves_;
    delete[] starts_;
    delete[] scales_;
    delete[] ranges_;
    curves_ = nullptr;
    starts_ = nullptr;
    scales_ = nullptr;
    ranges_ = nullptr;
    count_ = 0;
}

void wire_law_data::build_pieces(COEDGE *first, transf const *t) {
    std::vector<COEDGE *> coedges = chain(first);
    int const n = (int)coedges.size();
    hold_pieces(n);
    for (int i = 0; i < n; ++i) {
        COEDGE *k = coedges[i];
        EDGE *e = k->edge();
        curve *c = zk_coedge_curve(k);
        // A coedge without a curve still gets a piece: a point at its edge's start position, or at
        // the origin when there is none.
        if (!c) {
            position at(0, 0, 0);
            if (e && !is_null_ref(e->start_pos()))
                at = e->start_pos();
            c = new degenerate_curve(at);
        }
        // Stored before the transform and the length are worked out, so that release() frees the
        // curve if either raises. The transform comes before the length, so the scale measures the
        // moved curve.
        curves_[i] = c;
        if (t)
            *c *= *t;
        interval r = e ? e->param_range() : interval();
        if (!r.finite() || r.empty())
            r = interval(0.0, 0.0);
        // A non-zero sense negates the range and swaps its ends, so that it still ascends: [1, 3]
        // becomes [-3, -1].
        if (k->sense())
            r = interval(-r.end_pt(), -r.start_pt());
        ranges_[i] = r;
        double const len = c->length(r.start_pt(), r.end_pt());
        double const rl = range_length(r);
        // A range of length 4 on a curve of arc length 2 gives scale 2, and stretch() then returns
        // 4 / 2 = 2, the arc length. A zero arc length takes scale 1, so the stretch is the
        // range's own length.
        scales_[i] = len != 0.0 ? rl / len : 1.0;
        // stretch(i - 1) reads the previous piece's range and scale, so the pieces must be filled
        // in ascending order.
        starts_[i] = i == 0 ? 0.0 : starts_[i - 1] + stretch(i - 1);
    }
}

void wire_law_data::finish() {
    start_ = 0.0;
    end_ = count_ > 0 ? starts_[count_ - 1] + stretch(count_ - 1) : 0.0;
    // Stays 1 while each curve is null, of type 1, or an ellipse of radius ratio exactly 1; one
    // other curve clears it.
    simple_ = 1;
    for (int i = 0; i < count_; ++i) {
        curve const *c = curves_[i];
        if (!c)
            continue;
        if (c->type() == 1)
            continue;
        if (c->type() == 2 && static_cast<ellipse const *>(c)->radius_ratio == 1.0)
            continue;
        simple_ = 0;
    }
}

wire_law_data::~wire_law_data() { release(); }

char const *wire_law_data::symbol(int) { return "WIRE"; }

// Inverse of the scale: range length over scale, with 0 for a zero scale instead of a division by
// zero.
double wire_law_data::stretch(int i) const {
    double const l = range_length(ranges_[i]);
    return scales_[i] != 0.0 ? l / scales_[i] : 0.0;
}

// A joint belongs to the later piece, and parameters outside the path go to the first or last one.
// With starts 0, 2, 5, t = 2 gives piece 1, t = 9 piece 2 and t = -1 piece 0. A piece of zero
// stretch is passed over unless it is the last.
int wire_law_data::piece(double t) const {
    int i = 0;
    while (i < count_ - 1 && t >= starts_[i + 1])
        ++i;
    return i;
}

vector wire_law_data::eval(double t, int which) {
    if (count_ == 0) {
        // The empty item still refuses a derivative order outside 0 to 2.
        if (which < 0 || which > 2)
            sys_error(LAW_DATA_WIRE);
        return vector(0, 0, 0);
    }
    vector v;
    // Asked first, so that a repeated parameter costs neither the piece search nor a curve
    // evaluation.
    if (cache_.hit(t, which, v))
        return v;
    int const i = piece(t);
    // With start 2, scale 2 and range [1, 5], t = 3 maps to 1 + (3 - 2) * 2 = 3.
    piece_ctx ctx{curves_[i], ranges_[i].start_pt() + (t - starts_[i]) * scales_[i], scales_[i]};
    return law_data_cached_eval(cache_, t, which, LAW_DATA_WIRE, eval_piece, &ctx);
}

double wire_law_data::curvature(double t) {
    if (count_ == 0)
        return 0.0;
    int const i = piece(t);
    if (!curves_[i])
        return 0.0;
    // Curvature does not depend on the parametrization, so unlike the derivatives it takes no
    // factor of the scale.
    return curves_[i]->eval_curvature(ranges_[i].start_pt() + (t - starts_[i]) * scales_[i]).len();
}

// Each joint is reported, even where the curves meet smoothly. A null where asks for the number
// alone.
int wire_law_data::singularities(double **where, int **kind) {
    if (kind)
        *kind = nullptr;
    int const n = count_ > 1 ? count_ - 1 : 0;
    if (where) {
        *where = n > 0 ? new double[n] : nullptr;
        for (int i = 0; i < n; ++i)
            (*where)[i] = starts_[i + 1];
    }
    return n;
}

// The largest 1 / radius among the circles: radii 2 and 0.5 give 2. Other curves are skipped, so
// when simple() is 0 the result says nothing about them.
double wire_law_data::max_curvature() const {
    double best = 0.0;
    for (int i = 0; i < count_; ++i) {
        curve const *c = curves_[i];
        if (!c || c->type() != 2)
            continue;
        ellipse const *e = static_cast<ellipse const *>(c);
        if (e->radius_ratio != 1.0)
            continue;
        double const r = e->major_axis.len();
        if (r > 0.0 && 1.0 / r > best)
            best = 1.0 / r;
    }
    return best;
}

law **wire_law_data::map_laws(law *l, int *count, int mode) {
    *count = 0;
    if (count_ == 0 || !l)
        return nullptr;
    law_uses out(count_);
    for (int i = 0; i < count_; ++i) {
        // A constant law reads the same on each piece, so it is shared instead of composed.
        if (mode == 2 || l->constant()) {
            out.put(i, law_share(l));
        } else {
            // d = L / range length = 1 / scale, defined also for an empty stretch.
            double const d = scales_[i] != 0.0 ? 1.0 / scales_[i] : 0.0;
            // The composed input is d * x + c. With start 2, scale 2 and range [1, 5], d is 0.5
            // and c is 1.5, so x = 1 gives wire parameter 2 and x = 5 gives 4. In mode 1, c is 2
            // and x counts from the piece's start.
            double const c = mode == 1 ? starts_[i] : starts_[i] - d * ranges_[i].start_pt();
            law_use x(new identity_law(0, 'X'));
            law_use dl(law_constant(d));
            law_use cl(law_constant(c));
            law *const xd = law_times(x.release(), dl.release());
            law *const inner = law_plus(xd, cl.release());
            out.put(i, law_compose(law_share(l), inner));
        }
        if (mode == 1) {
            // At least one slot each, as a constant law may take no input.
            law_values zero(out[i]->tdim() > 0 ? out[i]->tdim() : 1);
            law_values at(out[i]->rdim() > 0 ? out[i]->rdim() : 1);
            out[i]->evaluate(zero.data(), at.data());
            law *shift = nullptr;
            if (at.size() == 1) {
                shift = law_constant(at[0]);
            } else {
                law_uses parts(at.size());
                for (int j = 0; j < at.size(); ++j)
                    parts.put(j, law_constant(at[j]));
                shift = new vector_law(parts.data(), at.size());
            }
            // The difference takes its own use of the old law, so the use the slot had is dropped
            // after the replacement.
            law *old = out[i];
            out.put(i, law_minus(law_share(old), shift));
            old->remove();
        }
    }
    // Allocated while out still holds the laws; each slot is then nulled as its use passes to the
    // caller.
    law **result = new law *[count_];
    for (int i = 0; i < count_; ++i) {
        result[i] = out[i];
        out.put(i, nullptr);
    }
    *count = count_;
    return result;
}

double *wire_law_data::grid(int &count) {
    count = 3 * count_;
    if (count_ == 0)
        return nullptr;
    double *g = new double[count];
    for (int i = 0; i < count_; ++i) {
        double const a = starts_[i];
        // The last piece has no following start and ends at end_. A stretch from 0 to 4 yields 1,
        // 2 and 3.
        double const b = i + 1 < count_ ? starts_[i + 1] : end_;
        for (int j = 1; j <= 3; ++j)
            g[3 * i + j - 1] = a + (b - a) * j / 4.0;
    }
    return g;
}

// The end and the simple flag are not written, because finish() works them out again from the
// pieces.
void wire_law_data::save() {
    write_string("WIRE");
    write_newline(1);
    write_int(count_);
    write_newline(1);
    for (int i = 0; i < count_; ++i) {
        ::save_curve(curves_[i]);
        write_newline(1);
        write_real(starts_[i]);
        write_newline(1);
        write_real(scales_[i]);
        write_newline(1);
        write_interval(ranges_[i]);
        write_newline(1);
    }
}
