// Silhouette curves of one surface by marching the silhouette function, with the collapsed
// sides of vertex blends trimmed back before and the curves extended to them after.

#include "intersct/kernint/march/silh_march.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/march/silh_func.h"
#include "intersct/kernint/march/surf_fval.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// A new term with the one use its holder takes.
surf_surf_term *held_term(position const &P) {
    surf_surf_term *t = new surf_surf_term(P);
    t->add();
    return t;
}

// Each link is read before its record is deleted, so the walk does not touch freed memory. A null
// list is accepted.
void free_records(surf_surf_int *list) {
    while (list) {
        surf_surf_int *n = list->next;
        delete list;
        list = n;
    }
}

// The hint placed on the function's current value and recorded by its type.
void place_hint(SURF_FUNC &f, help_point const &hp) {
    // Null as the radius marks a hint inside the surface, while a hint on a boundary gets zero.
    double const radius = hp.on_boundary ? 0.0 : null;
    SURF_FVAL &v = f.surf_fval();
    SVEC &sv = v.base();
    if (f.base_sf().parametric()) {
        sv.overwrite(hp.uv0, 99, 99);
    } else if (hp.type == hp_turning_point) {
        // A turning point on a surface without parameters is not taken as given: the value is
        // cleared and relaxed from the hint's point, where the other types store that point
        // directly.
        sv.overwrite(null, null, 99, 99);
        sv.estimate_and_relax(hp.point, 0);
    } else {
        sv.overwrite(hp.point, 99, 99);
    }
    // Evaluation has to come before the type is chosen, because isolated() below is asked of the
    // evaluated point.
    f.evaluate(v);
    help_point_type type = hp.type;
    // A flat hint says only that the function is flat there. The evaluated value decides between
    // an isolated point and a terminator.
    if (type == hp_flat)
        type = v.isolated() ? hp_isolated : hp_terminator;
    switch (type) {
    case hp_entry:
        f.add_entry_point(v, radius);
        break;
    case hp_exit:
        f.add_exit_point(v, radius);
        break;
    case hp_help:
        f.add_help_point(v, radius);
        break;
    case hp_terminator: {
        int made = 0;
        f.add_terminator(v, radius, made, 0, nullptr);
        break;
    }
    case hp_isolated:
        f.add_isolated_point(v, radius);
        break;
    case hp_turning_point:
        f.add_turning_point(v);
        break;
    case hp_flat:
        break;
    }
}

// Trims the bounded surface back from its first degenerate boundary: a new bounded surface
// whose boundary of that index is a usable curve, or the last attempt after six.
BOUNDED_SURFACE *trim_one_side(BOUNDED_SURFACE *from) {
    DEGENERATE_BOUNDARY *D = from->degenerate_boundary(0);
    if (!D)
        return nullptr;
    int index = D->index();
    double step = 0.05;
    for (int attempt = 1;; ++attempt) {
        SVEC mid(from, D->mid_point(), 99, 99);
        // The length of the singular direction at the middle of the collapsed side turns the
        // relative step into the amount to trim. With a length of 4 the first attempt trims by 0.2
        // and the second by 0.4.
        double g = mid.singular_direction().len();
        std::unique_ptr<BOUNDED_SURFACE> trimmed(from->trim_back_from_singularity(g * step, *D));
        if (!trimmed)
            return nullptr;
        BOUNDARY *b = trimmed->boundary(index);
        if (b && b->geometric()) {
            curve const *cu = static_cast<GEOMETRIC_BOUNDARY *>(b)->cu();
            if (cu) {
                box bb = cu->bound(cu->param_range(NULL_REF));
                // A boundary curve whose box has a diagonal under 100 * resabs still counts as
                // collapsed, so the trim is repeated further in.
                if ((bb.high() - bb.low()).len() >= 100 * resabs)
                    return trimmed.release();
            }
        }
        if (attempt >= 6)
            return trimmed.release();
        // Over the six attempts the step runs 0.05, 0.1, 0.2, 0.4, 0.8 and 1.6.
        step *= 2;
    }
}

// The largest distance of the fitted extension from its 3D spline at six inner parameters.
double extension_error(bs3_curve e3, bs2_curve e2, surface const &sf) {
    // The temporary curve is given copies, so e3 and e2 remain the caller's to join or delete.
    intcurve temp(bs3_curve_copy(e3), resfit, sf, NULL_REF, bs2_curve_copy(e2), nullptr, NULL_REF);
    interval r = bs3_curve_range(e3);
    double worst = 0;
    for (int i = 1; i <= 6; ++i) {
        // On a range from 0 to 7 the samples fall at 1, 2, 3, 4, 5 and 6. The ends are left out
        // because the spline was interpolated through them.
        double t = r.start_pt() + r.length() * i / 7.0;
        worst = fmax(worst, (temp.eval_position(t) - bs3_curve_position(t, e3)).len());
    }
    return worst;
}

// The 3D and parameter extensions between the singular point and one end of the curve, the
// extension running into the curve (at_start) or out of it. Both end up reparameterised to
// the range joined to t.
struct extension {
    bs3_curve e3 = nullptr;
    bs2_curve e2 = nullptr;
    double error = 0;
    ~extension() {
        if (e3)
            bs3_curve_delete(e3);
        if (e2)
            bs2_curve_delete(e2);
    }
};

// Builds a two-point piece in space from the singular point S and the curve's end Q, and a
// matching one in parameters from p and q. Then it measures the error and rescales both. U must be
// the untrimmed surface, since the singular point does not lie on the trimmed one; bU must be a
// degenerate boundary, as the cast below is unchecked.
void make_extension(extension &ex, BOUNDARY &bU, BOUNDED_SURFACE *U, surface const &sf, bs3_curve c3, bs2_curve c2,
                    double t, bool at_start) {
    position Q;
    vector Qd;
    bs3_curve_eval(t, c3, Q, Qd);
    par_pos q;
    par_vec qd;
    bs2_curve_eval(t, c2, q, qd);
    // Where the line from q along q' meets the degenerate boundary.
    par_dir r = bU.r_axis();
    double qr = qd.u * r.u + qd.v * r.v;
    par_pos p = bU.mid_point();
    if (fabs(qr) > resnor) {
        par_pos p0 = bU.uv0();
        double c = ((p0.u - q.u) * r.u + (p0.v - q.v) * r.v) / qr;
        p = par_pos(q.u + c * qd.u, q.v + c * qd.v);
        double rs = bU.uv_to_rs(p).u;
        interval rr = bU.r_range();
        if (rs < rr.start_pt())
            p = bU.uv0();
        else if (rs > rr.end_pt())
            p = bU.uv1();
    }
    DEGENERATE_BOUNDARY &D = static_cast<DEGENERATE_BOUNDARY &>(bU);
    position S = D.P();
    SVEC sv(U, p, 99, 99);
    unit_vector sdir = normalise(sv.singular_direction());
    unit_vector qdir = normalise(Qd);
    double achieved = 0;
    if (at_start) {
        position pts[2] = {S, Q};
        // The singular direction is reversed here because the curve leaves the singular point; at
        // the other end, where the curve runs into it, the direction is used as it is.
        ex.e3 = bs3_curve_interp(2, pts, -sdir, qdir, 0.0, achieved);
        par_pos uvs[2] = {p, q};
        ex.e2 = bs2_curve_interp(2, uvs, qd, qd, 0.0, achieved);
    } else {
        position pts[2] = {Q, S};
        ex.e3 = bs3_curve_interp(2, pts, qdir, sdir, 0.0, achieved);
        par_pos uvs[2] = {q, p};
        ex.e2 = bs2_curve_interp(2, uvs, qd, qd, 0.0, achieved);
    }
    interval r3 = bs3_curve_range(ex.e3);
    // Both pieces must share one parameter range before the error is measured, since the
    // comparison evaluates them at the same t.
    bs2_curve_reparam(r3.start_pt(), r3.end_pt(), ex.e2);
    ex.error = extension_error(ex.e3, ex.e2, sf);
    // The speed matches at the joint.
    double L = r3.length();
    position E;
    vector Ed;
    bs3_curve_eval(at_start ? r3.end_pt() : r3.start_pt(), ex.e3, E, Ed);
    double qlen = Qd.len();
    // The new length e is chosen so that the speed at the joint becomes |Qd|. With L = 2, |Ed| = 3
    // and |Qd| = 1.5, e is 4, and the stretched piece has speed 3 * 2 / 4 = 1.5. A curve with zero
    // speed at its end keeps the length L.
    double e = qlen > 0 ? Ed.len() * L / qlen : L;
    if (at_start) {
        bs3_curve_reparam(t - e, t, ex.e3);
        bs2_curve_reparam(t - e, t, ex.e2);
    } else {
        bs3_curve_reparam(t, t + e, ex.e3);
        bs2_curve_reparam(t, t + e, ex.e2);
    }
}

// One record examined for one trimmed boundary: a new record when its curve was extended to
// the singular point, else null (the record stays as it is).
surf_surf_int *extend_record(surf_surf_int *rec, SURF_FUNC &F, BOUNDED_SURFACE *T, BOUNDED_SURFACE *U, int i) {
    intcurve const *ic = dynamic_cast<intcurve const *>(rec->int_curve);
    if (!ic)
        return nullptr;
    BOUNDARY *bT = T->boundary(i);
    BOUNDARY *bU = U->boundary(i);
    if (!bT || !bU || !bT->trimmed() || !bT->geometric() || !bU->degenerate())
        return nullptr;
    curve const *bc = static_cast<GEOMETRIC_BOUNDARY *>(bT)->cu();
    if (!bc)
        return nullptr;
    interval range = ic->param_range(NULL_REF);
    double t0 = range.start_pt(), t1 = range.end_pt();
    // An end needs extending when it lies on the curve along which the side was cut. Both ends may
    // pass, as for a curve that leaves the singular point and returns to it.
    bool at_start = bc->test_point_tol(ic->eval_position(t0), resabs) != 0;
    bool at_end = bc->test_point_tol(ic->eval_position(t1), resabs) != 0;
    if (!at_start && !at_end)
        return nullptr;
    bs3_curve c3 = bs3_curve_copy(ic->cur());
    bs2_curve c2 = ic->pcur1() ? bs2_curve_copy(ic->pcur1()) : nullptr;
    // Holds references, not copies, so it follows c3 and c2 as joins replace them. Setting either
    // to null takes it out of the cleanup.
    struct owned_curves {
        bs3_curve &a;
        bs2_curve &b;
        ~owned_curves() {
            if (a)
                bs3_curve_delete(a);
            if (b)
                bs2_curve_delete(b);
        }
    } owner{c3, c2};
    if (!c3 || !c2)
        return nullptr;
    double fit = ic->fitol();
    surface const &sf = *U->sf();
    // Terms are shared by use count, so the deleter gives back one use instead of deleting the
    // term.
    std::unique_ptr<surf_surf_term, void (*)(surf_surf_term *)> start_term(nullptr,
                                                                           [](surf_surf_term *t) { t->remove(); });
    std::unique_ptr<surf_surf_term, void (*)(surf_surf_term *)> end_term(nullptr,
                                                                         [](surf_surf_term *t) { t->remove(); });
    double e_start = 0, e_end = 0;
    if (at_start) {
        extension ex;
        make_extension(ex, *bU, U, sf, c3, c2, t0, true);
        start_term.reset(held_term(static_cast<DEGENERATE_BOUNDARY *>(bU)->P()));
        fit = fmax(fit, ex.error);
        // Measured before the join, which takes ex.e3 away.
        e_start = bs3_curve_range(ex.e3).length();
        bs3_curve j3 = bs3_curve_join(ex.e3, c3);
        // A successful join consumes both of its inputs. The piece's pointer is cleared and c3
        // replaced, so that neither is deleted a second time.
        if (j3) {
            ex.e3 = nullptr;
            c3 = j3;
        }
        bs2_curve j2 = bs2_curve_join(ex.e2, c2);
        if (j2) {
            ex.e2 = nullptr;
            c2 = j2;
        }
        // The original part keeps its parameters from t0 to t1 and the extension takes the e_start
        // before t0, so t1 still denotes the old end in the step below.
        bs3_curve_reparam(t0 - e_start, t1, c3);
        bs2_curve_reparam(t0 - e_start, t1, c2);
    }
    if (at_end) {
        extension ex;
        make_extension(ex, *bU, U, sf, c3, c2, t1, false);
        position S = static_cast<DEGENERATE_BOUNDARY *>(bU)->P();
        // When both ends meet at the same singular point they share one term, which then needs a
        // second use: start_term and end_term each give one back.
        if (start_term && VEC_equal(start_term->point, S)) {
            start_term->add();
            end_term.reset(start_term.get());
        } else {
            end_term.reset(held_term(S));
        }
        fit = fmax(fit, ex.error);
        e_end = bs3_curve_range(ex.e3).length();
        bs3_curve j3 = bs3_curve_join(c3, ex.e3);
        if (j3) {
            ex.e3 = nullptr;
            c3 = j3;
        }
        bs2_curve j2 = bs2_curve_join(c2, ex.e2);
        if (j2) {
            ex.e2 = nullptr;
            c2 = j2;
        }
        bs3_curve_reparam(t0 - e_start, t1 + e_end, c3);
        bs2_curve_reparam(t0 - e_start, t1 + e_end, c2);
    }
    // Ends not extended keep a term of their own at the old term's place.
    if (!at_start && rec->start_term)
        start_term.reset(held_term(rec->start_term->point));
    if (!at_end && rec->end_term)
        end_term.reset(held_term(rec->end_term->point));
    // The range passed to the definition stops at the old end on an extended side and stays open
    // on the other. For a curve from 0 to 1 extended at its start it is 0 upwards, though the
    // curve itself now starts below 0; extended at both ends it is 0 to 1.
    interval def_range(at_start ? interval(finite_below_interval, t0, NULL_REF) : unbounded_interval());
    if (at_start && at_end)
        def_range = interval(t0, t1);
    else if (at_end)
        def_range = interval(finite_above_interval, NULL_REF, t1);
    bs2_curve none = nullptr;
    // The 3D curve is given away, so c3 is cleared first to keep the cleanup from deleting it. c2
    // goes by reference, and whatever the call leaves in it is still deleted here.
    bs3_curve give3 = c3;
    c3 = nullptr;
    std::unique_ptr<intcurve> made(F.make_nt_intcurve(give3, fit, c2, none, def_range));
    surf_surf_int *out = new surf_surf_int(nullptr, nullptr, nullptr, nullptr);
    out->int_curve = made.release();
    // The record takes one use of each term: the ones held here.
    out->start_term = start_term.release();
    out->end_term = end_term.release();
    if (out->start_term)
        out->start_param = t0 - e_start;
    if (out->end_term)
        out->end_param = t1 + e_end;
    return out;
}

// The records after marching a trimmed vertex blend, each extended to the singular points
// its curve reaches; the order of the list is kept.
surf_surf_int *extend_to_singularities(SURF_FUNC &F, BOUNDED_SURFACE *U) {
    BOUNDED_SURFACE *T = F.base_bsf();
    surf_surf_int *in = F.results();
    // The list is detached from the function at once, as its records are deleted or replaced
    // below.
    F.remove_results();
    surf_surf_int *out = nullptr, **tail = &out;
    // Refers to both list heads, so if an extension raises an error, the records still waiting and
    // those already done are freed.
    struct lists {
        surf_surf_int *&a, *&b;
        bool keep = false;
        ~lists() {
            if (keep)
                return;
            free_records(a);
            free_records(b);
        }
    } owner{in, out};
    while (in) {
        surf_surf_int *rec = in;
        in = rec->next;
        // The record is cut from the list before it can be deleted, leaving it in neither list
        // while it is worked on.
        rec->next = nullptr;
        // A replaced record goes on to the remaining sides, so a curve that joins two trimmed
        // sides gets an extension at each.
        for (int i = 0; i < T->number_of_parametric_boundaries(); ++i) {
            // Guards the record during the call, when neither list holds it. It is released
            // afterwards if no new record was made.
            std::unique_ptr<surf_surf_int> held(rec);
            surf_surf_int *made = extend_record(rec, F, T, U, i);
            if (made) {
                held.reset();  // the old record goes
                rec = made;
            } else {
                held.release();
            }
        }
        *tail = rec;
        tail = &rec->next;
    }
    owner.keep = true;
    return out;
}

}  // namespace

// Bounds the surface, trims its collapsed sides if it is a vertex blend, marches the function that
// suits the view, and extends the curves if anything was trimmed. A null region means unbounded,
// and a fit tolerance below resabs is raised to it.
surf_surf_int *d3_sf_silh(surface const &sf, view_spec const &view, box const &region, double fitol,
                          help_point const *hints, int completeness, int safe_area, int &aborted) {
    box const bx = is_null_ref(region) ? box(unbounded_interval(), unbounded_interval(), unbounded_interval()) : region;
    if (fitol < resabs)
        fitol = resabs;
    // Assigned in the try part and read in the catch part, hence volatile.
    surf_surf_int *volatile result = nullptr;
    EXCEPTION_BEGIN
        std::vector<std::unique_ptr<BOUNDED_SURFACE>> bsfs;
        std::unique_ptr<SURF_FUNC> fn;
    EXCEPTION_TRY
        bsfs.emplace_back(BSF_make_bounded_surface(&sf, sf.param_range(bx)));
        // The untrimmed surface stays first in the list to the end, since the extension step reads
        // the singular points from it.
        BOUNDED_SURFACE *first = bsfs.back().get();
        int n = 0;
        if (first && SUR_is_vertex_blend(*first->sf()))
            n = first->number_of_degenerate_boundaries();
        // Each pass trims one side of the surface left by the pass before. Two degenerate sides
        // give three surfaces, the last with both cut back. If a trim fails, the last surface made
        // is marched.
        for (int k = 1; k <= n; ++k) {
            BOUNDED_SURFACE *next = trim_one_side(bsfs.back().get());
            if (!next)
                break;
            bsfs.emplace_back(next);
        }
        BOUNDED_SURFACE *marched = bsfs.back().get();
        // A view weight under resnor puts the eye too far off for a usable point, so the direction
        // is used instead, with no taper.
        if (view.weight >= resnor)
            fn.reset(new PERSPECTIVE_SILH(marched, view.eye(), bx, fitol, completeness, safe_area));
        else
            fn.reset(new PARALLEL_SILH(marched, view.direction, 0.0, bx, fitol, completeness, safe_area));
        // Hints go in before solve(), which starts from the points recorded on the function.
        for (help_point const *hp = hints; hp; hp = hp->next)
            place_hint(*fn, *hp);
        fn->solve();
        if (!is_null_ref(aborted))
            aborted = fn->aborted();
        // More than one surface in the list means that at least one side was trimmed.
        if (bsfs.size() > 1)
            result = extend_to_singularities(*fn, first);
        else
            result = fn->results();
        // The records now belong to result, so the function must let go of them before it is
        // destroyed.
        fn->remove_results();
    EXCEPTION_CATCH(true)
        // The function first: it refers to the bounded surfaces.
        fn.reset();
        bsfs.clear();
        // This part is reached without an error too, so the records are freed only after an error
        // or an interrupt has been confirmed.
        if (error_no != 0 || obri_interrupted()) {
            free_records(result);
            result = nullptr;
        }
    EXCEPTION_END
    return result;
}
