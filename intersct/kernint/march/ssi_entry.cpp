// The surface-surface intersection entry: the widened box, the two bounded surfaces, the
// caller's hints placed as tracer points, and one run of the intersector.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

char const *help_point_type_label(help_point_type t) {
    switch (t) {
    case hp_entry:
        return "Entry";
    case hp_exit:
        return "Exit";
    case hp_help:
        return "Help";
    case hp_terminator:
        return "Terminator";
    case hp_isolated:
        return "Isolated";
    case hp_flat:
        return "Flat";
    case hp_turning_point:
        return "Turning_point";
    }
    return "Unknown";
}

namespace {

// An extent thinner than w is widened by w each way, for a single-curve request also when it
// has no thickness at all.
interval widened(interval const &r, double w, int completeness) {
    if (!r.finite())
        return r;
    double const len = r.length();
    if (len < w && (len > resnor || completeness == 1))
        return interval(r.start_pt() - w, r.end_pt() + w);
    return r;
}

// The parameter box of the surface within the box: a plane's ranges a little wider, so that
// a curve ending on the box edge is marched a little beyond it.
}  // namespace

box d3_sf_sf_int_box(box const &region, int completeness) {
    if (is_null_ref(region))
        return region;
    box bx = region;
    double const w = 5 * resabs;
    bx = box(widened(bx.x_range(), w, completeness), bx.y_range(), bx.z_range());
    bx = box(bx.x_range(), widened(bx.y_range(), w, completeness), bx.z_range());
    bx = box(bx.x_range(), bx.y_range(), widened(bx.z_range(), w, completeness));
    return bx;
}

par_box d3_sf_sf_int_par_box(surface const &sf, box const &bx) {
    if (!SUR_is_plane(sf))
        return sf.param_range(bx);
    interval ru = sf.param_range_u(bx), rv = sf.param_range_v(bx);
    auto widen = [](interval const &r) {
        if (r.finite() && r.length() > resnor)
            return interval(r.start_pt() - 0.05, r.end_pt() + 0.05);
        return r;
    };
    return par_box(widen(ru), widen(rv));
}

namespace {

// One hint's point placed on its surface (nothing raised on a failed relaxation).
void place_hint_point(SVEC &sv, surface const &sf, par_pos const &uv, position const &P, double offset,
                      help_point_type type) {
    if (sf.parametric()) {
        sv.overwrite(uv, 99, 99);
    } else if (offset == 0.0 && type != hp_turning_point) {
        sv.overwrite(P, 99, 99);
    } else {
        sv.overwrite(null, null, 99, 99);
        sv.estimate_and_relax(P, 0);
    }
}

bool finite_box(par_box const &b) { return b.u_range().finite() && b.v_range().finite(); }

// The parameter boxes of the two surfaces within the box. Without a box (or with one open in
// some direction) an unbounded surface (a plane, an analytic cone) gets infinite ranges that
// no subdivision covers and the march finds nothing; the intersection lies within the other
// surface's bound, so that bound, a little widened, limits it instead.
void entry_par_boxes(surface const &sf0, surface const &sf1, box const &bx, par_box &pb0, par_box &pb1) {
    pb0 = d3_sf_sf_int_par_box(sf0, bx);
    pb1 = d3_sf_sf_int_par_box(sf1, bx);
    if (finite_box(pb0) == finite_box(pb1))
        return;
    surface const &open = finite_box(pb0) ? sf1 : sf0;
    surface const &closed = finite_box(pb0) ? sf0 : sf1;
    box const lim = closed.bound(finite_box(pb0) ? pb0 : pb1);
    double const w = 5 * resabs;
    box const wide(position(lim.low().x() - w, lim.low().y() - w, lim.low().z() - w),
                   position(lim.high().x() + w, lim.high().y() + w, lim.high().z() + w));
    (finite_box(pb0) ? pb1 : pb0) = d3_sf_sf_int_par_box(open, wide);
}

void free_records(surf_surf_int *list) {
    while (list) {
        surf_surf_int *n = list->next;
        delete list;
        list = n;
    }
}

}  // namespace

void SSI::place_hint(help_point const &hp) {
    double const radius = hp.on_boundary ? 0.0 : null;
    SSI_FVAL &v = ssi_fval();
    place_hint_point(svec0(), sf0(), hp.uv0, hp.point, offset0(), hp.type);
    place_hint_point(svec1(), sf1(), hp.uv1, hp.point, offset1(), hp.type);
    evaluate(v);
    help_point_type type = hp.type;
    if (type == hp_flat)
        type = v.isolated() ? hp_isolated : hp_terminator;
    if (reversed() && (type == hp_entry || type == hp_exit))
        type = type == hp_entry ? hp_exit : hp_entry;
    switch (type) {
    case hp_entry:
        add_entry_point(v, radius);
        break;
    case hp_exit:
        add_exit_point(v, radius);
        break;
    case hp_help:
        add_help_point(v, radius);
        break;
    case hp_terminator: {
        int made = 0;
        add_terminator(v, radius, made, 0, nullptr);
        break;
    }
    case hp_isolated:
        add_isolated_point(v, radius);
        break;
    case hp_turning_point:
        add_turning_point(v);
        break;
    case hp_flat:
        break;
    }
}

surf_surf_int *d3_sf_sf_int(surface const &sf0, surface const &sf1, box const &region, double fitol,
                            help_point const *hints, int completeness, int safe_area, double offset0,
                            double offset1) {
    if (fitol < resabs)
        fitol = resabs;
    box const bx = d3_sf_sf_int_box(region, completeness);
    surf_surf_int *volatile result = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<BOUNDED_SURFACE> b0, b1;
        std::unique_ptr<SSI> ssi;
    EXCEPTION_TRY
        par_box pb0, pb1;
        entry_par_boxes(sf0, sf1, bx, pb0, pb1);
        b0.reset(BSF_make_bounded_surface(&sf0, pb0));
        b1.reset(BSF_make_bounded_surface(&sf1, pb1));
        ssi.reset(new SSI(b0.get(), b1.get(), bx, fitol, resabs, completeness, safe_area, 0, offset0, offset1));
        for (help_point const *hp = hints; hp; hp = hp->next) {
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                ssi->place_hint(*hp);
            EXCEPTION_CATCH(false)
            EXCEPTION_END
        }
        result = ssi->intersect();
        ssi->remove_results();
    EXCEPTION_CATCH(true)
        // The intersector first (with any records it still holds): it refers to the bounded
        // surfaces.
        ssi.reset();
        b0.reset();
        b1.reset();
        if (error_no != 0 || obri_interrupted()) {
            free_records(result);
            result = nullptr;
        }
    EXCEPTION_END
    return result;
}

// ---- one run of the intersector

namespace {

// The progenitor when s is an offset spline, else null.
surface const *progenitor_of(surface const &s) {
    if (!SUR_is_offset(s))
        return nullptr;
    surface const &p = SUR_offset_progenitor(s);
    return is_null_ref(p) ? nullptr : &p;
}

}  // namespace

int SSI::offsets_of_one_surface() {
    surface const &a = sf0(), &b = sf1();
    if (is_null_ref(a) || is_null_ref(b))
        return 0;
    surface const *pa = progenitor_of(a), *pb = progenitor_of(b);
    return (pa && *pa == b) || (pb && *pb == a) || (pa && pb && *pa == *pb);
}

int SSI::points_meet() {
    SVEC &b = base(), &o = other();
    position pb = b.P(), po = o.P();
    if (base_offset() != 0.0)
        pb = pb + base_offset() * b.N();
    if (other_offset() != 0.0)
        po = po + other_offset() * o.N();
    return (pb - po).len() <= resabs;
}

surf_surf_int *SSI::intersect() {
    if (offsets_of_one_surface())
        return nullptr;
    if (bsf0_->valid_ranges() && bsf1_->valid_ranges())
        return solve();
    // A surface has shrunk to a point or a line within the box.
    if (results_)
        return results_;
    strip();
    BOUNDED_SURFACE *B = base_bsf(), *O = other_bsf();
    SSI_FVAL &v = ssi_fval();
    // The evaluation finds the foot anywhere on the other surface: a point counts only where
    // both points stay inside their bounded surfaces.
    if (B->null_u_and_v_ranges()) {
        if (v.overwrite_svec(par_pos(B->lo_u(), B->lo_v())) && v.zero() && !out_of_bounds(v, null))
            add_isolated_point(v, null);
    } else if (O->null_u_and_v_ranges()) {
        other().overwrite(par_pos(O->lo_u(), O->lo_v()), 99, 99);
        if (base().estimate_and_relax(other().P(), 0) && evaluate(v) && v.zero() && !out_of_bounds(v, null) &&
            points_meet())
            add_isolated_point(v, null);
    } else {
        BOUNDED_SURFACE *line = !B->valid_ranges() ? B : O;
        BOUNDARY *bd = line->boundary(line->null_u_range() ? 0 : 1);
        if (bd && bd->geometric())
            process_ssi_boundary(*static_cast<GEOMETRIC_BOUNDARY *>(bd), 0);
    }
    // Whatever was seeded becomes an isolated point.
    for (HELP_POINT **list : {&help_point_list(), &entry_point_list(), &exit_point_list()}) {
        while (HELP_POINT *h = *list) {
            *list = h->next();
            h->set_next(nullptr);
            std::unique_ptr<HELP_POINT> gone(h);
            add_isolated_point(*h->fval(), null);
        }
    }
    while (TERMINATOR *t = terminators()) {
        terminator_list() = t->next();
        t->set_next(nullptr);
        std::unique_ptr<TERMINATOR> gone(t);
        add_isolated_point(*t->fval(), null);
    }
    make_points();
    return results_;
}
