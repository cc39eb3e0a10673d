// Boundary processing of a surface function: the zeros of the function along each geometric
// boundary of the base surface become seeds of the tracer (entry, exit, help and isolated
// points, terminators); stretches of a boundary on which the function vanishes become
// coincident boundary curves, split where interior branches leave the boundary.

#include <math.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/curve_function.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

int const INTCURVE_TYPE = 11;

// A curve value that owns the surface function's value at the same boundary point.
class SFN_BDRY_FVAL : public CURVE_FVAL {
protected:
    // Owned copy of the surface value, so that a curve value kept by a root stays as it was when
    // the evaluator moves on to another parameter.
    std::unique_ptr<SURF_FVAL> sv_;

public:
    SFN_BDRY_FVAL(CURVE_FUNCTION *fn, BOUNDED_CURVE *bc, SURF_FVAL const &v)
        : CURVE_FVAL(fn, bc), sv_(static_cast<SURF_FVAL *>(v.copy())) {}
    SFN_BDRY_FVAL(SFN_BDRY_FVAL const &o) : CURVE_FVAL(o), sv_(static_cast<SURF_FVAL *>(o.sv_->copy())) {}
    // A source that is a plain CURVE_FVAL leaves the owned surface value unchanged; one of this
    // class has its surface value copied too.
    FVAL &operator=(FVAL const &o) override {
        CURVE_FVAL::operator=(o);
        if (SFN_BDRY_FVAL const *b = dynamic_cast<SFN_BDRY_FVAL const *>(&o); b && b != this)
            sv_.reset(static_cast<SURF_FVAL *>(b->sv_->copy()));
        return *this;
    }
    FVAL *copy() const override { return new SFN_BDRY_FVAL(*this); }
    SURF_FVAL &sv() const { return *sv_; }
};

// The same for the cross-boundary derivative: assignment keeps the owned value.
class SFN_COI_FVAL : public SFN_BDRY_FVAL {
public:
    using SFN_BDRY_FVAL::SFN_BDRY_FVAL;
    SFN_COI_FVAL(SFN_COI_FVAL const &o) : SFN_BDRY_FVAL(o) {}
    FVAL &operator=(FVAL const &o) override { return CURVE_FVAL::operator=(o); }
    FVAL *copy() const override { return new SFN_COI_FVAL(*this); }
};

// Gives null for a null value or one that owns no surface value, so callers test the result before
// use.
SURF_FVAL *surface_value(FVAL *v) {
    SFN_BDRY_FVAL *b = dynamic_cast<SFN_BDRY_FVAL *>(v);
    return b ? &b->sv() : nullptr;
}

// The surface function restricted to a geometric boundary (kind 0) or its derivative across
// the boundary (kind 1).
class SFN_EDGE_FUNCTION : public CURVE_FUNCTION {
    GEOMETRIC_BOUNDARY *bdry_;
    int cross_;
    // The one buffer that curve_fval overwrites and returns; value_at copies it when two values
    // are needed together.
    std::unique_ptr<SFN_BDRY_FVAL> val_;

public:
    SFN_EDGE_FUNCTION(GEOMETRIC_BOUNDARY &b, SURF_FUNC *f, int cross)
        : CURVE_FUNCTION(b.bcu(), f->epsilon()), bdry_(&b), cross_(cross) {
        if (cross)
            val_.reset(new SFN_COI_FVAL(this, b.bcu(), f->surf_fval()));
        else
            val_.reset(new SFN_BDRY_FVAL(this, b.bcu(), f->surf_fval()));
    }
    ~SFN_EDGE_FUNCTION() override = default;

    // Moves the owned surface value to the boundary point at t, seen from the side the curve
    // vector asks for, then combines its partials with the boundary's direction d by the chain
    // rule. Missing second partials give a null derivative. A failed evaluation aborts the search
    // in kind 0, a missing first partial in kind 1.
    CURVE_FVAL *curve_fval(CVEC &c) override {
        double const t = c.t();
        par_pos const uv = bdry_->uv(t);
        SURF_FVAL &s = val_->sv();
        int ok = s.overwrite_svec_side(uv, bdry_->uside(c.side()), bdry_->vside(c.side()));
        par_vec const d = bdry_->duv(t);
        if (!cross_) {
            if (!ok) {
                abort(FUN_ABORT_STOP);
                return nullptr;
            }
            double f1, f2;
            // Where one parameter is constant, its partial drops out. With d.v = 2, sfv = 3 and
            // sfvv = 0.5, f1 is 6 and f2 is 4 * 0.5 = 2. No second derivative of uv(t) enters, so
            // f2 is exact where uv(t) is linear.
            if (bdry_->v_boundary()) {
                f1 = d.v * s.sfv();
                f2 = s.fvv() == null ? null : d.v * d.v * s.sfvv();
            } else if (bdry_->u_boundary()) {
                f1 = d.u * s.sfu();
                f2 = s.fuu() == null ? null : d.u * d.u * s.sfuu();
            } else {
                f1 = d.u * s.sfu() + d.v * s.sfv();
                f2 = s.fuu() == null ? null
                                     : d.u * (d.u * s.sfuu() + d.v * s.sfuv()) + d.v * (d.u * s.sfuv() + d.v * s.sfvv());
            }
            val_->overwrite_cvec(c, s.value(), f1, f2, FVAL_OTHER);
            return val_.get();
        }
        if (s.fu() == null || s.fv() == null) {
            abort(FUN_ABORT_STOP);
            return nullptr;
        }
        double g, g1;
        // The derivative is taken along (d.v, -d.u), the boundary direction turned clockwise in
        // uv, so its sign tells on which side the function rises. The axis cases keep just the
        // sign of d: for d = (0, -2), g is -sfu, and g1 is +sfuv because the minus in g and the
        // falling v cancel.
        if (d.u == 0.0) {
            g = d.v > 0 ? s.sfu() : -s.sfu();
            g1 = s.fuv() == null ? null : s.sfuv();
        } else if (d.v != 0.0) {
            g = d.v * s.sfu() - d.u * s.sfv();
            g1 = s.fuu() == null ? null : (s.sfuu() - s.sfvv()) * d.u * d.v + s.sfuv() * (d.v * d.v - d.u * d.u);
        } else {
            g = d.u < 0 ? s.sfv() : -s.sfv();
            g1 = s.fuv() == null ? null : -s.sfuv();
        }
        val_->overwrite_cvec(c, g, g1, null, FVAL_OTHER);
        return val_.get();
    }
    void sort_roots() { order(); }
};

// Turns a root's type into 1 or -1 as process_boundary_root expects it, with the sign flipped when
// the surface lies on the right. An entry of ROOT_POSITIVE and a leave of ROOT_NOT_POSITIVE with
// the surface on the left give 1 and -1, an exit point. Other types give 0.
int side_code(ROOT_TYPE t, int sf_on_left) {
    if (t == ROOT_NOT_POSITIVE)
        return sf_on_left ? -1 : 1;
    if (t == ROOT_POSITIVE)
        return sf_on_left ? 1 : -1;
    return 0;
}

// A copy of the value at t, or null when the evaluation failed.
std::unique_ptr<CURVE_FVAL> value_at(SFN_EDGE_FUNCTION &fn, double t, char side) {
    FVAL &v = fn.fval(t, side);
    // Failure comes back as a null reference, so it has to be ruled out before copy() is called.
    if (is_null_ref(v))
        return nullptr;
    return std::unique_ptr<CURVE_FVAL>(static_cast<CURVE_FVAL *>(v.copy()));
}

}  // namespace

// Chooses the kind of seed for one root. A singular zero, found in a flat value or at a turning
// point near a tangent root, wins over the side codes and becomes an isolated point or a
// terminator; otherwise the codes before and after the root decide. The result may be null, and
// callers test for that.
HELP_POINT *SURF_FUNC::process_boundary_root(SURF_FVAL &value, int before, int after, int tangent) {
    FVAL_2V *p = nullptr;
    if (value.flat()) {
        p = &value;
    } else if (tangent) {
        FVAL_2V &tp = turning_point(value, unit_par_box);
        if (!is_null_ref(tp))
            p = &tp;
    }
    if (p && p->zero()) {
        if (p->isolated())
            return add_isolated_point(*p, 0);
        int made = 0;
        return add_terminator(*p, 0, made, 0, nullptr);
    }
    if (before == after) {
        // Codes 1 and 1 give a help point at the near point, or at the root itself when no near
        // point is found. Equal codes of -1 or 0 give an isolated point.
        if (before == 1) {
            FVAL_2V &q = nearpoint(value, unit_par_box);
            return add_help_point(is_null_ref(q) ? static_cast<FVAL_2V &>(value) : q, 0);
        }
        return add_isolated_point(value, 0);
    }
    // The pairs (-1, 1), (-1, 0) and (0, 1) enter here; (1, -1), (1, 0) and (0, -1) fall through
    // to the exit point.
    if (before == -1 || after == 1)
        return add_entry_point(value, 0);
    return add_exit_point(value, 0);
}

// Cuts the boundary at its discontinuities, seeks the roots in each stretch from one-sided end
// values, and passes a root either to add_coi_bdry_curve, when the function vanishes along the
// stretch, or to process_boundary_root. A boundary without a curve has nothing to search.
void SURF_FUNC::process_boundary(GEOMETRIC_BOUNDARY &b) {
    if (!b.bcu())
        return;
    EXCEPTION_BEGIN
        std::unique_ptr<SFN_EDGE_FUNCTION> fn;
        std::unique_ptr<CURVE_FVAL> va, vb;
    EXCEPTION_TRY
        fn.reset(new SFN_EDGE_FUNCTION(b, this, 0));
        // The discontinuities in one ascending list; at equal values the higher order first.
        std::vector<std::pair<double, int>> cuts;
        for (int order = 1; order <= 3; ++order) {
            int n = 0;
            double const *d = b.discontinuities(n, order);
            for (int i = 0; d && i < n; ++i)
                cuts.push_back({d[i], order});
        }
        std::stable_sort(cuts.begin(), cuts.end(), [](auto const &x, auto const &y) {
            return x.first < y.first || (x.first == y.first && x.second > y.second);
        });
        // Across such an internal boundary the zero curve has to be picked up again from the other
        // side, which is what other_side does with partnered points.
        bool const swap = b.internal() && static_cast<INTERNAL_BOUNDARY &>(b).order() > order_elevation();
        interval const range = b.bcu()->range();
        std::vector<double> ends{range.start_pt()};
        // Cuts within resnor of the last one taken or of the range's ends are dropped, so no
        // stretch has zero length. For the range 0 to 1, the cuts 0, 0.5 and 0.5 leave the ends 0,
        // 0.5 and 1.
        for (auto const &c : cuts)
            if (c.first > ends.back() + resnor && c.first < range.end_pt() - resnor)
                ends.push_back(c.first);
        ends.push_back(range.end_pt());

        // A second help point on the other side of an internal boundary, partnered with the first.
        auto other_side = [&](SURF_FVAL &v, HELP_POINT *hp, int before, int after, int tangent,
                              SFN_CURVE *tie) {
            if (!hp || !swap)
                return;
            // This changes v itself, the root's own value, so callers use other_side as their last
            // step with that value. A partner is made just when the function is still zero after
            // evaluation from the other side.
            static_cast<INTERNAL_BOUNDARY &>(b).swap_svec(v.base());
            if (!v.overwrite_svec(v.base().uv()) || !v.zero())
                return;
            if (HELP_POINT *h2 = process_boundary_root(v, before, after, tangent)) {
                HPT_make_partners(hp, h2);
                if (tie)
                    h2->set_curve(tie);
            }
        };

        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            double const a = ends[k], e = ends[k + 1];
            // The sides 'R' and 'L' keep both end values inside the stretch, so a jump at a cut
            // does not bring in the neighbouring stretch's derivatives.
            va = value_at(*fn, a, 'R');
            // A failed end value or an aborted search gives up the remaining stretches too; seeds
            // made from earlier ones stay.
            if (!va)
                break;
            vb = value_at(*fn, e, 'L');
            if (!vb)
                break;
            fn->seek(*va, *vb, 0);
            if (fn->aborted())
                break;
            for (ROOT *r = fn->first_root(); r; r = r->next()) {
                int const before = side_code(r->entry_type(), b.sf_on_left());
                int const after = side_code(r->leave_type(), b.sf_on_left());
                SURF_FVAL *v = surface_value(r->fval());
                if (!v)
                    continue;
                FVAL *coi = r->coi_region();
                // The vanishing region has to reach from the start of the stretch, or a
                // discontinuity, to its end, or a discontinuity. In a smooth stretch from 0 to 1,
                // a region from 0.2 to 0.6 is treated below as a single root at 0.2.
                if (coi && (fabs(r->t() - a) < resnor || b.discontinuous_at(r->t())) &&
                    (fabs(coi->t() - e) < resnor || b.discontinuous_at(coi->t()))) {
                    SURF_FVAL *ve = surface_value(coi);
                    if (!ve)
                        continue;
                    // Both ends off their bounded surfaces: the boundary runs along the other
                    // surface's continuation past its range, not along the other surface.
                    if (out_of_bounds(*v, resabs) && out_of_bounds(*ve, resabs))
                        continue;
                    CURVE_FVAL &cs = static_cast<CURVE_FVAL &>(*r->fval());
                    CURVE_FVAL &ce = static_cast<CURVE_FVAL &>(*coi);
                    // Has to run before the help points below are made, because it sets
                    // coi_start_curve and coi_end_curve, to which they are tied.
                    add_coi_bdry_curve(b, cs.cvec(), *v, ce.cvec(), *ve);
                    // A coincidence that starts inside the boundary's range gets a help point
                    // there, since the zero curve can go on into the surface; one at the range's
                    // start needs none.
                    if (r->t() > range.start_pt() + resnor) {
                        par_dir tg = v->tangent();
                        // The sign of the tangent's component along r_axis picks the codes: d > 0
                        // gives -1 and 1, an entry, else 1 and -1, an exit. At the far end of the
                        // coincidence the choice is the opposite.
                        double d = map_norm_to_surf(par_vec(tg)) % par_vec(b.r_axis());
                        int side = d > 0 ? -1 : 1;
                        HELP_POINT *hp = process_boundary_root(*v, side, -side, 0);
                        if (hp) {
                            hp->set_curve(coi_start_curve);
                            other_side(*v, hp, -side, side, 0, coi_start_curve);
                        }
                    }
                    if (coi->t() < range.end_pt() - resnor) {
                        par_dir tg = ve->tangent();
                        double d = map_norm_to_surf(par_vec(tg)) % par_vec(b.r_axis());
                        int side = d > 0 ? 1 : -1;
                        HELP_POINT *hp = process_boundary_root(*ve, side, -side, 0);
                        if (hp) {
                            hp->set_curve(coi_end_curve);
                            other_side(*ve, hp, -side, side, 0, coi_end_curve);
                        }
                    }
                    continue;
                }
                // A value whose points are not all on their bounded surfaces (for the intersector,
                // a foot on the other surface found beyond its range) is no root of this boundary.
                if (out_of_bounds(*v, resabs))
                    continue;
                int const tangent = r->fval()->is_tangent() ? 1 : 0;
                HELP_POINT *hp = process_boundary_root(*v, before, after, tangent);
                // The codes are negated because the other side sees the crossing in reverse: an
                // exit with 1 and -1 is partnered by an entry with -1 and 1.
                other_side(*v, hp, -before, -after, tangent, nullptr);
            }
            fn->strip();
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}

// Cuts the coincident stretch at the zeros of the cross-boundary derivative, puts a terminator at
// each cut and records the pieces between, directed by that derivative's sign. It leaves the
// curves at the two ends in coi_start_curve and coi_end_curve for process_boundary.
void SURF_FUNC::add_coi_bdry_curve(GEOMETRIC_BOUNDARY &b, CVEC &start, SURF_FVAL &start_value, CVEC &end,
                                   SURF_FVAL &end_value) {
    coi_start_curve = coi_end_curve = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<SFN_EDGE_FUNCTION> fn;
        std::unique_ptr<CURVE_FVAL> gs, ge;
        std::unique_ptr<curve> crv;
    EXCEPTION_TRY
        fn.reset(new SFN_EDGE_FUNCTION(b, this, 1));
        double const t_s = start.t(), t_e = end.t();
        // 2. Branch points: zeros of the cross-boundary derivative.
        gs = value_at(*fn, t_s, 'R');
        ge = value_at(*fn, t_e, 'L');
        // If an end value is missing the search is skipped, and the stretch goes on as one piece
        // without branch points.
        if (gs && ge)
            fn->seek(*gs, *ge, 5);
        if (b.internal() && static_cast<INTERNAL_BOUNDARY &>(b).order() == order_elevation() + 1) {
            INTERNAL_BOUNDARY &ib = static_cast<INTERNAL_BOUNDARY &>(b);
            int const was = ib.sf_on_left();
            // The evaluator asks the boundary for its u and v sides, so flipping the side makes
            // the same function look across from the other surface piece. The old side is put back
            // before the walk, whose branch directions and curves belong to it.
            ib.set_side(!was);
            // An abort left by the first search would otherwise carry over into this one.
            fn->reset_abort();
            std::unique_ptr<CURVE_FVAL> g2s = value_at(*fn, t_s, 'R'), g2e = value_at(*fn, t_e, 'L');
            if (g2s && g2e)
                fn->seek(*g2s, *g2e, 5);
            ib.set_side(was);
            // The walk below cuts the curve from t_s upwards, so the roots of both searches have
            // to be in one ascending order.
            fn->sort_roots();
        }
        // 3.
        int nroots = 0;
        for (ROOT *r = fn->first_root(); r; r = r->next())
            ++nroots;
        // A single root whose region spans the whole stretch means that the cross derivative
        // vanishes all along it, so the contact is tangential. The 1 goes to add_curve as the
        // record's type. The count is tested first because r0 is null when there are no roots.
        ROOT *r0 = fn->first_root();
        int const tangential =
            (nroots == 1 && r0->coi_region() && r0->coi_region()->t() - r0->t() >= (t_e - t_s) - resnor) ? 1 : 0;
        // 4. The boundary's curve over the stretch.
        crv.reset(b.cu()->copy_curve());
        // A periodic boundary that is covered in full has no natural end, so it stays uncut until
        // the first branch point opens it.
        bool whole = crv->periodic() && t_e - t_s > crv->param_period() - resnor;
        if (!whole) {
            crv->limit(interval(t_s, t_e));
            // For this type the curve is also split, not just limited: the part before t_s is
            // freed, and the part up to t_e replaces the curve when split returns one.
            if (crv->type() == INTCURVE_TYPE) {
                delete crv->split(t_s);
                if (curve *mid = crv->split(t_e))
                    crv.reset(mid);
            }
        }
        // 5. Walk the branch points.
        TERMINATOR *prev = nullptr, *first = nullptr;
        double t_prev = t_s, t_end = t_e;
        int last_leave = -1;
        bool branched = false;
        for (ROOT *r = fn->first_root(); r; r = r->next()) {
            if (tangential)
                break;
            SURF_FVAL *v = surface_value(r->fval());
            if (!v)
                continue;
            int made = 0;
            TERMINATOR *term = add_terminator(*v, 0, made, 0, nullptr);
            double t = r->t();
            if (!term)
                continue;
            // Branch tangents are compared in the normalised parameter box, so the boundary's
            // direction is mapped there first.
            par_dir const dir(map_surf_to_norm(b.duv(t)));
            int i_in = -1, i_out = -1;
            ROOT_TYPE const et = r->entry_type(), lt = r->leave_type();
            bool const et_known = et == ROOT_POSITIVE || et == ROOT_NOT_POSITIVE;
            bool const lt_known = lt == ROOT_POSITIVE || lt == ROOT_NOT_POSITIVE;
            if (et_known) {
                // The side is 1 where the piece will end at the terminator and 0 where it will
                // start there. A ROOT_POSITIVE piece runs up to the branch point, and a
                // ROOT_NOT_POSITIVE piece leaving it is negated later, so it ends here as well.
                // Ticking marks the branch along the boundary as taken.
                int side = et == ROOT_POSITIVE ? 1 : 0;
                if (term->black_hole()) {
                    term->tick_black_hole_branch(side, HELP_POINT::_dummy);
                } else {
                    i_in = term->match_tangent(-par_vec(dir), side);
                    term->tick_branch(i_in, HELP_POINT::_dummy);
                }
            }
            if (lt_known) {
                int side = lt == ROOT_NOT_POSITIVE ? 1 : 0;
                if (term->black_hole()) {
                    term->tick_black_hole_branch(side, HELP_POINT::_dummy);
                } else {
                    i_out = term->match_tangent(par_vec(dir), side);
                    term->tick_branch(i_out, HELP_POINT::_dummy);
                }
            }
            // Boundary branches whose indices differ by an even number both start or both end
            // here. The neighbours after them are then half pruned: with i_in = 1 and i_out = 3
            // these are branches 2 and 0.
            if (!term->black_hole() && term->n_branch() == 4 && i_in >= 0 && i_out >= 0 && (i_out - i_in) % 2 == 0) {
                term->semi_prune_branch((i_in + 1) % 4);
                term->semi_prune_branch((i_out + 1) % 4);
            }
            // CUR_split can change cp, even to null when nothing remains past t, so the owner lets
            // go first and takes back what is left.
            curve *cp = crv.release();
            std::unique_ptr<curve> piece(CUR_split(cp, t_prev, t_end, t, v->P()));
            crv.reset(cp);
            if (whole) {
                first = term;
                // The loop now runs from this branch point once round: with t = 1 and a length of
                // 4 the last piece ends at 5, at the terminator kept in first.
                t_end = t + (crv ? crv->param_range().length() : 0.0);
                whole = false;
            } else {
                // No piece before the cut means that the branch point sits at the start of the
                // stretch, and no rest means that it sits at the end. The terminator then takes
                // that end's exact value, so curve and terminator meet.
                if (!piece) {
                    term->overwrite(start_value, term->fuzzy());
                    t = t_s;
                }
                if (!crv) {
                    term->overwrite(end_value, term->fuzzy());
                    t = t_e;
                }
            }
            if (piece) {
                if (!et_known)
                    continue;
                // A negated piece swaps its terminators too, so that the record's start and end
                // still match the curve's direction.
                bool const reversed = et == ROOT_NOT_POSITIVE;
                piece->limit(interval(t_prev, t));
                curve *pc = piece.release();
                surf_surf_int *rec;
                if (reversed) {
                    pc->negate();
                    rec = add_parcurve(pc, tangential, term, prev);
                } else {
                    rec = add_parcurve(pc, tangential, prev, term);
                }
                // The first piece also gets a traced curve, to which the help point at the start
                // of the stretch is tied. Its record is set at once, so make_curves leaves it
                // alone.
                if (r == fn->first_root()) {
                    start_new_curve();
                    coi_start_curve = current_curve;
                    coi_start_curve->set_ssi(rec);
                }
            }
            prev = term;
            t_prev = t;
            last_leave = lt;
            branched = true;
        }
        // 6. The rest of the stretch.
        if (crv) {
            bool reversed = false;
            if (branched) {
                reversed = last_leave == ROOT_NOT_POSITIVE;
            } else if (!tangential) {
                // The sign of the cross-boundary derivative inside the stretch.
                std::unique_ptr<CURVE_FVAL> gm = value_at(*fn, 0.5 * (t_s + t_e), 'U');
                // A negative value turns the curve round; a failed evaluation keeps the boundary's
                // own direction.
                reversed = gm && gm->value() < 0;
            }
            crv->limit(interval(t_prev, t_end));
            start_new_curve();
            coi_end_curve = current_curve;
            curve *cp = crv.release();
            surf_surf_int *rec;
            if (reversed) {
                cp->negate();
                // Here first is null unless a closed boundary was opened at a branch point, in
                // which case the last piece returns to that terminator.
                rec = add_parcurve(cp, tangential, first, prev);
            } else {
                rec = add_parcurve(cp, tangential, prev, first);
            }
            coi_end_curve->set_ssi(rec);
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    if (!coi_start_curve)
        coi_start_curve = coi_end_curve;
    // With a single curve made, both ends of the stretch name it; if none was made, both stay
    // null.
    if (!coi_end_curve)
        coi_end_curve = coi_start_curve;
}
