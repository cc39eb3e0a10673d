/*
 * Supplies the vertex-blend kind of bounded surface, whose domain is a convex polygon of corners
 * instead of a rectangle. The corner polygon and the chain of singular sides are built from the
 * blend definition on first use; boundaries, span tree and distance queries all read them.
 * Trimming works on copies: a new surface receives a copied chain and polygon, a line cuts off the
 * singular side, and the cut is written into the chain. Boundaries of the new surface are then
 * derived from that record, so the chain has to be in place before its first boundary is built.
 */
#include "kernel/bounded/bounded_vbl_surface.h"

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/polygon.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Cyclic index that stays in 0 to n - 1 for negative i too: mod(-1, 4) is (-1 + 4) % 4 = 3. Gives
// 0 when n is not positive.
int mod(int i, int n) { return n <= 0 ? 0 : ((i % n) + n) % n; }

}  // namespace

// The k samples are evenly spaced in parameter, not in space: k = 5 takes fractions 0, 0.25, 0.5,
// 0.75 and 1. Fewer than two points give null. The caller owns the curve returned.
bs3_curve line_approximation(surface const &s, par_pos const &start, par_pos const &end, int k) {
    if (k < 2)
        return nullptr;
    bs3_curve volatile out = nullptr;
    EXCEPTION_BEGIN
        position *volatile pts = nullptr;
    EXCEPTION_TRY
        pts = new position[k];
        par_vec const d = end - start;
        for (int i = 0; i < k; ++i)
            pts[i] = s.eval_position(start + (double(i) / (k - 1)) * d);
        // Consecutive samples closer than resabs leave the interpolation no usable spacing, so the
        // result stays null and callers can try again with fewer points.
        bool coincide = false;
        for (int i = 0; i + 1 < k && !coincide; ++i)
            coincide = (pts[i + 1] - pts[i]).len() < resabs;
        if (!coincide) {
            vector D0[2], D1[2];
            position P;
            s.eval(start, P, D0);
            s.eval(end, P, D1);
            // By the chain rule the line's tangent in space is d.u Pu + d.v Pv. Only its direction
            // is passed to the fit at each end.
            unit_vector const t0 = normalise(d.u * D0[0] + d.v * D0[1]);
            unit_vector const t1 = normalise(d.u * D1[0] + d.v * D1[1]);
            out = bs3_curve_interp(k, pts, t0, t1, 0.0, NULL_REF);
        }
    EXCEPTION_CATCH(true)
        delete[] pts;
        // This block runs on success as well, to free the samples, so the curve is discarded only
        // when an error number is set.
        if (error_no != 0) {
            bs3_curve c = out;
            bs3_curve_delete(c);
            out = nullptr;
        }
    EXCEPTION_END
    return out;
}

namespace {

}  // namespace

// Each step guards the next: the spline test, the dynamic cast, a definition being present, then
// its type. The static cast at the end relies on the type being one of the two accepted ids.
VBL_SURF const *SUR_vertex_blend(surface const &s) {
    if (!SUR_is_spline(s))
        return nullptr;
    spline const *sp = dynamic_cast<spline const *>(&s);
    if (sp == nullptr || sp->get_spl_sur() == nullptr)
        return nullptr;
    int const t = sp->get_spl_sur()->type();
    if (t != VBL_SURF::id() && t != VBL_OFFSURF::id())
        return nullptr;
    return static_cast<VBL_SURF const *>(sp->get_spl_sur());
}

int SUR_is_vertex_blend(surface const &s) { return SUR_vertex_blend(s) != nullptr; }

// The base class first gets the surface's own parameter range; the blend's range then replaces it.
// vbl() can be called here because the base constructor has already set sf_.
BOUNDED_VBL_SURFACE::BOUNDED_VBL_SURFACE(surface const *s, int n)
    : BOUNDED_PARA_SURFACE(s, s->param_range(), n), sing_computed_(0), sing_(nullptr), cut_away_(nullptr),
      polygon_(nullptr) {
    if (VBL_SURF const *v = vbl())
        box_ = v->vbl_param_range();
}

BOUNDED_VBL_SURFACE::~BOUNDED_VBL_SURFACE() {
    // The span tree holds copies of the polygon's points on this surface: free it first.
    strip();
    if (sing_computed_ && sing_ != nullptr)
        sing_->kill();
    sing_ = nullptr;
    delete polygon_;
    delete cut_away_;
}

VBL_SURF const *BOUNDED_VBL_SURFACE::vbl() const { return sf_ == nullptr ? nullptr : SUR_vertex_blend(*sf_); }

// The surface must be a vertex blend, since v is used without a test. Corners are put at the head
// of the list from the last to the first, so the finished list runs 0 to n - 1. The polygon stays
// owned by this object.
CONVEX_POLYGON *BOUNDED_VBL_SURFACE::polygon() {
    if (polygon_ == nullptr) {
        VBL_SURF const *v = vbl();
        svec_list *head = nullptr;
        for (int i = n_bdry_ - 1; i >= 0; --i)
            head = new svec_list(v->vertex(i), this, head);
        polygon_ = new CONVEX_POLYGON(head);
    }
    return polygon_;
}

// A separate flag records that the work was done, because a blend without singular sides has a
// null chain and would otherwise be searched again at each call. Counting down while adding at the
// head leaves the sides in increasing order.
VBL_SING_LIST *BOUNDED_VBL_SURFACE::sing_list() {
    if (!sing_computed_) {
        sing_computed_ = 1;
        VBL_SURF const *v = vbl();
        for (int i = n_bdry_ - 1; i >= 0; --i)
            if (v->boundary_degenerate(i))
                sing_ = new VBL_SING_LIST(i, sing_);
    }
    return sing_;
}

// Releases the chain held before and owns the new one; null is accepted and means no singular
// sides. Call it before any boundary is built, since make_boundary reads the chain and built
// boundaries are kept.
void BOUNDED_VBL_SURFACE::set_sing_list(VBL_SING_LIST *chain) {
    if (sing_computed_ && sing_ != nullptr)
        sing_->kill();
    sing_ = chain;
    sing_computed_ = 1;
}

// A singular side gives a degenerate boundary until it is trimmed, and then a geometric one along
// the cut. A side with no curve is degenerate too. Any other side uses the blend's curve,
// shortened where a neighbouring side was trimmed.
BOUNDARY *BOUNDED_VBL_SURFACE::make_boundary(int a) {
    VBL_SURF const *v = vbl();
    int const n = n_bdry_;
    for (VBL_SING_LIST *r = sing_list(); r != nullptr; r = r->next())
        if (r->boundary() == a) {
            // The boundary gets its own copy of the cut curve, as the record keeps its own. The
            // range is 0 to 1 because trim_with reparametrises the cut to it.
            if (r->trimmed() && r->cur() != nullptr)
                return new GEOMETRIC_BOUNDARY(a, this, r->uv0(), r->uv1(), 1, r->cur()->make_copy(), interval(0.0, 1.0));
            return new DEGENERATE_BOUNDARY(a, this, v->vertex(a - 1), v->vertex(a), 1);
        }
    double t0 = 0.0, t1 = 0.0;
    par_pos start, end;
    curve *c = v->boundary_curve(a, t0, t1, start, end);
    if (c == nullptr)
        return new DEGENERATE_BOUNDARY(a, this, v->vertex(a - 1), v->vertex(a), 1);
    // A trimmed neighbour has cut a piece off this side's end.
    for (VBL_SING_LIST *r = sing_list(); r != nullptr; r = r->next()) {
        if (!r->trimmed())
            continue;
        // The next side's cut removes the fraction second() from this side's end, and the previous
        // side's cut removes first() from its start. With t0 = 0, t1 = 2 and a fraction of 0.25 at
        // the end, t1 becomes 2 + 0.25 * (0 - 2) = 1.5, and the (u, v) end moves by the same
        // fraction.
        if (r->boundary() == mod(a + 1, n)) {
            double const w2 = r->second();
            t1 = t1 + w2 * (t0 - t1);
            end = end + w2 * (start - end);
        } else if (r->boundary() == mod(a + n - 1, n)) {
            double const w1 = r->first();
            t0 = t0 + w1 * (t1 - t0);
            start = start + w1 * (end - start);
        }
    }
    return new GEOMETRIC_BOUNDARY(a, this, start, end, 1, c, interval(t0, t1));
}

BISPAN *BOUNDED_VBL_SURFACE::make_root() {
    svec_list *verts = polygon()->vertex_list();
    return new VBL_BISPAN(this, new CONVEX_POLYGON(verts != nullptr ? verts->copy(this) : nullptr), sing_list());
}

// The null fractions say that there was no earlier try, so the first pass cannot be stopped as a
// repeat.
BOUNDED_SURFACE *BOUNDED_VBL_SURFACE::trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) {
    return trim_with(d, bdry, null, null);
}

// Finds the untrimmed singular side at the boundary's point, then slides the two ends of a cut
// along the neighbouring sides until the cut's distance bound from that point is within |d|. The
// cut goes into a new surface, which is returned only if carry_trims finds it regular; otherwise
// the distance is doubled and the work repeated. Null when no side matches or no new cut can be
// made.
BOUNDED_SURFACE *BOUNDED_VBL_SURFACE::trim_with(double d, DEGENERATE_BOUNDARY &bdry, double last_f1, double last_f2) {
    VBL_SURF const *v = vbl();
    if (v == nullptr)
        return nullptr;
    double const t = fabs(d);
    int const n = n_bdry_;
    int const index = bdry.index();
    VBL_SING_LIST *volatile chain = nullptr;
    BOUNDED_VBL_SURFACE *volatile out = nullptr;
    bool volatile good = false, made = false;
    double volatile used_f1 = 0.0, used_f2 = 0.0;
    EXCEPTION_BEGIN
        bs3_curve volatile approx = nullptr;
    EXCEPTION_TRY
        VBL_SING_LIST *rec = nullptr;
        if (sing_list() != nullptr) {
            // The chain is copied because trimming changes a record, and this surface's own chain
            // must stay as it is.
            chain = sing_list()->copy();
            for (VBL_SING_LIST *r = chain; r != nullptr && rec == nullptr; r = r->next()) {
                BDY_GEOM const *g = v->boundary(r->boundary());
                // The side is recognised by position, its C0 point lying within resabs of the
                // boundary's singular point, not by index.
                if (g != nullptr && (g->C0() - bdry.P()).len() < resabs)
                    rec = r;
            }
        }
        if (rec != nullptr && !rec->trimmed()) {
            out = dynamic_cast<BOUNDED_VBL_SURFACE *>(BSF_make_bounded_surface(sf_, box_));
            if (out != nullptr) {
                out->set_sing_list(chain);
                // The new surface owns the chain from here, so the pointer is cleared to keep the
                // cleanup block from killing it a second time.
                chain = nullptr;
                int const side = rec->boundary();
                // The singular side runs from corner l to corner side. e1 goes back from its start
                // along the previous side, e2 forward from its end along the next one. For side 0
                // of 4, l = 3, m = 2 and r = 1.
                int const l = mod(side - 1, n), m = mod(l - 1, n), r = mod(side + 1, n);
                par_vec const e1 = v->vertex(m) - v->vertex(l), e2 = v->vertex(r) - v->vertex(side);
                auto image_length = [&](par_pos const &uv, par_vec const &e) {
                    position P;
                    vector D[2];
                    sf_->eval(uv, P, D);
                    return (e.u * D[0] + e.v * D[1]).len();
                };
                // First-order lengths in space of the two neighbouring sides, measured at the
                // singular corners; they turn a distance into a fraction of a side.
                double const L1 = image_length(v->vertex(l), e1), L2 = image_length(v->vertex(side), e2);
                double const A = 0.95 * t;
                // Aims slightly inside the distance and takes at most 0.33 of a side. With t = 1,
                // a length of 10 gives 0.95 / 10 = 0.095, while a length of 2 would give 0.475 and
                // is held at 0.33. A zero length also gives 0.33.
                double f1 = L1 > 0.0 && A / L1 < 0.33 ? A / L1 : 0.33;
                double f2 = L2 > 0.0 && A / L2 < 0.33 ? A / L2 : 0.33;
                double dist = d3_large_value;
                par_pos start, end;
                // The large starting distance makes the first pass run. Each pass that is still
                // too far shrinks both fractions in proportion: a bound of twice t multiplies them
                // by 0.475.
                for (int loop = 0; loop < 11 && t < dist; ++loop) {
                    if (approx != nullptr) {
                        bs3_curve a = approx;
                        bs3_curve_delete(a);
                        approx = nullptr;
                    }
                    start = v->vertex(l) + f1 * e1;
                    end = v->vertex(side) + f2 * e2;
                    bs3_curve a = line_approximation(*sf_, start, end, 5);
                    if (a == nullptr)
                        a = line_approximation(*sf_, start, end, 2);
                    approx = a;
                    if (a == nullptr)
                        break;
                    dist = bs3_curve_max_dist_to_point_bound(bdry.P(), a);
                    if (t < dist) {
                        f1 *= 0.95 * t / dist;
                        f2 *= 0.95 * t / dist;
                    }
                }
                used_f1 = f1;
                used_f2 = f2;
                // A retry that would make the same cut as the last cannot do better.
                bool const same = last_f1 != null && fabs(f1 - last_f1) <= 1e-12 && fabs(f2 - last_f2) <= 1e-12;
                if (!same && approx != nullptr) {
                    made = true;
                    VBL_SING_LIST *nrec = out->sing_;
                    while (nrec != nullptr && nrec->boundary() != side)
                        nrec = nrec->next();
                    // The fraction for the following side goes first and that for the preceding
                    // side second, the order in which make_boundary reads them back.
                    nrec->trim(start, end, f2, f1);
                    bs3_curve a = approx;
                    // Cleared before the curve is handed on, so that the cleanup block does not
                    // delete it as well.
                    approx = nullptr;
                    // The space curve and the (u, v) line are both brought to 0 to 1, so one
                    // parameter value refers to both.
                    bs3_curve_reparam(0.0, 1.0, a);
                    bs2_curve line = bs2_curve_make_line(start, end, 0.0, NULL_REF);
                    if (line != nullptr)
                        bs2_curve_reparam(0.0, 1.0, line);
                    nrec->set_cur(new intcurve(new par_int_cur(a, 0.01, *sf_, line, 1)));
                    // The domain of the new surface, and the piece cut off (which shares points).
                    svec_list *verts = polygon()->vertex_list();
                    CONVEX_POLYGON *poly = new CONVEX_POLYGON(verts != nullptr ? verts->copy(out) : nullptr);
                    out->polygon_ = poly;
                    // Splits the copied polygon along the line of the cut: poly keeps the
                    // remaining domain and the returned piece is held by the new surface.
                    out->cut_away_ = poly->split(start, end - start);
                    for (svec_list *x = poly->vertex_list(); x != nullptr; x = x->next()) {
                        par_vec const e = poly->next_vertex(x)->uv() - x->uv();
                        // Picks the first edge running up v at constant u and aligns the polygon
                        // on that edge's end vertex. Without such an edge nothing is aligned.
                        if (fabs(e.u) < resnor && e.v > 0.0) {
                            poly->align(poly->next_vertex(x));
                            break;
                        }
                    }
                    good = carry_trims(out, n, index);
                }
            }
        }
    EXCEPTION_CATCH(true)
        if (approx != nullptr) {
            bs3_curve a = approx;
            bs3_curve_delete(a);
        }
        if (chain != nullptr)
            chain->kill();
        chain = nullptr;
        if (error_no != 0) {
            delete out;
            out = nullptr;
        }
    EXCEPTION_END
    BOUNDED_VBL_SURFACE *result = out;
    if (result == nullptr)
        return nullptr;
    // No cut could be made (no approximation of the cut, or the same cut as the last try).
    if (!made) {
        delete result;
        return nullptr;
    }
    if (good)
        return result;
    delete result;
    // The fractions just used go along so that the next try can see whether doubling changed
    // anything. Once both stay at the 0.33 limit, for instance, the cut repeats and the retries
    // end with null.
    return trim_with(2.0 * d, bdry, used_f1, used_f2);
}

// Moves the side's chord inwards by x and joins the points where it meets the two neighbouring
// sides. Only cu tells success, because the other results may be untouched or already set when it
// is null.
void BOUNDED_VBL_SURFACE::offset_boundary_curve(int a, double x, curve *&cu, interval &range, par_pos &start,
                                                par_pos &end) {
    cu = nullptr;
    VBL_SURF const *v = vbl();
    int const n = n_bdry_;
    int const c = mod(a - 1, n), p = mod(c - 1, n), q = mod(a + 1, n);
    par_vec const e1 = v->vertex(p) - v->vertex(c), e2 = v->vertex(q) - v->vertex(a);
    par_vec const chord = v->vertex(a) - v->vertex(c);
    double const L = sqrt(chord.u * chord.u + chord.v * chord.v);
    if (L < resnor)
        return;
    // Unit normal to the left of the chord, which is the surface's side. For a chord from (0, 0)
    // to (1, 0) it is (0, 1); with e1 = (0, 1) and x = 0.25, f1 is 0.25 and the offset starts at
    // (0, 0.25).
    par_vec const w(-chord.v / L, chord.u / L);
    double const we1 = w.u * e1.u + w.v * e1.v, we2 = w.u * e2.u + w.v * e2.v;
    // The offset line would not meet a neighbouring side inside it.
    if (fabs(we1) <= fabs(x) || fabs(we2) <= fabs(x))
        return;
    double const f1 = x / we1, f2 = x / we2;
    if (fabs(f1) >= 1.0 || fabs(f2) >= 1.0)
        return;
    start = v->vertex(c) + f1 * e1;
    end = v->vertex(a) + f2 * e2;
    range = interval(0.0, 1.0);
    bs3_curve bs = line_approximation(*sf_, start, end, 8);
    if (bs == nullptr)
        bs = line_approximation(*sf_, start, end, 2);
    if (bs == nullptr)
        return;
    bs3_curve_reparam(0.0, 1.0, bs);
    bs2_curve line = bs2_curve_make_line(start, end, 0.0, NULL_REF);
    if (line != nullptr)
        bs2_curve_reparam(0.0, 1.0, line);
    cu = new intcurve(new par_int_cur(bs, 0.01, *sf_, line, 1));
}

// Compares both ends of the edge with the infinite line through each side's chord, to within
// resnor, and returns the first match. Sides of no length are passed over. An edge left by a cut
// can lie on no chord and so give -1.
int BOUNDED_VBL_SURFACE::side_of_edge(svec_list *vx) {
    VBL_SURF const *v = vbl();
    par_pos const a = vx->uv(), b = polygon()->next_vertex(vx)->uv();
    for (int s = 0; s < n_bdry_; ++s) {
        par_pos const c0 = v->vertex(s - 1), c1 = v->vertex(s);
        par_vec const d = c1 - c0;
        double const L = sqrt(d.u * d.u + d.v * d.v);
        if (L < resnor)
            continue;
        if (fabs((a - c0) * d) / L < resnor && fabs((b - c0) * d) / L < resnor)
            return s;
    }
    return -1;
}

// Starts from the polygon vertex nearest in parameter space and takes the edges on either side of
// it, moving past untrimmed singular ones. The two results are parameter vectors, ordered by their
// length in space.
void BOUNDED_VBL_SURFACE::distance_from_boundary(par_vec &d1, par_vec &d2, SVEC &sv) {
    CONVEX_POLYGON *poly = polygon();
    par_pos const uv = sv.uv();
    svec_list *near = nullptr;
    double best = 0.0;
    for (svec_list *x = poly->vertex_list(); x != nullptr; x = x->next()) {
        par_vec const d = x->uv() - uv;
        double const l = d.u * d.u + d.v * d.v;
        if (near == nullptr || l < best) {
            near = x;
            best = l;
        }
    }
    d1 = d2 = par_vec(null, null);
    if (near == nullptr)
        return;
    auto singular = [&](svec_list *e) {
        int const s = side_of_edge(e);
        for (VBL_SING_LIST *r = sing_list(); r != nullptr; r = r->next())
            if (r->boundary() == s && !r->trimmed())
                return true;
        return false;
    };
    int const nv = poly->n();
    // An edge is named by its starting vertex, so the two edges meeting at near are near itself
    // and its predecessor. The count limit ends the walk even if every edge is singular.
    svec_list *fwd = near, *bwd = poly->prev_vertex(near);
    for (int k = 0; k < nv && singular(fwd); ++k)
        fwd = poly->next_vertex(fwd);
    for (int k = 0; k < nv && singular(bwd); ++k)
        bwd = poly->prev_vertex(bwd);
    auto to_edge = [&](svec_list *e) {
        par_pos a, b;
        poly->edge(e, a, b);
        par_vec const ab = b - a;
        double const l2 = ab.u * ab.u + ab.v * ab.v;
        double t = l2 > 0.0 ? ((uv - a).u * ab.u + (uv - a).v * ab.v) / l2 : 0.0;
        // Holds the foot of the perpendicular on the edge. For the edge (0, 0) to (2, 0) and the
        // point (3, 1), t = 1.5 becomes 1 and the vector is (-1, -1).
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        return (a + t * ab) - uv;
    };
    par_vec const va = to_edge(fwd), vb = to_edge(bwd);
    vector const Pu = sv.Pu(), Pv = sv.Pv();
    // Equal parameter lengths can differ in space, so the comparison uses the image of each vector
    // under the point's first derivatives.
    double const la = (va.u * Pu + va.v * Pv).len(), lb = (vb.u * Pu + vb.v * Pv).len();
    if (la < lb) {
        d1 = va;
        d2 = vb;
    } else {
        d1 = vb;
        d2 = va;
    }
}

bool BOUNDED_VBL_SURFACE::exterior(SVEC &sv) { return polygon()->exterior(sv.uv()); }

// Builds every boundary not yet built, as each is asked for its distance. The first side wins a
// tie. The second answer is chosen only from the two sides next to i1: for i1 = 0 of 4, side 1 or
// side 3, with 3 on a tie.
void BOUNDED_VBL_SURFACE::closest_parametric_boundaries(par_pos const &uv, int &i1, int &i2) {
    int const n = n_bdry_;
    i1 = 0;
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        double const d = fabs(boundary(i)->distance(uv));
        if (i == 0 || d < best) {
            best = d;
            i1 = i;
        }
    }
    int const up = mod(i1 + 1, n), down = mod(i1 - 1, n);
    i2 = fabs(boundary(up)->distance(uv)) < fabs(boundary(down)->distance(uv)) ? up : down;
}

int BOUNDED_VBL_SURFACE::non_C2_point(par_pos const &uv) const {
    VBL_SURF const *v = vbl();
    int const n = n_bdry_;
    for (int i = 0; i < n; ++i) {
        // Corner i is where side i + 1 starts, so that side's continuity decides whether the
        // corner counts.
        BDY_GEOM const *g = v->boundary(mod(i + 1, n));
        if (g == nullptr || g->continuity() != 1)
            continue;
        par_vec const d = uv - v->vertex(i);
        // Squared lengths are compared, so the point counts as at the corner within 10 resnor.
        if (d.u * d.u + d.v * d.v < 100.0 * resnor * resnor)
            return 1;
    }
    return 0;
}
