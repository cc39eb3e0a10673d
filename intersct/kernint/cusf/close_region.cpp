/*
 * Keeps the stretches of a curve that run close to a surface patch and turns them into roots of
 * the curve/surface function. CSI::add_close_region relaxes a foot for each end of a chord, tries
 * once for a curve lying wholly on the surface, and otherwise links the region into a list ordered
 * by start parameter, merging overlapping neighbours. CSI::process_close_regions later empties
 * that list from the front, searching each region for roots. The feet must be relaxed before any
 * merging or evaluation, as both rely on them.
 */
#include "intersct/kernint/cusf/close_region.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

// ---- CLOSE_REGION

CLOSE_REGION::CLOSE_REGION(CHORD const &piece, BISPAN *patch)
    : chord_(piece), bispan_(patch), start_foot_(patch ? patch->bsf() : nullptr, null, null, 99, 99),
      end_foot_(patch ? patch->bsf() : nullptr, null, null, 99, 99), next_(nullptr) {}

CLOSE_REGION::~CLOSE_REGION() {}

// Starts from the patch's own estimate and accepts the relaxed foot only if it is no farther from
// the point than the estimate, within resabs. An estimate 0.5 away that relaxes to 0.2 passes; one
// that slides off to 0.9 fails.
int CLOSE_REGION::relax_end(CVEC &P, SVEC &foot) {
    position const &X = P.P();
    foot.overwrite(bispan_->estimate_parms(X), 99, 99);
    foot.prepare_data(2);
    double const d0 = (X - foot.P()).len();
    if (!foot.relax(X))
        return 0;
    return (X - foot.P()).len() < d0 + resabs;
}

int CLOSE_REGION::relax_start() { return relax_end(chord_.A(), start_foot_); }

int CLOSE_REGION::relax_end() { return relax_end(chord_.B(), end_foot_); }

// Absorbs the following region, which must not start before this one, and deletes it; pointers to
// it are dead after an answer of 1. Regions over 0..4 and 3..6 become 0..6, provided the feet show
// that both lie on the same part of the surface.
int CLOSE_REGION::merge_next() {
    CLOSE_REGION *S = next_;
    if (!S)
        return 0;
    // Regions that only touch (those of neighbouring spans) stay apart.
    if (B().t() < S->A().t() + resabs)
        return 0;
    if (!foot_in_bispan(S->start_foot_, bispan_))
        return 0;
    if (B().t() >= S->B().t()) {
        if (!foot_in_bispan(S->end_foot_, bispan_))
            return 0;
    } else {
        // The next region reaches farther, so this one's end must also fit the other patch before
        // the longer end and its foot are taken over.
        if (!foot_in_bispan(end_foot_, S->bispan_))
            return 0;
        chord_.B() = S->B();
        end_foot_ = S->end_foot_;
    }
    next_ = S->next_;
    delete S;
    return 1;
}

int foot_in_bispan(SVEC &foot, BISPAN *patch) {
    if (!patch || foot.uv_unset())
        return 0;
    par_pos const uv = foot.uv();
    par_box const &r = patch->range();
    if (uv << r)
        return 1;
    // Outside the patch's range, a foot still counts if the surface normal there stays within the
    // patch's normal cone, which keeps out parts of the surface facing another way.
    if (foot.N() % patch->cone_axis() < cos(patch->cone_rough_angle()) - resnor)
        return 0;
    interval const ur = r.u_range(), vr = r.v_range();
    // The range grows by half its length on each side: 0..2 becomes -1..3.
    double const hu = ur.length() / 2, hv = vr.length() / 2;
    par_box const wide(interval(ur.start_pt() - hu, ur.end_pt() + hu), interval(vr.start_pt() - hv, vr.end_pt() + hv));
    return uv << wide;
}

// ---- the intersector's regions

void CSI::delete_regions() {
    while (regions_) {
        CLOSE_REGION *r = regions_;
        regions_ = r->next();
        delete r;
    }
}

CSI_region CSI::add_close_region(CHORD const &piece, BISPAN *patch) {
    // Owned here until linked; the list owns it after that.
    std::unique_ptr<CLOSE_REGION> made(new CLOSE_REGION(piece, patch));
    if (!made->relax_start() || !made->relax_end())
        return CSI_REGION_SPLIT;
    // Tried only while the list is empty. The crawl covers the whole curve from whichever region
    // it starts, and success replaces the roots found so far.
    if (!regions_ && coincident(*made))
        return CSI_REGION_WHOLE;

    CLOSE_REGION *region = made.get();
    double const t0 = region->A().t();
    CLOSE_REGION *pred = nullptr;
    // Regions with an equal start go in front of the new one, so the list stays in order of start
    // parameter.
    for (CLOSE_REGION *r = regions_; r && r->A().t() <= t0; r = r->next())
        pred = r;
    if (pred) {
        region->set_next(pred->next());
        pred->set_next(made.release());
    } else {
        region->set_next(regions_);
        regions_ = made.release();
    }
    // After this merge the new region has been deleted and pred stands for both, so the next merge
    // must go on from pred.
    if (pred && pred->merge_next())
        region = pred;
    if (region->next())
        region->merge_next();
    return CSI_REGION_RECORDED;
}

int CSI::coincident(CLOSE_REGION &region) {
    double const e = epsilon();
    double const tol2 = e * e + resnor;
    if ((region.A().P() - region.start_foot().P()).len_sq() > tol2 ||
        (region.B().P() - region.end_foot().P()).len_sq() > tol2)
        return 0;
    std::unique_ptr<FVAL> fa(cs_fval(region.A(), region.start_foot()).copy());
    std::unique_ptr<FVAL> fb(cs_fval(region.B(), region.end_foot()).copy());
    if (!zero(*fa) || !zero(*fb))
        return 0;
    BOUNDED_CURVE *bc = bcu();
    // Restores the bounds setting on every way out, including the early returns.
    struct bounds_off {
        CSI *f;
        ~bounds_off() { f->dont_abort_when_out_of_bounds(); }
    } off{this};
    abort_when_out_of_bounds();
    prepare_interval(*fa, *fb, 1);
    FVAL *out = nullptr;
    FUN_CRAWL_CODE code = crawl(*fa, bc->start(), out);
    if (code != FUN_CRAWL_REACHED) {
        if (code == FUN_CRAWL_ABORTED)
            reset_abort();
        return 0;
    }
    // Copied before the second crawl, which reports through the same pointer.
    std::unique_ptr<FVAL> out1(out->copy());
    prepare_interval(*fa, *fb, 1);
    code = crawl(*fa, bc->end(), out);
    dont_abort_when_out_of_bounds();
    if (code != FUN_CRAWL_REACHED) {
        if (code == FUN_CRAWL_ABORTED)
            reset_abort();
        return 0;
    }
    std::unique_ptr<FVAL> out2(out->copy());
    // The one coincident root replaces any roots a singularity treatment left.
    FUNCTION::strip();
    CSI_ROOT *root = static_cast<CSI_ROOT *>(new_root(out1.get(), out2.get()));
    // The root holds both values from here on, so the local owners let go of them.
    FVAL *v1 = out1.release();
    FVAL *v2 = out2.release();
    root->classify_entry(*v1);
    root->classify_leave(*v2);
    add_root(nullptr, root);
    return 1;
}

void CSI::process_close_regions() {
    BOUNDED_CURVE *bc = bcu();
    while (regions_) {
        CLOSE_REGION *region = regions_;
        std::unique_ptr<FVAL> fa(cs_fval(region->A(), region->start_foot()).copy());
        std::unique_ptr<FVAL> fb(cs_fval(region->B(), region->end_foot()).copy());
        // On a curve that is not periodic, a region end at the curve's own end is marked as a
        // bound; a periodic curve has no such ends.
        if (!bc->periodic()) {
            if (region->A().t() == bc->start())
                fa->set_type(FVAL_BOUND);
            if (region->B().t() == bc->end())
                fb->set_type(FVAL_BOUND);
        }
        // Comes after the bound marks, so a flat zero at the curve's end is typed tangent rather
        // than bound.
        if (zero(*fa) && flat(*fa))
            fa->set_type(FVAL_TANGENT);
        if (zero(*fb) && flat(*fb))
            fb->set_type(FVAL_TANGENT);
        find_roots(*fa, *fb);
        // An abort in one region is cleared so that the next can still be searched.
        if (aborted())
            reset_abort();
        regions_ = region->next();
        delete region;
    }
}
