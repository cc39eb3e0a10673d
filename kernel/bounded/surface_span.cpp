/*
 * Builds a binary tree of spans over a bounded surface's parameter domain and answers box, normal
 * cone, hull and clash questions for the piece under each span. The base class runs the lazy part:
 * a query tests a "not yet computed" mark, calls the virtual make_ method when needed and returns
 * the stored value. The derived kinds fill those stores from the analytic surface, from an owned
 * B-spline piece, or from a Hermite patch over a polygon. Asking for a child calls subdivide,
 * which creates both children in one go. In the B-spline kind, cone and boundary angle results
 * also steer the direction of the next split, so the order of queries can change the tree.
 */
#include "kernel/bounded/surface_span.h"

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/chord.h"
#include "kernel/bounded/hull.h"
#include "kernel/bounded/polygon.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Caps the half angle of the analytic normal cones, and stands for the cone of a span with no
// spline piece.
double const span_half_pi = 1.5707963267948966;
double const span_two_pi = 6.2831853071796;

// The spline behind a bounded surface, when its surface is one (a surface may say it is of the
// spline type without being this class).
spline const *spline_of(surface const *s) {
    if (s == nullptr || !SUR_is_spline(*s))
        return nullptr;
    return dynamic_cast<spline const *>(s);
}

// Tells make_box whether the B-spline is the surface itself. A missing spline or missing spline
// data answers false, so the caller must still test for null before it reads the fit tolerance.
bool exact_spline(spline const *sp) {
    return sp != nullptr && sp->get_spl_sur() != nullptr && sp->get_spl_sur()->type() == exact_spl_sur::id();
}

// Brings x towards the range by whole periods: up while below start - period/2, then down
// while above end + period/2.
double period_shift(double x, interval const &r, double period) {
    // A value already in the range is kept, and a period of zero or less would make the loops
    // below run forever. The result may still lie up to half a period outside: with range [0, 10]
    // and period 10, -7 becomes 3 but -4 stays -4.
    if (period <= 0.0 || (x << r))
        return x;
    double const half = 0.5 * period;
    while (x < r.start_pt() - half)
        x += period;
    while (x > r.end_pt() + half)
        x -= period;
    return x;
}

}  // namespace

// ---------------------------------------------------------------- BISPAN

BISPAN::BISPAN(BOUNDED_SURFACE *bs, par_box const &range)
    : range_(range), box_(), bsf_(bs), child_{nullptr, nullptr}, cone_(), boundary_angle_(null), hull_(nullptr),
      split_record_(0), hull_tried_(0) {}

BISPAN::~BISPAN() {
    delete child_[0];
    delete child_[1];
    delete hull_;
}

surface const *BISPAN::sf() const { return bsf_ == nullptr ? nullptr : bsf_->sf(); }

// Must run after both children exist, since it writes into them. A run in the same direction grows
// and a change of direction restarts it: a parent at 2 gives 3, a parent at -3 gives 1.
void BISPAN::record_u_split() {
    int const r = split_record_ > 0 ? split_record_ + 1 : 1;
    for (BISPAN *c : child_)
        if (c != nullptr)
            c->split_record_ = r;
}

void BISPAN::record_v_split() {
    int const r = split_record_ < 0 ? split_record_ - 1 : -1;
    for (BISPAN *c : child_)
        if (c != nullptr)
            c->split_record_ = r;
}

// Takes the boundary as a line of constant u or constant v. If v changes along it, its fixed u is
// compared with both ends of the span's u range, otherwise its fixed v with the ends of the v
// range, each within resnor.
bool BISPAN::on_boundary(BOUNDARY &b) {
    par_vec const d = b.uv1() - b.uv0();
    if (fabs(d.v) > resnor) {
        double const u = b.uv0().u;
        return fabs(range_u().start_pt() - u) < resnor || fabs(range_u().end_pt() - u) < resnor;
    }
    double const v = b.uv0().v;
    return fabs(range_v().start_pt() - v) < resnor || fabs(range_v().end_pt() - v) < resnor;
}

box const &BISPAN::bx() {
    // An empty box is the mark for "not computed", so a derived make_box has to leave a non-empty
    // one or it is called again on each request.
    if (box_.empty())
        make_box();
    return box_;
}

HULL *BISPAN::hull() {
    if (hull_ == nullptr && !hull_tried_) {
        // Set before the attempt, so that a span whose kind yields no hull is not asked to build
        // one again at every clash test.
        hull_tried_ = 1;
        make_hull();
    }
    return hull_;
}

double BISPAN::max_boundary_angle() {
    // If make_boundary_angle leaves null, as the analytic kind does without an upper cone angle,
    // the caller receives null and the next call tries again.
    if (boundary_angle_ == null)
        make_boundary_angle();
    return boundary_angle_;
}

// Asks for the approximate cone, which fills the lower angle and the axis together.
double BISPAN::cone_angle_lower() {
    if (cone_.lower_angle == null)
        make_cone(1);
    return cone_.lower_angle;
}

double BISPAN::cone_angle_upper() {
    // Passing 0 asks for the full computation. The answer can remain null when the cone obtained
    // does not enclose all normals, so callers need to allow for that.
    if (cone_.upper_angle == null)
        make_cone(0);
    return cone_.upper_angle;
}

unit_vector const &BISPAN::cone_axis() {
    // The axis has no mark of its own. The lower angle stands in for it because the approximate
    // call sets both.
    if (cone_.lower_angle == null)
        make_cone(1);
    return cone_.axis;
}

// Never starts the full cone computation: it uses the upper angle if some earlier call left one,
// and otherwise settles for the approximate one.
double BISPAN::cone_rough_angle() {
    if (cone_.upper_angle != null)
        return cone_.upper_angle;
    return cone_angle_lower();
}

// One subdivide call makes both children, so whichever accessor runs first pays for the pair.
BISPAN *BISPAN::sub_bispan0() {
    if (child_[0] == nullptr)
        subdivide();
    return child_[0];
}

BISPAN *BISPAN::sub_bispan1() {
    if (child_[1] == nullptr)
        subdivide();
    return child_[1];
}

bool BISPAN::clash(position const &P, double tol) {
    // The box test comes first because it is cheap. The hull is only built for points that get
    // past it.
    if (!BOX_clash(bx(), P, tol))
        return false;
    HULL *h = hull();
    return h == nullptr || h->clash(P, tol);
}

// No box test here. The chord is passed by reference and may come back shortened, so a caller that
// needs the full chord has to keep a copy.
bool BISPAN::clash(CHORD &c, double tol) {
    HULL *h = hull();
    if (h == nullptr)
        return true;
    return h->clash(c, tol);
}

// ---------------------------------------------------------------- IMPL_BISPAN

IMPL_BISPAN::~IMPL_BISPAN() {}

void IMPL_BISPAN::make_box() { box_ = sf()->bound(range_); }

void IMPL_BISPAN::make_cone(int approximate) {
    surf_normcone const nc = sf()->normal_cone(range_, approximate);
    cone_.axis = nc.axis;
    double angle = nc.angle;
    // Half angles are capped at a quarter turn. make_boundary_angle doubles this value, so its
    // result never exceeds half a turn.
    if (angle > span_half_pi)
        angle = span_half_pi;
    if (approximate)
        cone_.lower_angle = angle;
    // The upper angle is a bound on all normals, so it is stored unless the cone is both
    // approximate and not enclosing. An approximate request can thereby fill both angles and spare
    // a later full computation.
    if (!(nc.approximate && !nc.enclosing))
        cone_.upper_angle = angle;
}

void IMPL_BISPAN::make_hull() { hull_ = make_analytic_hull(*sf(), range_); }

void IMPL_BISPAN::make_boundary_angle() {
    double const a = cone_angle_upper();
    // Two normals inside a cone of half angle a differ by at most 2a. A null angle is passed on as
    // null rather than doubled.
    boundary_angle_ = a == null ? null : 2.0 * a;
}

int IMPL_BISPAN::split_u() {
    // Cones are split in v whatever their ranges. Other surfaces split the longer range, and equal
    // lengths go to v.
    if (SUR_is_cone(*sf()))
        return 0;
    return range_u().length() > range_v().length() ? 1 : 0;
}

int IMPL_BISPAN::subdivide() {
    if (subdivided())
        return 1;
    interval const u = range_u(), v = range_v();
    if (split_u()) {
        // Both children use the same midpoint value, so their ranges meet with no gap: u in [0, 4]
        // gives [0, 2] and [2, 4] while v is passed on whole. The split is not recorded, as
        // split_u of this kind does not read the record.
        double const m = u.mid_pt();
        child_[0] = new IMPL_BISPAN(bsf_, par_box(interval(u.start_pt(), m), v));
        child_[1] = new IMPL_BISPAN(bsf_, par_box(interval(m, u.end_pt()), v));
    } else {
        double const m = v.mid_pt();
        child_[0] = new IMPL_BISPAN(bsf_, par_box(u, interval(v.start_pt(), m)));
        child_[1] = new IMPL_BISPAN(bsf_, par_box(u, interval(m, v.end_pt())));
    }
    return 1;
}

par_pos IMPL_BISPAN::estimate_parms(position const &P) {
    surface const *s = sf();
    // The surface may answer in another period than this span's, so each periodic parameter is
    // moved by whole periods towards the span's range.
    par_pos uv = s->param(P);
    if (s->periodic_u())
        uv.u = period_shift(uv.u, range_u(), s->param_period_u());
    if (s->periodic_v())
        uv.v = period_shift(uv.v, range_v(), s->param_period_v());
    return uv;
}

// ---------------------------------------------------------------- PARA_BISPAN

PARA_BISPAN::PARA_BISPAN(BOUNDED_SURFACE *bs, bs3_surface piece)
    : BISPAN(bs, piece != nullptr ? bs3_surface_range(piece) : (bs != nullptr ? bs->range() : par_box())),
      prefer_u_(1), bs3_(piece) {}

PARA_BISPAN::~PARA_BISPAN() { bs3_surface_delete(bs3_); }

void PARA_BISPAN::make_box() {
    if (bs3_ == nullptr) {
        // With no piece there is no range to restrict to; the null reference passes "no range" and
        // the box covers the surface as a whole.
        box_ = sf()->bound(static_cast<par_box const &>(NULL_REF));
        return;
    }
    box_ = bs3_surface_box(bs3_);
    spline const *sp = spline_of(sf());
    if (sp != nullptr && !exact_spline(sp)) {
        // The piece only approximates the surface, so its box is widened by the fit tolerance. An
        // exact spline needs neither this nor the corner points.
        box_ = enlarge_box(box_, sp->fitol());
        // The corners of the true surface, which the approximation only nears.
        interval const u = range_u(), v = range_v();
        double const us[2] = {u.start_pt(), u.end_pt()}, vs[2] = {v.start_pt(), v.end_pt()};
        for (double uu : us)
            for (double vv : vs) {
                position P;
                sp->evaluate(par_pos(uu, vv), P);
                box_ |= box(P);
            }
    }
}

void PARA_BISPAN::set_preference(int hint) {
    int pref = hint;
    if (pref != 1 && pref != 2) {
        // Without a hint the direction alternates: after v splits (a negative record) u is
        // preferred, after u splits v. A root goes by the longer range, with ties to v.
        if (split_record_ < 0)
            pref = 1;
        else if (split_record_ > 0)
            pref = 2;
        else
            pref = range_v().length() >= range_u().length() ? 2 : 1;
    }
    prefer_u_ = pref == 1 ? 1 : 0;
}

void PARA_BISPAN::make_cone(int approximate) {
    // With no piece, the widest half angle and an arbitrary axis are stored. The upper angle is
    // left as it was, and the lower one is set so that cone_angle_lower does not compute again.
    if (bs3_ == nullptr) {
        cone_.axis = x_axis;
        cone_.lower_angle = span_half_pi;
        set_preference(0);
        return;
    }
    bs3_surface_normcone const nc = bs3_surface_normal_cone(bs3_, approximate);
    spline const *sp = spline_of(sf());
    // The library sees only the B-spline, whose normals point the other way when the spline is
    // reversed.
    cone_.axis = (sp != nullptr && sp->reversed()) ? -nc.axis : nc.axis;
    if (approximate)
        cone_.lower_angle = nc.angle;
    else
        cone_.upper_angle = nc.angle;
    // A side effect that matters: the library's hint fixes the direction of the next split. A span
    // asked for neither its cone nor its boundary angle keeps the starting preference for u.
    set_preference(nc.split);
}

void PARA_BISPAN::make_hull() {
    if (bs3_ == nullptr)
        return;
    HULL *h = new HULL;
    // On failure the planes are discarded and hull_ stays null, which the clash tests read as
    // "cannot exclude".
    if (!bs3_surface_hull_planes(bs3_, h->points(), h->normals())) {
        delete h;
        return;
    }
    hull_ = h;
}

void PARA_BISPAN::make_boundary_angle() {
    if (bs3_ == nullptr) {
        boundary_angle_ = span_two_pi;
        return;
    }
    double au = 0.0, av = 0.0;
    bs3_surface_boundary_angle(bs3_, au, av);
    // Keeps the larger of the two turnings and prefers to split in that direction, replacing any
    // preference left by make_cone. Equal angles prefer v.
    boundary_angle_ = au > av ? au : av;
    prefer_u_ = au > av ? 1 : 0;
}

int PARA_BISPAN::split_u() {
    // After four splits in a row in one direction the other is forced, so pieces cannot grow ever
    // thinner. The forced split restarts the record at -1 or 1, which is why testing for exactly 4
    // is enough.
    if (split_record_ == 4)
        return 0;
    if (split_record_ == -4)
        return 1;
    return prefer_u_;
}

int PARA_BISPAN::subdivide() {
    if (subdivided())
        return 1;
    if (bs3_ == nullptr)
        return 0;
    int const in_u = split_u();
    interval const r = in_u ? range_u() : range_v();
    // Starts from the middle and, when the piece has several knot spans, moves to a knot near it.
    // In the first span the far end is taken and in the last the near end, since the other choice
    // would cut at the edge of the piece. With spans [0, 2], [2, 6], [6, 10] the middle 5 lies in
    // the second, whose own middle 4 is not above 5, so the cut is at 6.
    double t = r.mid_pt();
    int const n = in_u ? bs3_surface_nspans_u(bs3_) : bs3_surface_nspans_v(bs3_);
    if (n > 1)
        for (int i = 0; i < n; ++i) {
            interval const k = in_u ? bs3_surface_span_range_u(i, bs3_) : bs3_surface_span_range_v(i, bs3_);
            if (!(k >> t))
                continue;
            if (i == 0)
                t = k.end_pt();
            else if (i == n - 1)
                t = k.start_pt();
            else
                t = k.mid_pt() > t ? k.start_pt() : k.end_pt();
            break;
        }
    // The split call shortens its argument to the upper part and returns the lower one. Working on
    // a copy leaves this span's own piece whole for later queries.
    bs3_surface upper = bs3_surface_copy(bs3_);
    if (upper == nullptr)
        return 0;
    bs3_surface lower = in_u ? bs3_surface_split_u(upper, t) : bs3_surface_split_v(upper, t);
    // Both halves are freed if either is missing. No child is set, so subdivided() stays false and
    // a later request tries again.
    if (lower == nullptr || upper == nullptr) {
        bs3_surface_delete(lower);
        bs3_surface_delete(upper);
        return 0;
    }
    // Each child takes over its half and will delete it. The children must exist before the split
    // is recorded.
    child_[0] = new PARA_BISPAN(bsf_, lower);
    child_[1] = new PARA_BISPAN(bsf_, upper);
    if (in_u)
        record_u_split();
    else
        record_v_split();
    return 1;
}

par_pos PARA_BISPAN::estimate_parms(position const &P) {
    if (bs3_ == nullptr)
        return sf()->param(P);
    return bs3_surface_estimate_param(P, bs3_);
}

// ---------------------------------------------------------------- VBL_BISPAN

VBL_BISPAN::VBL_BISPAN(BOUNDED_SURFACE *bs, CONVEX_POLYGON *polygon, VBL_SING_LIST *chain)
    : PARA_BISPAN(bs, nullptr), polygon_(polygon), c00_(nullptr), c01_(nullptr), c10_(nullptr), c11_(nullptr),
      d10_(0.0, 0.0), d01_(0.0, 0.0), w_(0.0, 0.0), sing_(chain != nullptr ? chain->check_untrimmed() : nullptr) {
    // Without four corners there is no patch, no bilinear map and null corner parameters. The
    // range then stays as the base constructor set it.
    if (polygon_ == nullptr || polygon_->n() != 4)
        return;
    // The list runs round the polygon, so the third vertex is the corner opposite the first, and
    // c01_ comes last.
    svec_list *v = polygon_->vertex_list();
    c00_ = v->svec();
    c10_ = v->next()->svec();
    c11_ = v->next()->next()->svec();
    c01_ = v->next()->next()->next()->svec();
    par_pos const a = uv00(), b = uv10(), c = uv11(), d = uv01();
    d10_ = b - a;
    d01_ = d - a;
    // The twist of the bilinear map, zero for a parallelogram. Corners (0,0), (2,0), (3,3), (0,2)
    // in list order give (1, 1). It must be set before make_hermite, which uses all three vectors.
    w_ = par_vec(c.u - b.u - d.u + a.u, c.v - b.v - d.v + a.v);
    make_hermite();
    // The range is the box of the corners in (u, v), not the unit square on which the patch is
    // defined.
    range_ = par_box(a, a);
    range_ |= par_box(b, b);
    range_ |= par_box(c, c);
    range_ |= par_box(d, d);
}

VBL_BISPAN::~VBL_BISPAN() {
    // The children may hold points of this polygon (the triangle split): free them first.
    delete child_[0];
    delete child_[1];
    // Cleared so that the base destructor, which runs next, does not delete the children a second
    // time.
    child_[0] = child_[1] = nullptr;
    delete polygon_;
}

VBL_SURF const *VBL_BISPAN::vbl() const { return sf() == nullptr ? nullptr : SUR_vertex_blend(*sf()); }

par_pos VBL_BISPAN::uv00() const { return c00_ != nullptr ? c00_->uv() : par_pos(null, null); }
par_pos VBL_BISPAN::uv01() const { return c01_ != nullptr ? c01_->uv() : par_pos(null, null); }
par_pos VBL_BISPAN::uv10() const { return c10_ != nullptr ? c10_->uv() : par_pos(null, null); }
par_pos VBL_BISPAN::uv11() const { return c11_ != nullptr ? c11_->uv() : par_pos(null, null); }

par_pos VBL_BISPAN::local_to_global(par_pos const &st) const {
    // At (1, 1) the terms add up to uv11 exactly. For the corners (0,0), (2,0), (3,3), (0,2), the
    // point (0.5, 0.5) maps to (1.25, 1.25), their mean.
    par_pos const a = uv00();
    return par_pos(a.u + st.u * d10_.u + st.v * d01_.u + st.u * st.v * w_.u,
                   a.v + st.u * d10_.v + st.v * d01_.v + st.u * st.v * w_.v);
}

void VBL_BISPAN::make_hermite() {
    SVEC *c[4] = {c00_, c10_, c01_, c11_};  // the library's corner order
    double const s_of[4] = {0, 1, 0, 1}, t_of[4] = {0, 0, 1, 1};
    position P[4];
    vector Ps[4], Pt[4], Pst[4];
    for (int k = 0; k < 4; ++k) {
        // Fetches position, first and second derivatives in one evaluation, before the references
        // to them are taken below.
        c[k]->prepare_data(2);
        double const s = s_of[k], t = t_of[k];
        // Derivatives of the bilinear map at this corner: (us, vs) along s depends on t only, and
        // (ut, vt) along t depends on s only. The chain rule then turns surface derivatives into
        // patch derivatives.
        double const us = d10_.u + t * w_.u, vs = d10_.v + t * w_.v;
        double const ut = d01_.u + s * w_.u, vt = d01_.v + s * w_.v;
        vector const &Pu = c[k]->Pu(), &Pv = c[k]->Pv();
        P[k] = c[k]->P();
        Ps[k] = us * Pu + vs * Pv;
        Pt[k] = ut * Pu + vt * Pv;
        // The last two terms come from the map itself, whose mixed derivative is w_. Without them
        // the patch twist would be wrong for any quadrilateral that is not a parallelogram.
        Pst[k] = (us * ut) * c[k]->Puu() + (us * vt + ut * vs) * c[k]->Puv() + (vs * vt) * c[k]->Pvv() + w_.u * Pu +
                 w_.v * Pv;
    }
    bs3_ = bs3_surface_hermite(P, Ps, Pt, Pst);
}

void VBL_BISPAN::make_box() {
    if (bs3_ != nullptr)
        box_ = bs3_surface_box(bs3_);
    else
        box_ = sf()->bound(static_cast<par_box const &>(NULL_REF));
}

par_pos VBL_BISPAN::estimate_parms(position const &P) {
    // The patch answers in (s, t), so its estimate has to go through the bilinear map to become
    // (u, v).
    if (bs3_ != nullptr)
        return local_to_global(bs3_surface_estimate_param(P, bs3_));
    int side = -1;
    VBL_SURF const *v = vbl();
    return v != nullptr ? v->param_guess(P, side) : par_pos(null, null);
}

bool VBL_BISPAN::on_boundary(BOUNDARY &b) {
    if (polygon_ == nullptr)
        return false;
    par_vec const d = b.uv1() - b.uv0();
    double const L = sqrt(d.u * d.u + d.v * d.v);
    // A boundary of no length has no direction to measure from, so the answer is no.
    if (L < resnor)
        return false;
    par_vec const dir(d.u / L, d.v / L);
    // The cross product with the unit direction is a vertex's distance from the boundary's line.
    // One vertex within resnor of it is enough.
    for (svec_list *x = polygon_->vertex_list(); x != nullptr; x = x->next())
        if (fabs((b.uv0() - x->uv()) * dir) < resnor)
            return true;
    return false;
}

int VBL_BISPAN::subdivide() {
    if (subdivided())
        return 1;
    if (polygon_ == nullptr)
        return 0;
    VBL_SURF const *v = vbl();
    par_pos point;
    par_vec dir;
    if (sing_ != nullptr && v != nullptr) {
        // Cut a strip along the singular side first.
        int const n = v->n(), a = sing_->boundary();
        // Neighbouring vertices, with wrapping; adding n before the second remainder keeps the
        // index from going negative. For n = 4 and a = 0 this gives l = 3, m = 2, r = 1. The cut
        // then joins the points a quarter of the way from a to r and from l to m.
        int const l = ((a - 1) % n + n) % n, m = ((l - 1) % n + n) % n, r = (a + 1) % n;
        par_pos const p0 = v->vertex(a) + 0.25 * (v->vertex(r) - v->vertex(a));
        par_pos const p1 = v->vertex(l) + 0.25 * (v->vertex(m) - v->vertex(l));
        point = p0;
        dir = p1 - p0;
    } else if (polygon_->n() == 3) {
        svec_list *Pn = polygon_->vertex_list(), *Qn = Pn->next(), *Sn = Qn->next();
        par_pos const P = Pn->uv(), Q = Qn->uv(), S = Sn->uv();
        // The centroid, from differences of points: (0,0), (3,0), (0,3) give (1, 1). Joined to the
        // three side midpoints it divides the triangle into three quadrilaterals, which can each
        // carry a patch.
        par_pos const G = P + ((Q - P) - (P - S)) / 3.0;
        par_pos const mPQ = P + 0.5 * (Q - P), mQS = Q + 0.5 * (S - Q), mSP = S + 0.5 * (P - S);
        SVEC *g = new SVEC(bsf_, G), *pq = new SVEC(bsf_, mPQ), *qs = new SVEC(bsf_, mQS), *sp = new SVEC(bsf_, mSP);
        auto quad = [](SVEC *a, char oa, SVEC *b, char ob, SVEC *c, SVEC *d, char od) {
            svec_list *l3 = new svec_list(d, od, nullptr);
            svec_list *l2 = new svec_list(c, 0, l3);
            svec_list *l1 = new svec_list(b, ob, l2);
            return new CONVEX_POLYGON(new svec_list(a, oa, l1));
        };
        // The flag after a point says which polygon frees it. Each new point is flagged once: the
        // centroid and mSP in q1, mPQ in q2, mQS in q3. The triangle's own corners are passed with
        // 0 and stay with this span's polygon.
        CONVEX_POLYGON *q1 = quad(g, 1, sp, 1, Pn->svec(), pq, 0);
        CONVEX_POLYGON *q2 = quad(g, 0, pq, 1, Qn->svec(), qs, 0);
        CONVEX_POLYGON *q3 = quad(g, 0, qs, 1, Sn->svec(), sp, 0);
        child_[0] = new VBL_BISPAN(bsf_, q1, nullptr);
        // A node has two children but there are three pieces, so the second child is a node
        // without a polygon that only carries the other two.
        VBL_BISPAN *mid = new VBL_BISPAN(bsf_, nullptr, nullptr);
        mid->child_[0] = new VBL_BISPAN(bsf_, q2, nullptr);
        mid->child_[1] = new VBL_BISPAN(bsf_, q3, nullptr);
        child_[1] = mid;
        return 1;
    } else {
        polygon_->best_split(point, dir);
    }
    // The polygon keeps one part and returns the other. A null result means there was no cut, and
    // the span stays undivided.
    CONVEX_POLYGON *right = polygon_->split(point, dir);
    if (right == nullptr)
        return 0;
    // The shortened polygon passes to child 0, and clearing the pointer prevents a double delete.
    // From here on this node has no polygon, so on_boundary answers false for it.
    CONVEX_POLYGON *left = polygon_;
    polygon_ = nullptr;
    // The record just used is dropped and only child 1 gets the rest of the chain, so each
    // singular side is cut off in turn before ordinary splits begin.
    VBL_SING_LIST *after = sing_ != nullptr && sing_->next() != nullptr ? sing_->next()->check_untrimmed() : nullptr;
    child_[0] = new VBL_BISPAN(bsf_, left, nullptr);
    child_[1] = new VBL_BISPAN(bsf_, right, after);
    return child_[0] != nullptr ? 1 : 0;
}
