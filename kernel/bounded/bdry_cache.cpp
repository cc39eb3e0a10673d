/*
 * Rewrites a surface point's u, v derivatives in boundary coordinates and draws the singularity
 * type, limiting normal and curvature from them. The owner supplies the derivatives, make fills P_
 * and then M_ order by order, and make_normals builds Nv_ from M_. The prepare calls compute only
 * what is not yet held, and may end with fewer orders than asked for, so nd_ and nn_ tell what may
 * be read. Both counters stand until overwrite resets them.
 */
#include "kernel/bounded/bdry_cache.h"

#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Row n, column k is n choose k; the sums in make read rows 0 to 4.
int const binomial[6][6] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0},  {1, 2, 1, 0, 0, 0},
                            {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0}, {1, 5, 10, 10, 5, 1}};

// Where the derivative with i r's and j s's sits: P from order 1, M from order 0.
int p_index(int i, int j) {
    // Prs has i = 1, j = 1: order 2, and 2 * 3 / 2 - 1 + 1 = 3, so P_[3].
    int o = i + j;
    return o * (o + 1) / 2 - 1 + j;
}
int m_index(int i, int j) {
    // Mss has i = 0, j = 2: 2 * 3 / 2 + 2 = 5, so M_[5].
    int o = i + j;
    return o * (o + 1) / 2 + j;
}

vector unset_vector() { return vector(null, null, null); }

}  // namespace

BDRY_CACHE::BDRY_CACHE(SVEC *owner) : owner_(owner), nd_(-1), nn_(-1), rs_(null, null) {}

BOUNDARY *BDRY_CACHE::bdry() const { return owner_->boundary(); }

// Answers the order now held, which prepare stores in nd_. Orders already held are kept and only
// the missing ones computed.
int BDRY_CACHE::make(int n) {
    BOUNDARY *b = bdry();
    if (!b)
        return nd_ < 0 ? -1 : nd_;
    int held = nd_;
    if (held < 0) {
        rs_ = b->uv_to_rs(owner_->uv());
        held = 0;
    }
    if (n < 1)
        return 0;
    // P_ ends at order 5, so no more is asked for; if the owner delivers fewer, n drops to that.
    int k = owner_->prepare_data(n < 5 ? n : 5, -1);
    if (k < n)
        n = k;
    for (int o = held + 1; o <= n; ++o) {
        switch (o) {
        case 1:
            b->duv_to_drs(owner_->Pu(), owner_->Pv(), P_[0], P_[1]);
            break;
        case 2:
            b->dduv_to_ddrs(owner_->Puu(), owner_->Puv(), owner_->Pvv(), P_[2], P_[3], P_[4]);
            break;
        case 3:
            b->ddduv_to_dddrs(owner_->Puuu(), owner_->Puuv(), owner_->Puvv(), owner_->Pvvv(), P_[5], P_[6], P_[7],
                              P_[8]);
            break;
        case 4:
            b->dddduv_to_ddddrs(owner_->Puuuu(), owner_->Puuuv(), owner_->Puuvv(), owner_->Puvvv(),
                                owner_->Pvvvv(), P_[9], P_[10], P_[11], P_[12], P_[13]);
            break;
        default:
            b->ddddduv_to_dddddrs(owner_->derivative(5, 1), owner_->derivative(5, 2), owner_->derivative(5, 3),
                                  owner_->derivative(5, 4), owner_->derivative(5, 5), owner_->derivative(5, 6),
                                  P_[14], P_[15], P_[16], P_[17], P_[18], P_[19]);
            break;
        }
        // M = Pr × Ps to order o - 1 by the Leibniz rule.
        int q = o - 1;
        // Both factors have order o at most, so P_ already holds them. For Mr (i = 1, j = 0) the
        // terms are Pr × Prs and Prr × Ps, each with weight 1.
        for (int j = 0; j <= q; ++j) {
            int i = q - j;
            vector m(0.0, 0.0, 0.0);
            for (int a = 0; a <= i; ++a)
                for (int c = 0; c <= j; ++c) {
                    double w = binomial[i][a] * binomial[j][c];
                    m = m + w * (P_[p_index(a + 1, c)] * P_[p_index(i - a, j - c + 1)]);
                }
            M_[m_index(i, j)] = m;
        }
    }
    return n;
}

par_pos const &BDRY_CACHE::rs() {
    prepare(0);
    return rs_;
}

// The slot is returned even when prepare fell short of the order; n_derivs tells whether it was
// filled.
#define OBRI_BDRY_CACHE_P(name, order, idx) \
    vector const &BDRY_CACHE::name() {      \
        prepare(order);                     \
        return P_[idx];                     \
    }
OBRI_BDRY_CACHE_P(Pr, 1, 0)
OBRI_BDRY_CACHE_P(Ps, 1, 1)
OBRI_BDRY_CACHE_P(Prr, 2, 2)
OBRI_BDRY_CACHE_P(Prs, 2, 3)
OBRI_BDRY_CACHE_P(Pss, 2, 4)
OBRI_BDRY_CACHE_P(Prrr, 3, 5)
OBRI_BDRY_CACHE_P(Prrs, 3, 6)
OBRI_BDRY_CACHE_P(Prss, 3, 7)
OBRI_BDRY_CACHE_P(Psss, 3, 8)
OBRI_BDRY_CACHE_P(Prrrr, 4, 9)
OBRI_BDRY_CACHE_P(Prrrs, 4, 10)
OBRI_BDRY_CACHE_P(Prrss, 4, 11)
OBRI_BDRY_CACHE_P(Prsss, 4, 12)
OBRI_BDRY_CACHE_P(Pssss, 4, 13)
OBRI_BDRY_CACHE_P(Prrrrr, 5, 14)
OBRI_BDRY_CACHE_P(Prrrrs, 5, 15)
OBRI_BDRY_CACHE_P(Prrrss, 5, 16)
OBRI_BDRY_CACHE_P(Prrsss, 5, 17)
OBRI_BDRY_CACHE_P(Prssss, 5, 18)
OBRI_BDRY_CACHE_P(Psssss, 5, 19)
#undef OBRI_BDRY_CACHE_P

// ---- classification

SVEC_TYPE BDRY_CACHE::get_svec_type() {
    BOUNDED_SURFACE *bs = owner_->bsf();
    if (!bs || !bdry())
        return SVEC_BADLY_SINGULAR;
    double const typical = bs->typical_Pu_x_Pv();
    auto acc = [bs](double x) { return acceptable_normal_length(x, *bs); };
    // A typical size of 0 or less gives g = 0, which keeps sqrt off negative values and lets any
    // positive length pass the tests scaled by g.
    double const g = 2e-8 * sqrt(typical > 0.0 ? typical : 0.0);
    int const na = owner_->n_accurate_derivs();
    // k becomes 1 when M itself is usable, 3 when Ms leads and 4 when Mss does; 0 means not
    // settled.
    int k = 0;
    prepare(2);
    int n = nd_;
    if (n < 1)
        return SVEC_BADLY_SINGULAR;
    double m0 = M().len();
    // M's first derivatives need surface derivatives of order 2 and its second ones order 3; those
    // not available count as length 0.
    double mr = n >= 2 ? Mr().len() : 0.0;
    double ms = n >= 2 ? Ms().len() : 0.0;
    bool decided = false;
    if (acc(100.0 * m0) && (n < 2 || g * D3_max(mr, ms) < m0)) {
        k = 1;
        decided = true;
    }
    // k stays 0 here: a dominant Mr skips the next tests and leaves the choice to the size
    // comparisons below.
    if (!decided && na >= 2 && acc(0.01 * mr) && 2e-8 * ms < mr)
        decided = true;
    if (!decided && n > 1 && acc(0.01 * ms)) {
        k = 3;
        decided = true;
    }
    if (!decided) {
        prepare(3);
        n = nd_;
        double mrr = n >= 3 ? Mrr().len() : 0.0;
        double mrs = n >= 3 ? Mrs().len() : 0.0;
        double mss = n >= 3 ? Mss().len() : 0.0;
        double mx = D3_max(mrr, mrs, mss);
        if (n > 1 && (acc(ms) || acc(mr)) && (n < 3 || g * mx < ms))
            k = 3;
        else if ((na < 3 || 2e-8 * mss >= mrr) && (na < 3 || 2e-8 * mss >= mrs) && n > 2 && acc(mss))
            k = 4;
    }
    // The fallback compares bare lengths with no acceptance test. Since ms > m0 makes ms positive
    // and mss is tested for 0 first, neither quotient divides by zero. With m0 = 0, mr = 1, ms =
    // 2, Mrr of length 3 and mss = 4, 3/4 > 1/2 gives type 3.
    if (k == 0) {
        prepare(3);
        n = nd_;
        double mss = n >= 3 ? Mss().len() : 0.0;
        if (n > 1 && ms > m0) {
            if (n < 3 || mss == 0.0 || (n >= 3 && Mrr().len() / mss > mr / ms))
                k = 3;
        }
        if (k == 0) {
            if (n > 2 && mss > m0)
                k = 4;
            else if (m0 > 0.0)
                k = 1;
        }
    }
    if (k == 0)
        return SVEC_BADLY_SINGULAR;
    return static_cast<SVEC_TYPE>(k);
}

// ---- the limiting normal

int BDRY_CACHE::make_normals(int n) {
    SVEC_TYPE t = owner_->type();
    if (t != SVEC_SINGULAR_FIRST && t != SVEC_SINGULAR_SECOND)
        return -1;
    BOUNDARY *b = bdry();
    if (!b)
        return -1;
    // G = M / s (type 3) or 2 M / s² (type 4) tends to a limit along the normal; its derivatives
    // come from M's.
    int const extra = t == SVEC_SINGULAR_FIRST ? 2 : 3;
    // The limit itself takes extra orders and each order of its derivatives one more: type 4 with
    // n = 2 asks for 5, the most P_ holds.
    prepare(n + extra);
    int d = nd_;
    if (d < extra) {
        Nv_[0] = unset_vector();
        return -1;
    }
    vector const zero(0.0, 0.0, 0.0);
    vector G = zero, Gr = zero, Gs = zero, Grr = zero, Grs = zero, Gss = zero;
    if (t == SVEC_SINGULAR_FIRST) {
        // M vanishes at s = 0, so M / s = Ms + s Mss / 2 + s² Msss / 6 + ..., whose s derivatives
        // at 0 are Mss / 2 and Msss / 3.
        G = Ms();
        if (d >= 3) {
            Gr = Mrs();
            Gs = Mss() / 2.0;
        }
        if (d >= 4) {
            Grr = Mrrs();
            Grs = Mrss() / 2.0;
            Gss = Msss() / 3.0;
        }
    } else {
        // Likewise 2 M / s² = Mss + s Msss / 3 + s² Mssss / 12 + ..., which gives the divisors 3
        // and 6.
        G = Mss();
        if (d >= 4) {
            Gr = Mrss();
            Gs = Msss() / 3.0;
        }
        if (d >= 5) {
            Grr = Mrrss();
            Grs = Mrsss() / 3.0;
            Gss = Mssss() / 6.0;
        }
    }
    if (nn_ < 0) {
        double q = G.len();
        if (q == 0.0) {
            Nv_[0] = unset_vector();
            return -1;
        }
        vector N0 = G / q;
        // Across a type-3 boundary M changes sign with s; the interior is at s < 0 when the
        // surface is not on the left.
        if (t == SVEC_SINGULAR_FIRST && !b->sf_on_left())
            N0 = -N0;
        // A type-4 normal needs no turn, because s² has the same sign on both sides.
        Nv_[0] = N0;
    }
    vector const N0 = Nv_[0];
    // L is a signed length, negative when N0 was turned, so G = L N holds either way and the
    // formulas below need no sign case.
    double const L = N0 % G;
    if (d == extra)
        return 0;
    if (nn_ < 1) {
        // From Gr = Lr N + L Nr with Lr = N % Gr: taking out the part along N leaves L Nr.
        Nv_[1] = (Gr - (N0 % Gr) * N0) / L;
        Nv_[2] = (Gs - (N0 % Gs) * N0) / L;
    }
    if (d == extra + 1)
        return 1;
    if (nn_ < 2) {
        vector const &Nr_ = Nv_[1], &Ns_ = Nv_[2];
        double Lr = N0 % Gr, Ls = N0 % Gs;
        // Differentiating L = N % G twice, then solving Grr = Lrr N + 2 Lr Nr + L Nrr for Nrr, and
        // in the same way for the others.
        double Lrr = Nr_ % Gr + N0 % Grr, Lrs = Nr_ % Gs + N0 % Grs, Lss = Ns_ % Gs + N0 % Gss;
        Nv_[5] = (Grr - Lrr * N0 - 2.0 * Lr * Nr_) / L;
        Nv_[4] = (Grs - Lrs * N0 - Lr * Ns_ - Ls * Nr_) / L;
        Nv_[3] = (Gss - Lss * N0 - 2.0 * Ls * Ns_) / L;
    }
    return 2;
}

int BDRY_CACHE::normals(vector &Nout, vector *Nd, int n, int &n_accurate) {
    prepare_normals(n);
    if (nn_ < n)
        n = nn_;
    if (!is_null_ref(n_accurate)) {
        SVEC_TYPE t = owner_->type();
        // The normal uses up this many orders of surface derivatives: with 5 accurate ones, type 3
        // leaves 3.
        int less = t == SVEC_SINGULAR_FIRST ? 2 : (t == SVEC_SINGULAR_SECOND ? 3 : 1);
        n_accurate = owner_->n_accurate_derivs() - less;
    }
    Nout = nn_ >= 0 ? Nv_[0] : unset_vector();
    // 0 is answered for a normal alone and for an unset one alike; only the components of Nout
    // tell them apart.
    if (n <= 0)
        return 0;
    BOUNDARY *b = bdry();
    // Nd needs room for two vectors at order 1 and five at order 2.
    b->drs_to_duv(Nr(), Ns(), Nd[0], Nd[1]);
    if (n == 1)
        return 1;
    b->ddrs_to_dduv(Nrr(), Nrs(), Nss(), Nd[2], Nd[3], Nd[4]);
    return 2;
}

vector BDRY_CACHE::cross_boundary_direction() {
    BOUNDARY *b = bdry();
    if (!b)
        return null_vector;
    prepare(1);
    // The interior lies at s > 0 when the surface is on the left, so the answer points out of the
    // surface on either side. It has the length of Ps, not unit length.
    return b->sf_on_left() ? -P_[1] : P_[1];
}

par_vec BDRY_CACHE::degenerate_direction(vector const &d) {
    BOUNDARY *b = bdry();
    if (!b)
        return par_vec(null, null);
    prepare(1);
    if (nd_ < 1)
        return par_vec(null, null);
    vector const &Ps_ = P_[1];
    double pp = Ps_ % Ps_;
    if (pp == 0.0 || !VEC_parallel(d, Ps_, resabs))
        return par_vec(null, null);
    // d runs along Ps, so the r part is 0. With Ps = (0, 0, 2) and d = (0, 0, 6) the s part is 12
    // / 4 = 3, and 3 Ps gives d back.
    return b->rs_to_uv(par_vec(0.0, (Ps_ % d) / pp));
}

double BDRY_CACHE::degenerate_kn(vector const &d) {
    BOUNDARY *b = bdry();
    BOUNDED_SURFACE *bs = owner_->bsf();
    if (!b || !bs)
        return null;
    prepare(2);
    if (nd_ < 2)
        return null;
    vector const &Ps_ = P_[1];
    double pp = Ps_ % Ps_, dd = d % d;
    if (pp > 0.0 && dd > 0.0 && VEC_parallel(d, Ps_, resabs)) {
        double dp = d % Ps_;
        // The length of d cancels out: with N % Pss = 4 and d = Ps of length 2, this is 4 * 16 /
        // (16 * 4) = 1.
        return (owner_->N() % P_[4]) * dp * dp / (pp * pp * dd);
    }
    // Whether the normal turns along the boundary.
    bool have_w = false;
    vector w;
    prepare_normals(1);
    if (nn_ >= 1) {
        w = Nv_[1];
        have_w = true;
    } else {
        // With no limiting normal derivatives held, the owner's own u, v ones are converted; only
        // the r part, w, is used.
        unit_vector Nn;
        vector Nd[2];
        if (owner_->normals(Nn, Nd, 1, NULL_REF, -1) > 0) {
            vector ws;
            b->duv_to_drs(Nd[0], Nd[1], w, ws);
            have_w = true;
        }
    }
    // A normal that stays constant along the boundary gives 0. If w could not be found at all, the
    // normal is taken to turn.
    if (have_w && VEC_zero(w, owner_->type() == SVEC_SINGULAR_SECOND ? 1e-4 : 1e-6))
        return 0.0;
    // It does: the curvature grows without bound towards the point; its sign from just inside.
    par_box const &box = bs->range();
    // The step in s is a millionth of the parameter range, so a range of 2 gives 2e-6; its sign
    // leads into the surface.
    double h = 1e-6 * (b->u_boundary() ? box.v_range() : box.u_range()).length();
    if (!b->sf_on_left())
        h = -h;
    par_pos rs0 = rs();
    SVEC inside(bs, b->rs_to_uv(par_pos(rs0.u, rs0.v + h)), 99, 99);
    double k = inside.kn(d);
    // Only the sign of k counts, and a k of exactly 0 gives the negative value.
    return k > 0.0 ? d3_large_value : -d3_large_value;
}
