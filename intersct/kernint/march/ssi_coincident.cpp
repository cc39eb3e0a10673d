// Coincident boundary stretches of the surface-surface intersector: where a boundary curve of
// one surface lies on the other, the stretch is part of the intersection. It is split at the
// points where the two surfaces touch (other branches may leave the stretch there), each of
// which becomes a terminator whose branches along the boundary are covered, and the pieces
// between them become coincident records.
#include <math.h>

#include <memory>

#include "intersct/kernint/cusf/cs_function.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/root.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

// A curve-surface value along the boundary with the own surface's point at the same parameter.
class SSI_COI_FVAL : public CS_FVAL {
public:
    SVEC own;
    SSI_COI_FVAL(CS_FUNCTION *fn, BOUNDED_CURVE *bc, BOUNDED_SURFACE *opp, BOUNDED_SURFACE *own_bsf)
        : CS_FVAL(fn, bc, opp), own(own_bsf, null, null, 99, 99) {}
    SSI_COI_FVAL(SSI_COI_FVAL const &o) : CS_FVAL(o), own(o.own) {}
    FVAL &operator=(FVAL const &other) override {
        CS_FVAL::operator=(other);
        if (SSI_COI_FVAL const *o = dynamic_cast<SSI_COI_FVAL const *>(&other))
            own = o->own;
        return *this;
    }
    FVAL *copy() const override { return new SSI_COI_FVAL(*this); }
};

// Along the boundary against the opposite surface: the own surface's vector across the
// boundary against the opposite normal. Zero where the surfaces touch.
class SSI_COI_FUNCTION : public CS_FUNCTION {
protected:
    SSI_COI_FVAL coi_value;
    GEOMETRIC_BOUNDARY *boundary;
    double period_;

    // Places the foot on the curve point and the own point at the boundary parameter; false
    // (the search aborted) when the foot cannot be put there.
    bool place(CVEC &c, SVEC &s, int own_order) {
        c.prepare_data(2);
        s.prepare_data(2, -1);
        if (!s.uv_unset() && !s.regular()) {
            vector const sd = s.singular_direction();
            s.parametrise_singular(c, (c.Pt() % sd) < 0 ? 1 : 0);
        }
        if (s.uv_unset() || (s.P() - c.P()).len() > epsilon()) {
            s.parametrise(c.P());
            if (!s.uv_unset() && !s.regular()) {
                vector const sd = s.singular_direction();
                s.parametrise_singular(c, (c.Pt() % sd) < 0 ? 1 : 0);
            }
            if (s.uv_unset() || (s.P() - c.P()).len() > 2 * epsilon()) {
                abort(FUN_ABORT_RETRY);
                return false;
            }
        }
        coi_value.own.overwrite(boundary->uv(c.t()), 99, 99);
        coi_value.own.prepare_data(own_order, -1);
        return true;
    }

public:
    SSI_COI_FUNCTION(GEOMETRIC_BOUNDARY *b, BOUNDED_SURFACE *opp, double per, double tol)
        : CS_FUNCTION(b->bcu(), opp, tol), coi_value(this, b->bcu(), opp, b->bsf()), boundary(b), period_(per) {}
    ~SSI_COI_FUNCTION() override {}

    bool coincident_region(FVAL &a, FVAL &b) override {
        if (!zero(a) || !zero(b) || fvals_equal(a, b))
            return false;
        FVAL *out = nullptr;
        return crawl(a, b, out) == FUN_CRAWL_REACHED;
    }
    double period() override { return period_; }

    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override {
        if (!place(c, s, 3))
            return NULL_REF;
        SVEC &own = coi_value.own;
        double const t = c.t();
        par_vec const d = boundary->duv(t);
        vector const &Pu = own.Pu(), &Pv = own.Pv();
        // The own surface's vector across the boundary and its first two derivatives along it.
        vector X, X1, X2;
        if (d.u == 0.0) {
            double const sg = d.v > 0 ? 1.0 : -1.0;
            X = sg * Pu;
            X1 = (sg * d.v) * own.Puv();
            X2 = (sg * d.v * d.v) * own.Puvv();
        } else if (d.v == 0.0) {
            double const sg = d.u < 0 ? 1.0 : -1.0;
            X = sg * Pv;
            X1 = (sg * d.u) * own.Puv();
            X2 = (sg * d.u * d.u) * own.Puuv();
        } else {
            X = d.v * Pu - d.u * Pv;
            X1 = (d.u * d.v) * (own.Puu() - own.Pvv()) + (d.v * d.v - d.u * d.u) * own.Puv();
            X2 = (d.u * d.v) * (d.u * own.Puuu() + d.v * own.Puuv() - d.u * own.Puvv() - d.v * own.Pvvv()) +
                 (d.v * d.v - d.u * d.u) * (d.u * own.Puuv() + d.v * own.Puvv());
        }
        double g = null, g1 = null, g2 = null;
        if (!s.sf().parametric()) {
            // Closed forms give the opposite surface's curvature and its rate at the point.
            double dist = null;
            CURVATURE_MATRIX M;
            THIRD_RANK_TENSOR K;
            int const ord = s.distance(own.P(), dist, M, K);
            if (ord > 1) {
                vector const &Ct = c.Pt();
                unit_vector const &N = M.N();
                g = X % N;
                g1 = X1 % N + (X % M) % Ct;
                if (ord > 2)
                    g2 = X2 % N + 2 * ((X1 % M) % Ct) + X % ((K % Ct) % Ct) + (X % M) % c.Ptt();
            }
        }
        if (g1 == null) {
            unit_vector N;
            vector Nd[2];
            if (s.normals(N, Nd, 1) >= 1) {
                par_vec const duv = s.direction(c.Pt());
                g = X % N;
                if (duv.u != null)
                    g1 = X1 % N + X % (duv.u * Nd[0] + duv.v * Nd[1]);
            }
        }
        if (g == null)
            return NULL_REF;
        coi_value.overwrite_cs(c, s, g, g1, g2, FVAL_OTHER);
        return coi_value;
    }
    SSI_COI_FVAL &value() { return coi_value; }
};

// Along a stretch where the surfaces are tangent: the difference of their normal curvatures
// along the boundary. Every value counts as flat.
class SSI_COI_CURV_FUNCTION : public SSI_COI_FUNCTION {
public:
    SSI_COI_CURV_FUNCTION(GEOMETRIC_BOUNDARY *b, BOUNDED_SURFACE *opp, double per, double tol)
        : SSI_COI_FUNCTION(b, opp, per, 100 * tol) {}
    bool flat(FVAL &) const override { return true; }
    CS_FVAL &cs_fval(CVEC &c, SVEC &s) override {
        if (!place(c, s, 2))
            return NULL_REF;
        SVEC &own = coi_value.own;
        // The boundary's tangent on the own surface: along it, or where that collapses (a
        // singular end) the first derivative across it that does not.
        own.prepare_data(3, -1);
        vector Pr, Ps, Prr, Prs, Pss, Prrr, Prrs;
        int const got = boundary->natural_derivs(own, Pr, Ps, Prr, Prs, Pss, Prrr, Prrs);
        vector T = Ps;
        if (T.len() < resnor || VEC_parallel(T, Pr, resnor))
            T = got >= 2 ? Prs : vector(0, 0, 0);
        if (T.len() < resnor || VEC_parallel(T, Pr, resnor))
            T = got >= 3 ? Prrs : vector(0, 0, 0);
        if (T.len() < resnor)
            return NULL_REF;
        T = normalise(T);
        if (boundary->sf_on_left())
            T = -T;
        double const sg = (s.N() % own.N()) >= 0 ? 1.0 : -1.0;
        double const ko = s.kn(T), kw = own.kn(T);
        double const h = (ko == null || kw == null) ? null : ko - sg * kw;
        if (h == null)
            return NULL_REF;
        coi_value.overwrite_cs(c, s, h, null, null, FVAL_OTHER);
        return coi_value;
    }
};

std::unique_ptr<SSI_COI_FVAL> value_copy(SSI_COI_FUNCTION &F, CVEC &c, SVEC &s) {
    CVEC cc(c);
    SVEC ss(s);
    CS_FVAL &v = F.cs_fval(cc, ss);
    if (is_null_ref(v))
        return nullptr;
    return std::unique_ptr<SSI_COI_FVAL>(static_cast<SSI_COI_FVAL *>(v.copy()));
}

// The first root's coincident region spans the stretch.
bool spans(FUNCTION &F, double t0, double t1) {
    ROOT *r = F.first_root();
    return r && r->coi_region() && fabs(r->t() - t0) < resnor && fabs(r->coi_region()->t() - t1) < resnor;
}

bool any_region(FUNCTION &F) {
    for (ROOT *r = F.first_root(); r; r = r->next())
        if (r->coi_region())
            return true;
    return false;
}

void seek_refined(SSI_COI_FUNCTION &F, SSI_COI_FVAL &y0, SSI_COI_FVAL &y1, int n, double t0, double t1) {
    F.seek(y0, y1, n);
    if (!spans(F, t0, t1) && any_region(F)) {
        F.set_epsilon(resnor);
        F.strip();
        F.reset_abort();
        F.seek(y0, y1, 2 * n);
    }
}

}  // namespace

// Places the current value's own and opposite points and evaluates it.
void SSI::place_coi_value(GEOMETRIC_BOUNDARY &bdry, SVEC &own, SVEC &opp) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    SSI_FVAL &v = ssi_fval();
    par_pos const bu = own_is_base ? own.uv() : opp.uv(), ou = own_is_base ? opp.uv() : own.uv();
    if (!v.overwrite_svecs(bu, ou))
        v.zero_null_values();
}

void SSI::add_ssi_coi_bdry_curve(GEOMETRIC_BOUNDARY &bdry, CVEC &c0, SVEC &s0, CVEC &c1, SVEC &s1) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    surface const &own_sf = *bdry.bsf()->sf();
    curve const *cu = bdry.cu();
    if (!cu || !bdry.bcu() || !opp_bsf)
        return;
    double const t0 = c0.t(), t1 = c1.t();
    bool whole = cu->periodic() && t1 - t0 > cu->param_period() - resnor;
    double const per = whole ? cu->param_period() : null;

    SSI_COI_FUNCTION F(&bdry, opp_bsf, per, resabs);
    SSI_COI_CURV_FUNCTION G(&bdry, opp_bsf, per, resabs);
    std::unique_ptr<SSI_COI_FVAL> y0 = value_copy(F, c0, s0), y1 = value_copy(F, c1, s1);
    if (!y0 || !y1)
        return;
    seek_refined(F, *y0, *y1, 5, t0, t1);

    int sense = 0;
    std::unique_ptr<curve> crv(whole ? cu->copy_curve() : cu->subset(interval(t0, t1)));
    double t_prev = t0, t_end = t1;
    TERMINATOR *prev = nullptr, *first = nullptr;
    // Whether the own surface's direction turns the records round, and the first surface's.
    bool const flip = (own_sf.left_handed_uv() != 0) != (bdry.bsf() != bsf0_);
    SSI_COI_FUNCTION *W = &F;

    ROOT *r0 = F.first_root();
    if (r0 && !r0->next() && r0->coi_region() && r0->coi_region()->t() - r0->t() >= (t1 - t0) - resnor) {
        // Tangent all along the stretch: split only where the curvatures agree in isolated points.
        std::unique_ptr<SSI_COI_FVAL> g0 = value_copy(G, c0, s0), g1 = value_copy(G, c1, s1);
        if (!g0 || !g1)
            return;
        seek_refined(G, *g0, *g1, 10, t0, t1);
        sense = (y0->own.N() % y0->svec().N()) > 0 ? 1 : -1;
        if (G.first_root() && G.first_root()->coi_region()) {
            TERMINATOR *ends[2] = {nullptr, nullptr};
            SSI_COI_FVAL *ys[2] = {y0.get(), y1.get()};
            for (int side = 0; side < 2; ++side) {
                SSI_COI_FVAL &y = *ys[side];
                if (y.svec().regular() && y.own.regular())
                    continue;
                place_coi_value(bdry, y.own, y.svec());
                int made = 0;
                ends[side] = add_terminator(ssi_fval(), 0, made, 0, nullptr);
                if (ends[side]) {
                    ends[side]->tick_black_hole_branch(side, HELP_POINT::_dummy);
                    ends[side]->tick_black_hole_branch(side, HELP_POINT::_dummy);
                }
            }
            curve *pc = crv.release();
            add_parcurve(pc, sense, ends[0], ends[1]);
            delete pc;
            return;
        }
        W = &G;
    }

    int last_leave = -1;
    for (ROOT *r = W->first_root(); r; r = r->next()) {
        SSI_COI_FVAL &rv = *static_cast<SSI_COI_FVAL *>(r->fval());
        place_coi_value(bdry, rv.own, rv.svec());
        int made = 0;
        TERMINATOR *term = add_terminator(ssi_fval(), 0, made, 0, nullptr);
        double t = r->t();
        if (!term)
            continue;
        ROOT_TYPE const et = r->entry_type(), lt = r->leave_type();
        if (sense != 0) {
            term->tick_black_hole_branch(1, HELP_POINT::_dummy);
            term->tick_black_hole_branch(1, HELP_POINT::_dummy);
            term->tick_black_hole_branch(0, HELP_POINT::_dummy);
            term->tick_black_hole_branch(0, HELP_POINT::_dummy);
        } else {
            int e_in = et == ROOT_POSITIVE ? 1 : et == ROOT_NOT_POSITIVE ? -1 : 0;
            int e_out = lt == ROOT_NOT_POSITIVE ? 1 : lt == ROOT_POSITIVE ? -1 : 0;
            if ((own_sf.left_handed_uv() != 0) != !own_is_base) {
                e_in = -e_in;
                e_out = -e_out;
            }
            if (e_in != 0 || e_out != 0) {
                vector dir3;
                par_vec dir = bdry.duv(t);
                if (!own_is_base) {
                    SVEC &o = ssi_fval().other();
                    dir3 = dir.u * o.Pu() + dir.v * o.Pv();
                    dir = ssi_fval().base().direction(dir3);
                }
                par_vec const nd = dir.u == null ? par_vec(0, 0) : map_surf_to_norm(dir);
                if (e_in != 0) {
                    if (term->black_hole())
                        term->tick_black_hole_branch(e_in == 1, HELP_POINT::_dummy);
                    else
                        term->tick_branch(term->match_tangent(-nd, e_in == 1), HELP_POINT::_dummy);
                }
                if (e_out != 0) {
                    if (term->black_hole())
                        term->tick_black_hole_branch(e_out == 1, HELP_POINT::_dummy);
                    else
                        term->tick_branch(term->match_tangent(nd, e_out == 1), HELP_POINT::_dummy);
                }
            }
        }
        curve *cp = crv.release();
        std::unique_ptr<curve> piece(CUR_split(cp, t_prev, t_end, t, ssi_fval().P()));
        crv.reset(cp);
        if (whole) {
            first = term;
            // The rest runs over one period from the root, which may lie a period away (a root
            // at the seam's far end): its own range says where.
            if (crv) {
                t = crv->param_range().start_pt();
                t_end = crv->param_range().end_pt();
            } else {
                t_end = t;
            }
            whole = false;
        } else {
            if (!piece) {
                t = t0;
                place_coi_value(bdry, y0->own, y0->svec());
                term->overwrite(ssi_fval(), term->fuzzy());
            }
            if (!crv) {
                t = t1;
                place_coi_value(bdry, y1->own, y1->svec());
                term->overwrite(ssi_fval(), term->fuzzy());
            }
        }
        if (piece) {
            bool reversed = false;
            if (sense == 0)
                reversed = (et == ROOT_NOT_POSITIVE) != flip;
            piece->limit(interval(t_prev, t));
            curve *pc = piece.release();
            if (reversed) {
                pc->negate();
                add_parcurve(pc, sense, term, prev);
            } else {
                add_parcurve(pc, sense, prev, term);
            }
            delete pc;
        }
        prev = term;
        t_prev = t;
        last_leave = lt;
    }

    if (!crv)
        return;
    bool reversed = false;
    if (sense == 0) {
        if (prev) {
            reversed = (last_leave == ROOT_NOT_POSITIVE) != (own_sf.left_handed_uv() != 0);
        } else {
            // Across the stretch: the own normal, the opposite normal and the curve direction.
            SSI_COI_FVAL &lv = F.value();
            lv.cvec().prepare_data(1);
            reversed = ((lv.own.N() * lv.svec().N()) % lv.cvec().Pt()) < 0;
        }
        if (bdry.bsf() != bsf0_)
            reversed = !reversed;
    }
    if (!whole)
        crv->limit(interval(t_prev, t_end));
    curve *pc = crv.release();
    if (reversed) {
        pc->negate();
        add_parcurve(pc, sense, first, prev);
    } else {
        add_parcurve(pc, sense, prev, first);
    }
    delete pc;
}
