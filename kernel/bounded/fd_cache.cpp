/*
 * Estimates surface and normal derivatives at a boundary point from differences between
 * neighbouring points. The first request places two samples along the boundary (r) and two across
 * it (s), and later requests reuse them. Differences are taken in r and s and then converted to u
 * and v. dr_ doubles as the flag that the samples exist; while it is null the derivative methods
 * answer 0.
 */
#include "kernel/bounded/fd_cache.h"

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

// A negative length gives no scale for a step, so 1000 is used, which makes the step 0.001. A
// length of 2 gives 0.000002.
double whole_length(interval const &r) {
    double l = r.length();
    return l < 0.0 ? 1000.0 : l;
}

}  // namespace

FD_CACHE::FD_CACHE(SVEC *owner) : owner_(owner), dr_(null), ds_(null) {}

FD_CACHE::FD_CACHE(FD_CACHE const &other)
    : owner_(other.owner_),
      dr_(other.dr_),
      ds_(other.ds_),
      sv_dr1_(other.sv_dr1_),
      sv_dr2_(other.sv_dr2_),
      sv_ds1_(other.sv_ds1_),
      sv_ds2_(other.sv_ds2_) {}

// owner_ is copied as a pointer, so both caches then refer to the same SVEC.
FD_CACHE &FD_CACHE::operator=(FD_CACHE const &other) {
    if (this == &other)
        return *this;
    owner_ = other.owner_;
    dr_ = other.dr_;
    ds_ = other.ds_;
    sv_dr1_ = other.sv_dr1_;
    sv_dr2_ = other.sv_dr2_;
    sv_ds1_ = other.sv_ds1_;
    sv_ds2_ = other.sv_ds2_;
    return *this;
}

void FD_CACHE::setup() {
    BOUNDARY *b = owner_->boundary();
    BOUNDED_SURFACE *bs = owner_->bsf();
    if (!b || !bs)
        return;
    surface const &s = owner_->sf();
    double hu = 1e-6 * whole_length(s.param_range_u());
    double hv = 1e-6 * whole_length(s.param_range_v());
    double dr = b->u_boundary() ? hu : hv;
    double ds = b->u_boundary() ? hv : hu;
    par_pos rs = b->uv_to_rs(owner_->uv());
    // Both steps go into the surface.
    if (b->r_range().end_pt() < rs.u + 2.0 * dr)
        dr = -dr;
    if (!b->sf_on_left())
        ds = -ds;
    sv_dr1_ = SVEC(bs, b->rs_to_uv(par_pos(rs.u + dr, rs.v)), 99, 99);
    sv_dr2_ = SVEC(bs, b->rs_to_uv(par_pos(rs.u + 2.0 * dr, rs.v)), 99, 99);
    sv_ds1_ = SVEC(bs, b->rs_to_uv(par_pos(rs.u, rs.v + ds)), 99, 99);
    sv_ds2_ = SVEC(bs, b->rs_to_uv(par_pos(rs.u, rs.v + 2.0 * ds)), 99, 99);
    // The steps are stored last, so dr_ stays null if building a sample throws, and the next
    // request starts again.
    dr_ = dr;
    ds_ = ds;
}

// The samples belong to the uv the owner had at the first successful call; nothing here rebuilds
// them when it moves.
void FD_CACHE::prepare_svecs() {
    if (dr_ == null)
        setup();
}

SVEC &FD_CACHE::sv_dr1() {
    prepare_svecs();
    return sv_dr1_;
}
SVEC &FD_CACHE::sv_dr2() {
    prepare_svecs();
    return sv_dr2_;
}
SVEC &FD_CACHE::sv_ds1() {
    prepare_svecs();
    return sv_ds1_;
}
SVEC &FD_CACHE::sv_ds2() {
    prepare_svecs();
    return sv_ds2_;
}
double FD_CACHE::dr() {
    prepare_svecs();
    return dr_;
}
double FD_CACHE::ds() {
    prepare_svecs();
    return ds_;
}

BOUNDARY *FD_CACHE::bdry() const { return owner_->boundary(); }

void FD_CACHE::differences(vector const &f0, vector const &fr1, vector const &fr2, vector const &fs1,
                           vector const &fs2, vector &fu, vector &fv) {
    // One-sided, second order.
    vector fr = (4.0 * fr1 - fr2 - 3.0 * f0) / (2.0 * dr_);
    vector fs = (4.0 * fs1 - fs2 - 3.0 * f0) / (2.0 * ds_);
    bdry()->drs_to_duv(fr, fs, fu, fv);
}

int FD_CACHE::surface_3rd_derivs(vector &Puuu, vector &Puuv, vector &Puvv, vector &Pvvv) {
    prepare_svecs();
    if (dr_ == null)
        return 0;
    SVEC *pts[5] = {owner_, &sv_dr1_, &sv_dr2_, &sv_ds1_, &sv_ds2_};
    // One point lacking second derivatives spoils the differences, so the method stops before
    // writing any output.
    for (SVEC *p : pts)
        if (p->prepare_data(2) < 2)
            return 0;
    vector a, b, c, d;
    differences(owner_->Puu(), sv_dr1_.Puu(), sv_dr2_.Puu(), sv_ds1_.Puu(), sv_ds2_.Puu(), Puuu, a);
    differences(owner_->Pvv(), sv_dr1_.Pvv(), sv_dr2_.Pvv(), sv_ds1_.Pvv(), sv_ds2_.Pvv(), b, Pvvv);
    differences(owner_->Puv(), sv_dr1_.Puv(), sv_dr2_.Puv(), sv_ds1_.Puv(), sv_ds2_.Puv(), c, d);
    // Puuv comes out twice, as the v derivative of Puu and the u derivative of Puv, and the two
    // estimates are averaged. Puvv is treated alike.
    Puuv = 0.5 * (a + c);
    Puvv = 0.5 * (b + d);
    return 1;
}

int FD_CACHE::normal_1st_derivs(vector &Nu, vector &Nv) {
    prepare_svecs();
    if (dr_ == null)
        return 0;
    SVEC *pts[5] = {owner_, &sv_dr1_, &sv_dr2_, &sv_ds1_, &sv_ds2_};
    for (SVEC *p : pts) {
        unit_vector const &n = p->N();
        // A zero normal means that no direction is defined there, and a difference taken with it
        // would be meaningless.
        if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0)
            return 0;
    }
    differences(owner_->N(), sv_dr1_.N(), sv_dr2_.N(), sv_ds1_.N(), sv_ds2_.N(), Nu, Nv);
    return 1;
}

int FD_CACHE::normal_2nd_derivs(vector &Nuu, vector &Nuv, vector &Nvv) {
    prepare_svecs();
    if (dr_ == null)
        return 0;
    SVEC *pts[5] = {owner_, &sv_dr1_, &sv_dr2_, &sv_ds1_, &sv_ds2_};
    vector Nd[5][2];
    for (int i = 0; i < 5; ++i) {
        unit_vector n;
        if (pts[i]->normals(n, Nd[i], 1, NULL_REF, -1) <= 0)
            return 0;
    }
    vector a, b;
    differences(Nd[0][0], Nd[1][0], Nd[2][0], Nd[3][0], Nd[4][0], Nuu, a);
    differences(Nd[0][1], Nd[1][1], Nd[2][1], Nd[3][1], Nd[4][1], b, Nvv);
    // a is the v derivative of Nu and b the u derivative of Nv; both estimate the same mixed
    // derivative.
    Nuv = 0.5 * (a + b);
    return 1;
}
