// The surface-surface intersector: its values, the choice of base surface, merging across
// seams, the stop before an offset surface folds, and the curves it makes.
#include "intersct/kernint/march/ssi.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

// ---- values

SSI_FVAL::SSI_FVAL(SSI *ssi)
    : SURF_FVAL(ssi), other_(ssi ? ssi->other_bsf() : nullptr, null, null, 99, 99), offset_point_(null, null, null) {}

SSI_FVAL::SSI_FVAL(SSI_FVAL const &o) : SURF_FVAL(o), other_(o.other_), offset_point_(o.offset_point_) {}

SSI_FVAL::~SSI_FVAL() = default;

// The cast relies on the constructor, which accepts nothing but an SSI as the function.
SSI *SSI_FVAL::ssi() const { return static_cast<SSI *>(sfn()); }

void SSI_FVAL::reset() {
    SURF_FVAL::reset();
    // While evaluation holds the base point (new numbers being stored), the foot stays too.
    if (base().unset()) {
        other_.overwrite(null, null, 99, 99);
        offset_point_ = position(null, null, null);
    }
}

// The argument must really be an SSI_FVAL: the cast is unchecked, and the foot on the other
// surface is read through it.
FVAL_2V &SSI_FVAL::operator=(FVAL_2V const &o) {
    SURF_FVAL::operator=(o);
    SSI_FVAL const &s = static_cast<SSI_FVAL const &>(o);
    other_ = s.other_;
    offset_point_ = s.offset_point_;
    return *this;
}

// The caller owns the copy, which carries both surface points and the offset point.
FVAL_2V *SSI_FVAL::copy() const { return new SSI_FVAL(*this); }

// The point counts as degenerate when either surface is at fault. The other surface is asked
// first, and just when its foot is known.
bool SSI_FVAL::degenerate() {
    BOUNDED_SURFACE *ob = other_.bsf();
    if (ob && !other_.unset() && ob->non_C2_point(other_.uv()))
        return true;
    return SURF_FVAL::degenerate();
}

// Both parameter points are brought back to the base range; an unset foot is left unset.
void SSI_FVAL::move_to_base_range() {
    SURF_FVAL::move_to_base_range();
    if (!other_.unset())
        other_.overwrite(other_.base_uv(), other_.uside(), other_.vside());
}

// Each surface is shifted by its own period towards the same reference value. The other one is
// shifted only if both feet are known.
void SSI_FVAL::adjust_period(FVAL_2V &ref) {
    SURF_FVAL::adjust_period(ref);
    SSI_FVAL &r = static_cast<SSI_FVAL &>(ref);
    if (!other_.unset() && !r.other_.unset())
        other_.adjust_period(r.other_.uv());
}

// Gives 1 when the two values may be merged and -1 when not.
int SSI_FVAL::mergeable(FVAL_2V &w, double tol) {
    SSI_FVAL &o = static_cast<SSI_FVAL &>(w);
    // A refusal by the general test is overruled if the points coincide in space and their base
    // parameters differ by no more than 0.5.
    if (FVAL_2V::mergeable(w, tol) == -1) {
        if (!VEC_equal(P(), o.P()) || (uv() - o.uv()).len() > 0.5)
            return -1;
    }
    surface const &osf = other_.sf();
    BOUNDED_SURFACE *ob = other_.bsf();
    if (!is_null_ref(osf) && ob && !other_.unset() && !o.other_.unset() &&
        ((osf.closed_u() && !osf.periodic_u()) || (osf.closed_v() && !osf.periodic_v()))) {
        // Either side of the seam of a closed surface without period are different points.
        double du = fabs(other_.uv().u - o.other_.uv().u), dv = fabs(other_.uv().v - o.other_.uv().v);
        // Points more than half the range apart are taken to lie across the seam. On a u range of
        // 0 to 10, u values 0.1 and 9.9 give 19.6 > 10 and stay separate, while 4 and 6 give 4 and
        // may merge.
        if (2.0 * du <= ob->range().u_range().length() && 2.0 * dv <= ob->range().v_range().length())
            return 1;
        return -1;
    }
    return 1;
}

// 1 when the two normals point to the same side, 0 when they are opposed or perpendicular.
int SSI_FVAL::tangency() {
    unit_vector const &a = base().N();
    unit_vector const &b = other_.N();
    return a % b > 0.0 ? 1 : 0;
}

// ---- the intersector

SSI::SSI(BOUNDED_SURFACE *b0, BOUNDED_SURFACE *b1, box const &region, double ft, double epsilon, int completeness,
         int safe_area, int base_flag, double o0, double o1)
    : SURF_FUNC(nullptr, region, ft, epsilon, completeness, safe_area),
      bsf0_(b0),
      bsf1_(b1),
      offset0_(o0),
      offset1_(o1),
      base_bdry_flags(nullptr),
      other_bdry_flags(nullptr),
      saved_other_uv(null, null) {
    // The value must be an SSI_FVAL before a base is chosen, because place_on() writes the other
    // surface into it.
    replace_current_fval(new SSI_FVAL(this));
    // A nonzero flag forces the first surface to be the base; otherwise the surfaces themselves
    // decide.
    if (base_flag)
        place_on(bsf0_, bsf1_);
    else
        pick_surface();
    int nb = base_bsf()->number_of_geometric_boundaries(), no = other_bsf()->number_of_geometric_boundaries();
    // Zeroed flags, one for each geometric boundary, or null if there are none. Both arrays are
    // held until both exist, so a failed second allocation does not leak the first.
    std::unique_ptr<int[]> fb(nb > 0 ? new int[nb]() : nullptr), fo(no > 0 ? new int[no]() : nullptr);
    base_bdry_flags = fb.release();
    other_bdry_flags = fo.release();
    // A fresh value of this intersector, both points unset on their surfaces.
    replace_current_fval(new SSI_FVAL(this));
}

SSI::SSI()
    : SURF_FUNC(),
      bsf0_(nullptr),
      bsf1_(nullptr),
      offset0_(0.0),
      offset1_(0.0),
      base_bdry_flags(nullptr),
      other_bdry_flags(nullptr),
      saved_other_uv(null, null) {
    replace_current_fval(new SSI_FVAL(this));
}

// Frees the flag arrays; the two bounded surfaces passed in are not deleted here.
SSI::~SSI() {
    delete[] base_bdry_flags;
    delete[] other_bdry_flags;
}

// Sets the two roles together, so that base and other stay a pair of different surfaces.
void SSI::place_on(BOUNDED_SURFACE *base, BOUNDED_SURFACE *other) {
    set_base_bsf(base);
    ssi_fval().set_other(SVEC(other, null, null, 99, 99));
}

surface const &SSI::sf0() { return bsf0_ ? *bsf0_->sf() : NULL_REF; }
surface const &SSI::sf1() { return bsf1_ ? *bsf1_->sf() : NULL_REF; }
surface const &SSI::other_sf() const {
    BOUNDED_SURFACE *o = other_bsf();
    return o ? *o->sf() : NULL_REF;
}

// Chooses the base by a chain of preferences: a parametric surface before one that is not, then
// collapsed points lying on the other surface, then degeneracy, then surface type. Ties left at
// the end are settled by the normal cones. Both bounded surfaces must be present.
void SSI::pick_surface() {
    BOUNDED_SURFACE *b[2] = {bsf0_, bsf1_};
    surface const *s[2] = {bsf0_->sf(), bsf1_->sf()};
    bool para[2], reg[2];
    int n[2], c[2];
    for (int i = 0; i < 2; ++i) {
        para[i] = s[i]->parametric() != 0;
        reg[i] = b[i]->regular();
        n[i] = b[i]->number_of_degenerate_boundaries();
        c[i] = 0;
        for (int k = 0; k < n[i]; ++k) {
            DEGENERATE_BOUNDARY *d = b[i]->degenerate_boundary(k);
            // Counts the collapsed sides whose point lies on the other surface, where an
            // intersection curve may run into the singularity.
            if (d && s[1 - i]->test_point_tol(d->P(), 0.0))
                ++c[i];
        }
    }
    // 0 first, 1 second, -1 tie.
    auto larger = [](int a0, int a1) { return a0 > a1 ? 0 : a1 > a0 ? 1 : -1; };
    // An irregular surface is preferred to a regular one, and of two irregular ones the one with
    // more degenerate sides. The answer -2 is kept apart from the tie -1, so the caller can go on
    // to compare types.
    auto by_degeneracy = [&]() {
        if (!reg[0] && !reg[1])
            return larger(n[0], n[1]);
        if (!reg[0] || !reg[1])
            return reg[0] ? 1 : 0;
        return -2;  // both regular
    };
    int pick = -1;
    if (para[0] && para[1]) {
        if (c[0] + c[1] > 0) {
            pick = larger(c[0], c[1]);
            if (pick < 0)
                pick = larger(n[0], n[1]);
        } else {
            pick = by_degeneracy();
            if (pick == -2) {
                bool p0 = SUR_is_pipe(*s[0]) != 0, p1 = SUR_is_pipe(*s[1]) != 0;
                // A pipe is avoided as the base and a vertex blend favoured; two of the same kind
                // remain a tie.
                if (p0 && p1)
                    pick = -1;
                else if (p0)
                    pick = 1;
                else if (p1)
                    pick = 0;
                else {
                    bool v0 = SUR_is_vertex_blend(*s[0]) != 0, v1 = SUR_is_vertex_blend(*s[1]) != 0;
                    pick = v0 && !v1 ? 0 : v1 && !v0 ? 1 : -1;
                }
            }
        }
    } else if (para[0]) {
        pick = SUR_is_pipe(*s[0]) ? 1 : 0;
    } else if (para[1]) {
        pick = SUR_is_pipe(*s[1]) ? 0 : 1;
    } else {
        bool t0 = SUR_is_torus(*s[0]) != 0, t1 = SUR_is_torus(*s[1]) != 0;
        if (t0 && t1) {
            if (c[0] + c[1] > 0)
                pick = larger(c[0], c[1]);
            else {
                pick = by_degeneracy();
                if (pick == -2)
                    pick = -1;
            }
        } else
            pick = t1 && !t0 ? 1 : 0;
    }
    if (pick < 0) {
        double a0 = b[0]->root()->cone_rough_angle(), a1 = b[1]->root()->cone_rough_angle();
        // The second surface wins only if its angle is larger by at least resnor, so equal angles
        // give the first one.
        pick = a1 - resnor >= a0 ? 1 : 0;
    }
    place_on(b[pick], b[1 - pick]);
}

// Looks at the end of the step on both surfaces and stops the march if an offset has become too
// large for the curvature there. Surfaces with no offset are skipped, and if neither stops the
// step the general test decides.
int SSI::special_termination(STEP &step) {
    SSI_FVAL *B = static_cast<SSI_FVAL *>(step.B());
    if (B) {
        for (int k = 0; k < 2; ++k) {
            double o = k == 0 ? base_offset() : other_offset();
            if (o == 0.0)
                continue;
            SVEC &sv = k == 0 ? B->base() : B->other();
            if (sv.unset())
                continue;
            unit_vector N, d1, d2;
            // Without principal directions the curvature along the u derivative is used for both
            // tests.
            if (!sv.principal_directions(N, d1, d2)) {
                d1 = normalise(sv.Pu());
                d2 = d1;
            }
            // For a curvature of 0.5, which is a radius of 2, an offset of 2 on the same side
            // gives a product of 1. An offset to the opposite side gives a negative product.
            double k1 = sv.kn(d1), k2 = sv.kn(d2);
            // The offset surface folds where the offset reaches a radius of curvature.
            if ((k1 != null && k1 * o > offset_curvature_limit()) || (k2 != null && k2 * o > offset_curvature_limit())) {
                step.set_type(EXP_STEP_SPECIAL);
                return 1;
            }
        }
    }
    return SURF_FUNC::special_termination(step);
}

// Keeps just the parameters of the foot on the other surface, with null standing for an unset
// foot. restore_state() writes them back, so a save must come before it.
void SSI::save_state() {
    SVEC &o = other();
    saved_other_uv = o.unset() ? par_pos(null, null) : o.uv();
}

void SSI::restore_state() { other().overwrite(saved_other_uv, 99, 99); }

// Moves the current foot to that of the given value, or clears it if that one is unset.
void SSI::reset_state(FVAL_2V &value) {
    SVEC &from = static_cast<SSI_FVAL &>(value).other();
    par_pos uv = from.unset() ? par_pos(null, null) : from.uv();
    other().overwrite(uv, 99, 99);
}

// The point must be inside on both surfaces, while out_of_bounds() is satisfied by one. In both, a
// null tolerance means resabs.
int SSI::internal(FVAL_2V &v, double tol) {
    if (tol == null)
        tol = resabs;
    SSI_FVAL &s = static_cast<SSI_FVAL &>(v);
    return base_bsf()->internal(s.base(), tol) && other_bsf()->internal(s.other(), tol);
}

int SSI::out_of_bounds(FVAL_2V &v, double tol) {
    if (tol == null)
        tol = resabs;
    SSI_FVAL &s = static_cast<SSI_FVAL &>(v);
    return base_bsf()->out_of_bounds(s.base(), tol) || other_bsf()->out_of_bounds(s.other(), tol);
}

int SSI::total_boundaries() {
    return base_bsf()->number_of_geometric_boundaries() + other_bsf()->number_of_geometric_boundaries();
}

// Boxes are grown by the size of the offset, as an offset point lies that far from its surface. If
// the node ends at x = 1 with offset 0.5 and the other surface starts at x = 3 with offset 1, they
// reach about 1.5 and 2, so there is no root. A node outside the region is discarded too.
int SSI::no_root_in_bispan(BISPAN &b) {
    box const here = enlarge_box(b.bx(), fabs(base_offset()) + resabs);
    BISPAN *oroot = other_bsf()->root();
    if (!oroot)
        return 0;
    box const there = enlarge_box(oroot->bx(), fabs(other_offset()) + resabs);
    return !(here && there) || !(here && bx());
}

// A surface without parameters needs a parameter curve just when it is an elliptical cone with an
// offset.
int SSI::base_pcurve() {
    surface const &s = base_sf();
    return s.parametric() || (base_offset() != 0.0 && SUR_is_elliptical_cone(s));
}

int SSI::other_pcurve() {
    surface const &s = other_sf();
    return s.parametric() || (other_offset() != 0.0 && SUR_is_elliptical_cone(s));
}

// Both parameter curves pass to the new curve. Without offsets the caller's handles come back
// null; with offsets they come back as copies that the caller must delete.
intcurve *SSI::make_nt_intcurve(bs3_curve bs3, double ft, bs2_curve &pc0, bs2_curve &pc1, interval range) {
    bs2_curve p0 = pc0, p1 = pc1;
    pc0 = pc1 = nullptr;
    if (offset0_ == 0.0 && offset1_ == 0.0)
        return new intcurve(bs3, ft, sf0(), sf1(), p0, p1, range);
    // The curve takes the fit and both parameter curves; the caller keeps copies of these.
    std::unique_ptr<off_int_cur> oc(new off_int_cur(bs3, ft, sf0(), sf1(), offset0_, offset1_, p0, p1, range,
                                                    unbounded_interval(), unbounded_interval()));
    // The definition is released only after the curve has been built around it, so a failure in
    // between still deletes it.
    std::unique_ptr<intcurve> ic(new intcurve(oc.get()));
    oc.release();
    bs2_curve c0 = p0 ? bs2_curve_copy(p0) : nullptr;
    pc0 = c0;
    pc1 = p1 ? bs2_curve_copy(p1) : nullptr;
    return ic.release();
}
