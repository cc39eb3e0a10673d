/*
 * Maintains a surface defined by a spline and a parameter box that may reach past the spline's
 * ends. Inside the spline's own range evaluation goes to the spline; past an open end the surface
 * is the mirror image of the strip just inside, in the plane through the end point normal to the
 * derivative across the end. extend_bs3_surface_end applies that rule to control points and eval
 * applies it to evaluated points, so the two have to agree. The approximation is rebuilt from the
 * definition on restoring. A split cuts the approximation, while both pieces keep the full
 * definition and a copy of the uncut approximation.
 */
#include "kernel/derived/sub_spl_sur.h"

#include <string.h>

#include <memory>
#include <vector>

#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_object.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def subsur_def("subsur", restore_sub_spl_sur);

// The arrays bs3_surface_to_array hands out, freed on every way out.
struct net_arrays {
    position *pts = nullptr;
    double *weights = nullptr;
    double *knots_u = nullptr;
    double *knots_v = nullptr;
    net_arrays() = default;
    net_arrays(net_arrays const &) = delete;
    net_arrays &operator=(net_arrays const &) = delete;
    // Arrays that were not handed out are still null, which delete[] accepts.
    ~net_arrays() {
        delete[] pts;
        delete[] weights;
        delete[] knots_u;
        delete[] knots_v;
    }
};

// approx continued past one end of its range (u, or v when in_v; the high end when at_high) to
// new_end by the mirror image of the strip as long inside; null when no strip can be cut or
// joined.
bs3_surface extend_bs3_surface_end(bs3_surface approx, int in_v, int at_high, double new_end) {
    bs3_surface_owner keep(bs3_surface_copy(approx));
    bs3_surface work = bs3_surface_copy(approx);
    interval const R = in_v ? bs3_surface_range_v(approx) : bs3_surface_range_u(approx);
    double const e = at_high ? R.end_pt() : R.start_pt();
    // The strip to mirror runs from s to the end e. For a range [0, 10] continued to 12, s is 8
    // and the strip [8, 10] becomes [10, 12].
    double const s = 2.0 * e - new_end;
    bs3_surface_owner below(in_v ? bs3_surface_split_v(work, s) : bs3_surface_split_u(work, s));
    // The split leaves the upper part in work, so work gets its owner only after the call. The
    // part away from the end is freed on return.
    bs3_surface_owner above(work);
    bs3_surface_owner strip(at_high ? above.release() : below.release());
    if (strip.get() == nullptr)
        return nullptr;
    int deg_u = 0, rat_u = 0, form_u = 0, pole_u = 0, nu = 0, deg_v = 0, rat_v = 0, form_v = 0, pole_v = 0, nv = 0;
    int nku = 0, nkv = 0;
    net_arrays net;
    bs3_surface_to_array(strip.get(), deg_u, rat_u, form_u, pole_u, nu, deg_v, rat_v, form_v, pole_v, nv, net.pts,
                         net.weights, nku, net.knots_u, nkv, net.knots_v);
    strip.reset(nullptr);
    // Each line across the end needs its end point and the neighbour of it to form the end leg.
    if (net.pts == nullptr || nu < 2 || nv < 2)
        return nullptr;
    int const rational = rat_u || rat_v;
    std::vector<position> pts((size_t)nu * nv);
    std::vector<double> weights(rational ? (size_t)nu * nv : 0);
    // Each line across the end is mirrored in the plane through its end point normal to its
    // end leg, and runs backwards.
    int const lines = in_v ? nu : nv, along = in_v ? nv : nu;
    // The net is stored with v running fastest. The index hides which direction is extended: line
    // counts across the strip's width and k along the extension.
    auto index = [&](int line, int k) { return in_v ? (size_t)line * nv + k : (size_t)k * nv + line; };
    for (int line = 0; line < lines; ++line) {
        int const end = at_high ? along - 1 : 0, next = at_high ? along - 2 : 1;
        position const Pend = net.pts[index(line, end)];
        vector leg = Pend - net.pts[index(line, next)];
        double const L = leg.len();
        // c points outwards at either end. If the last two control points coincide, c is zero, and
        // the line is then reversed without being moved.
        vector const c = L > 0.0 ? leg / L : vector(0, 0, 0);
        for (int k = 0; k < along; ++k) {
            position const Q = net.pts[index(line, k)];
            // With control points at x = 4, 7, 10 and the end at 10, the mirrored line is 10, 13,
            // 16. It starts at the shared end point, and its first leg continues the old last leg
            // with the same length and direction.
            pts[index(line, along - 1 - k)] = Q - 2.0 * ((Q - Pend) % c) * c;
            if (rational)
                weights[index(line, along - 1 - k)] = net.weights[index(line, k)];
        }
    }
    double *knots = in_v ? net.knots_v : net.knots_u;
    int const nk = in_v ? nkv : nku;
    double const K = at_high ? knots[nk - 1] : knots[0];
    std::vector<double> mirrored(nk);
    // Mirroring reverses the order, so the knots are stored from the back to stay ascending: 8, 8,
    // 9, 10, 10 about K = 10 become 10, 10, 11, 12, 12. The separate array is needed because
    // writing in place would overwrite knots not yet read.
    for (int k = 0; k < nk; ++k)
        mirrored[nk - 1 - k] = 2.0 * K - knots[k];
    for (int k = 0; k < nk; ++k)
        knots[k] = mirrored[k];
    bs3_surface_owner made(bs3_surface_from_ctrlpts(deg_u, rat_u, form_u, pole_u, nu, deg_v, rat_v, form_v, pole_v, nv,
                                                pts.data(), rational ? weights.data() : nullptr, 0.0, nku,
                                                net.knots_u, nkv, net.knots_v, resnor));
    if (made.get() == nullptr)
        return nullptr;
    // The part with the lower parameters goes first: the original at a high end, the mirrored
    // strip at a low one.
    bs3_surface joined = at_high ? (in_v ? bs3_surface_join_v(keep.get(), made.get()) : bs3_surface_join_u(keep.get(), made.get()))
                                 : (in_v ? bs3_surface_join_v(made.get(), keep.get()) : bs3_surface_join_u(made.get(), keep.get()));
    if (joined == nullptr)
        return nullptr;
    // The join has taken over both parts, so the owners must let go. When it gives null they still
    // own the parts and free them.
    keep.release();
    made.release();
    return joined;
}

bool tracing() { return splsur_module_header.level >= 30 && debug_file_ptr != nullptr; }

}  // namespace

void sub_spl_sur_anchor() {}

// ---- construction

sub_spl_sur::sub_spl_sur() : def_spline(), whole_approx(nullptr) {}

// whole_approx is copied because each object's destructor deletes its own.
sub_spl_sur::sub_spl_sur(sub_spl_sur const &other)
    : spl_sur(other), def_spline(other.def_spline), whole_approx(bs3_surface_copy(other.whole_approx)) {}

sub_spl_sur::sub_spl_sur(spline const &s, par_box const &box) : def_spline(), whole_approx(nullptr) {
    sub_spl_sur const *inner = dynamic_cast<sub_spl_sur const *>(s.get_spl_sur());
    // A definition that is itself a sub surface is replaced by the spline behind it, which avoids
    // evaluating through two layers. The name test keeps out a class that derives from this one
    // under another name.
    def_spline = inner != nullptr && strcmp(inner->type_name(), "subsur") == 0 ? inner->def_spline : s;
    // The definition is held unreversed, so its parameters agree in sense with those of the
    // B-spline that make_sub_approx copies.
    if (def_spline.reversed())
        def_spline.negate();
    // Both calls read def_spline, so it must be complete before them.
    set_fit_from_spline();
    set_sur(make_sub_approx(box));
}

sub_spl_sur::~sub_spl_sur() { bs3_surface_delete(whole_approx); }

subtrans_object *sub_spl_sur::copy() const { return new sub_spl_sur(*this); }

// The tolerance is that of the definition but at least resabs, which is also the value for an
// empty definition.
void sub_spl_sur::set_fit_from_spline() {
    double const f = def_spline.get_spl_sur() != nullptr ? def_spline.fitol() : 0.0;
    fitol_data = f > resabs ? f : resabs;
}

// Copies the definition's B-spline and lengthens it where the box passes an open end. Nothing is
// cut off: for a definition over [0, 10] a box of [2, 12] gives an approximation over [0, 12]. An
// unbounded side of the box asks for no extension, and an empty definition gives null.
bs3_surface sub_spl_sur::make_sub_approx(par_box const &box) const {
    if (def_spline.get_spl_sur() == nullptr || def_spline.sur() == nullptr)
        return nullptr;
    bs3_surface_owner cur(bs3_surface_copy(def_spline.sur()));
    // These are the ranges before any extension. They stay valid for the four tests because
    // lengthening one end moves neither the opposite end nor the other direction.
    interval const U = bs3_surface_range_u(cur.get()), V = bs3_surface_range_v(cur.get());
    interval const bu = box.u_range(), bv = box.v_range();
    auto extend = [&](int in_v, int at_high, double to) {
        bs3_surface longer = extend_bs3_surface_end(cur.get(), in_v, at_high, to);
        // If no strip could be made, the surface obtained so far is kept and that end stays short.
        if (longer != nullptr) {
            cur.reset(longer);
        }
    };
    if (!bs3_surface_closed_u(cur.get())) {
        if (bu.bounded_above() && U.end_pt() < bu.end_pt())
            extend(0, 1, bu.end_pt());
        if (bu.bounded_below() && U.start_pt() > bu.start_pt())
            extend(0, 0, bu.start_pt());
    }
    if (!bs3_surface_closed_v(cur.get())) {
        if (bv.bounded_above() && V.end_pt() < bv.end_pt())
            extend(1, 1, bv.end_pt());
        if (bv.bounded_below() && V.start_pt() > bv.start_pt())
            extend(1, 0, bv.start_pt());
    }
    return cur.release();
}

// ---- identity, equality

int sub_spl_sur::id() {
    static int const number = assign_subtype_number();
    return number;
}

int sub_spl_sur::type() const { return id(); }
char const *sub_spl_sur::type_name() const { return "subsur"; }

int sub_spl_sur::operator==(subtype_object const &other) const {
    if (this == &other)
        return 1;
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    sub_spl_sur const *o = dynamic_cast<sub_spl_sur const *>(&other);
    // Called as a member: the rewritten (reversed) candidate of == would be as good a match.
    if (o == nullptr || !def_spline.operator==(static_cast<surface const &>(o->def_spline)))
        return 0;
    // The ranges are part of the identity: two surfaces on the same definition differ when one
    // reaches further. The approximations themselves are not compared.
    return param_range_u() == o->param_range_u() && param_range_v() == o->param_range_v();
}

// ---- persistence

void sub_spl_sur::save() const {
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on())
        save_as_approx();
    else
        spl_sur::save();
}

void sub_spl_sur::save_data() const {
    // Readers below 103 take the definition as an exact spline: give them the approximation.
    if (save_version_number < 103) {
        spl_sur::save_data();
        return;
    }
    // From 103 on the file holds just the two ranges and the definition, in the order restore_data
    // reads them; the B-spline is made anew from these.
    write_interval(param_range_u());
    write_interval(param_range_v());
    def_spline.save();
}

void sub_spl_sur::restore_data() {
    interval const u = read_interval();
    interval const v = read_interval();
    std::unique_ptr<surface> read(restore_surface());
    spline const *sp = dynamic_cast<spline const *>(read.get());
    // This catches a surface of another kind as well as a null one, since the cast of a null
    // pointer gives null.
    if (sp == nullptr)
        sys_error(UNIMPLEMENTED_SURFACE);
    def_spline = *sp;
    read.reset();
    // The tolerance and approximation depend on the definition, so they follow its assignment. The
    // ranges read earlier serve as the box.
    set_fit_from_spline();
    set_sur(make_sub_approx(par_box(u, v)));
}

subtype_object *restore_sub_spl_sur() { return restore_subtype_kind([] { return new sub_spl_sur; }); }

// ---- debug

void sub_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "sub surface\n%s", lead);
    debug_data(lead, brief, fp);
}

void sub_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    spl_sur::debug_data(leader, brief, fp);
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "\n%sdefining spline ", leader);
    if (brief) {
        obri_fprintf(fp, "%s", def_spline.type_name());
    } else {
        std::vector<char> const inner = spl_tabbed(leader);
        def_spline.debug(inner.data(), fp);
    }
    obri_fprintf(fp, "\n%ssubset u parameter range ", leader);
    param_range_u().debug(fp);
    obri_fprintf(fp, "\n%ssubset v parameter range ", leader);
    param_range_v().debug(fp);
}

// ---- transforms, splits

void sub_spl_sur::operator*=(transf const &t) {
    if (is_null_ref(t))
        return;
    // The definition, the uncut approximation and the approximation must move together, because
    // eval may take its values from one or another of them depending on the parameters.
    def_spline *= t;
    if (whole_approx != nullptr)
        bs3_surface_trans(whole_approx, t);
    spl_sur::operator*=(t);
}

void sub_spl_sur::split_u(double t, spl_sur *pieces[2]) { split(t, pieces, 0); }
void sub_spl_sur::split_v(double t, spl_sur *pieces[2]) { split(t, pieces, 1); }

void sub_spl_sur::split(double t, spl_sur *pieces[2], int in_v) {
    bs3_surface const def_approx = def_spline.sur();
    interval const Rd = def_approx == nullptr ? interval()
                        : in_v                ? bs3_surface_range_v(def_approx)
                                              : bs3_surface_range_u(def_approx);
    interval const Ro = def_approx == nullptr ? interval()
                        : in_v                ? bs3_surface_range_u(def_approx)
                                              : bs3_surface_range_v(def_approx);
    // The ranges of the approximation are read now, since the split below shortens sur_data.
    interval const Ad = in_v ? bs3_surface_range_v(sur_data) : bs3_surface_range_u(sur_data);
    interval const Ao = in_v ? bs3_surface_range_u(sur_data) : bs3_surface_range_v(sur_data);
    // The adjustment of the split parameter needs an exact point on the split line, so t must lie
    // in the definition's range and the ranges of the other direction must overlap.
    bool inside = def_approx != nullptr && (Rd >> t) && (Ao && Ro);
    double s = t;
    int periodic = 0;
    if (inside) {
        // The middle of the common range is a parameter that both the definition and the
        // approximation cover.
        double const o = (Ao & Ro).mid_pt();
        par_pos const at = in_v ? par_pos(o, t) : par_pos(t, o);
        // The approximation may pass through the exact point at a slightly different parameter.
        // Inverting the point gives s, where the B-spline is really cut, so that the cut runs
        // through the exact point. A difference below resnor is ignored, and no piece is remapped
        // then.
        par_pos const inv = bs3_surface_invert(eval_position(at), sur_data, at);
        s = in_v ? inv.v : inv.u;
        if (fabs(s - t) < resnor)
            inside = false;
        periodic = in_v ? bs3_surface_periodic_v(sur_data) : bs3_surface_periodic_u(sur_data);
    }
    // The first split saves the approximation before it is cut; later splits find it set and leave
    // it. Both pieces then carry a full copy.
    if (whole_approx == nullptr)
        whole_approx = bs3_surface_copy(sur_data);
    std::unique_ptr<sub_spl_sur> made(new sub_spl_sur);
    made->def_spline = def_spline;
    made->whole_approx = bs3_surface_copy(whole_approx);
    int const ok = in_v ? split_spl_sur_v(s, made.get(), pieces) : split_spl_sur_u(s, made.get(), pieces);
    // After a failed split made is still owned here and is freed. After a successful one it
    // belongs to the pieces and is the upper of the two, starting at the cut.
    if (!ok)
        return;
    sub_spl_sur *upper = made.release();
    if (!inside)
        return;
    for (int i = 0; i < 2; ++i) {
        sub_spl_sur *p = dynamic_cast<sub_spl_sur *>(pieces[i]);
        if (p == nullptr || p->sur_data == nullptr)
            continue;
        // The pieces were cut at s but must meet at t. A periodic direction is shifted by t - s,
        // which keeps the lengths of the parameter ranges.
        if (periodic) {
            if (in_v)
                bs3_surface_shift_v(t - s, p->sur_data);
            else
                bs3_surface_shift_u(t - s, p->sur_data);
            continue;
        }
        // Otherwise the pieces are stretched to meet at t while the outer ends stay. With range
        // [0, 10], t = 4 and s = 4.01, the pieces [0, 4.01] and [4.01, 10] become [0, 4] and [4,
        // 10].
        double const a = p == upper ? t : Ad.start_pt(), b = p == upper ? Ad.end_pt() : t;
        if (in_v)
            bs3_surface_reparam_v(a, b, p->sur_data);
        else
            bs3_surface_reparam_u(a, b, p->sur_data);
    }
}

// ---- evaluation

par_pos sub_spl_sur::param(position const &P, par_pos const &guess) const {
    surface_evaluator_poll();
    par_pos uv;
    point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
    return uv;
}

void sub_spl_sur::eval(par_pos const &uv, position &P, vector *first, vector *second) const {
    surface_evaluator_poll();
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "sub_spl_sur::eval()\n\tat ");
        uv.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // Without a definition the outputs are left as they came.
    if (def_spline.get_spl_sur() == nullptr)
        return;
    if (def_spline.param_range() >> uv) {
        def_spline.eval(uv, P, first, second);
        return;
    }
    // The B-spline evaluator gets a local position, so a caller may pass NULL_REF for P.
    auto from_approx = [&] {
        position Q;
        bs3_surface_eval(uv, sur_data, Q, first, second);
        if (!is_null_ref(P))
            P = Q;
    };
    // A definition with no fit error is not mirrored here: beyond its range the lengthened
    // B-spline answers.
    if (!(def_spline.fitol() > 0.0) && sur_data != nullptr) {
        from_approx();
        return;
    }
    interval const U = def_spline.param_range_u(), V = def_spline.param_range_v();
    double u = uv.u, v = uv.v;
    int su = 0, sv = 0;
    // Folds an outside parameter back into the definition's range and remembers the end in su.
    // With the range ending at 10, u = 12 gives 8 and su = 1; with the start at 0, u = -1 gives 1
    // and su = -1. A closed direction is not folded, and the definition gets the parameter as it
    // is.
    if (!closed_u()) {
        if (U.bounded_above() && uv.u > U.end_pt())
            su = 1, u = 2.0 * U.end_pt() - uv.u;
        else if (U.bounded_below() && uv.u < U.start_pt())
            su = -1, u = 2.0 * U.start_pt() - uv.u;
    }
    if (!closed_v()) {
        if (V.bounded_above() && uv.v > V.end_pt())
            sv = 1, v = 2.0 * V.end_pt() - uv.v;
        else if (V.bounded_below() && uv.v < V.start_pt())
            sv = -1, v = 2.0 * V.start_pt() - uv.v;
    }
    position Q;
    vector q1[2], q2[3];
    def_spline.eval(par_pos(u, v), Q, q1, q2);
    vector Qu = q1[0], Qv = q1[1], Quu = q2[0], Quv = q2[1], Qvv = q2[2];
    if (su != 0) {
        double const e = su > 0 ? U.end_pt() : U.start_pt();
        position B;
        vector b1[2], b2[3], b3[4];
        vector *levels[3] = {b1, b2, b3};
        // The boundary point at this v fixes the mirror plane, and its derivatives tell how the
        // plane moves and turns along v.
        def_spline.evaluate(par_pos(e, v), B, levels, 3, evaluate_surface_unknown);
        vector const &Bu = b1[0], &Bv = b1[1], &Buv = b2[1], &Bvv = b2[2], &Buvv = b3[2];
        double const L = Bu.len();
        if (!(L > resnor) && sur_data != nullptr) {
            // The boundary collapses to a point: no mirror plane.
            from_approx();
            return;
        }
        vector const c = Bu / L;
        double const bc = Buv % c;
        vector const cv = (Buv - c * bc) / L;
        vector const cvv = (Buvv - cv * bc - c * ((Buv % cv) + (Buvv % c))) / L;
        vector const D = B - Q;
        double const Dc = D % c;
        // Reflects Q in the plane through B with normal c. If c is the x direction, B lies at x =
        // 10 and Q at x = 8.5, then Dc is 1.5 and the result lies at x = 11.5.
        vector const Pp = (Q - position(0, 0, 0)) + 2.0 * Dc * c;
        // The folded parameter runs against the caller's, hence the minus sign. For Qu = (3, 1, 0)
        // and c = (1, 0, 0) the result is (3, -1, 0): the part along c is kept, so the derivative
        // continues across the end, where Qu is parallel to c.
        vector const Pu = -Qu + 2.0 * (Qu % c) * c;
        double const t1 = (D % cv) + ((Bv - Qv) % c);
        // B and c both vary with v, so the reflection adds terms for the movement of the plane and
        // for its turning, cv.
        vector const Pv = Qv + 2.0 * t1 * c + 2.0 * Dc * cv;
        vector const Puu = Quu - 2.0 * (Quu % c) * c;
        vector const Puv = -Quv + 2.0 * ((Qu % cv) + (Quv % c)) * c + 2.0 * (Qu % c) * cv;
        vector const Pvv = Qvv + 2.0 * ((D % cvv) + 2.0 * ((Bv - Qv) % cv) + ((Bvv - Qvv) % c)) * c +
                           4.0 * t1 * cv + 2.0 * Dc * cvv;
        Q = position(0, 0, 0) + Pp;
        Qu = Pu, Qv = Pv, Quu = Puu, Quv = Puv, Qvv = Pvv;
    }
    // Past both ends this step works on the values the u step has already mirrored, so the order
    // of the two blocks matters.
    if (sv != 0) {
        double const e = sv > 0 ? V.end_pt() : V.start_pt();
        position B;
        vector b1[2], b2[3], b3[4];
        if (su == 0) {
            vector *levels[3] = {b1, b2, b3};
            def_spline.evaluate(par_pos(u, e), B, levels, 3, evaluate_surface_unknown);
        } else {
            // In a corner the boundary is the mirrored u strip, known from the approximation.
            bs3_surface const from = whole_approx != nullptr ? whole_approx : sur_data;
            if (from == nullptr)
                return;
            vector *levels[3] = {b1, b2, b3};
            bs3_surface_evaluate(par_pos(uv.u, e), from, B, levels, 3, 0, 0);
        }
        vector const &Bu = b1[0], &Bv = b1[1], &Buu = b2[0], &Buv = b2[1], &Buuv = b3[1];
        double const L = Bv.len();
        // As in the u step, a boundary derivative too short to give a plane normal sends the call
        // to the approximation.
        if (!(L > resnor) && sur_data != nullptr) {
            from_approx();
            return;
        }
        vector const c = Bv / L;
        double const bc = Buv % c;
        vector const cu = (Buv - c * bc) / L;
        vector const cuu = (Buuv - cu * bc - c * ((Buv % cu) + (Buuv % c))) / L;
        vector const D = B - Q;
        double const Dc = D % c;
        double const t1 = (D % cu) + ((Bu - Qu) % c);
        vector const Pp = (Q - position(0, 0, 0)) + 2.0 * Dc * c;
        vector const Pu = Qu + 2.0 * t1 * c + 2.0 * Dc * cu;
        // The v step exchanges the roles of the directions: v now runs backwards and takes the
        // minus sign, while the u derivatives take the terms for the moving plane.
        vector const Pv = -Qv + 2.0 * (Qv % c) * c;
        vector const Puu = Quu + 2.0 * ((D % cuu) + 2.0 * ((Bu - Qu) % cu) + ((Buu - Quu) % c)) * c +
                           4.0 * t1 * cu + 2.0 * Dc * cuu;
        vector const Puv = -Quv + 2.0 * ((Qv % cu) + (Quv % c)) * c + 2.0 * (Qv % c) * cu;
        vector const Pvv = Qvv - 2.0 * (Qvv % c) * c;
        Q = position(0, 0, 0) + Pp;
        Qu = Pu, Qv = Pv, Quu = Puu, Quv = Puv, Qvv = Pvv;
    }
    // Q and the local derivatives are copied out at the end, to those outputs the caller supplied.
    if (!is_null_ref(P))
        P = Q;
    if (first != nullptr)
        first[0] = Qu, first[1] = Qv;
    if (second != nullptr)
        second[0] = Quu, second[1] = Quv, second[2] = Qvv;
}
