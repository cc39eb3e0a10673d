#pragma once
// BDRY_CACHE: the derivatives of a surface point on a boundary rewritten in the boundary's
// coordinates (r along, s across), with M = Pr × Ps and its derivatives. From the lowest
// derivative of M that does not vanish it finds the limiting normal at a degenerate boundary
// (a sphere's pole, a cone's apex), its first and second derivatives, the kind of singularity,
// the parameter direction of a space direction and the normal curvature there. Owned by its
// point, filled on demand and marked stale when the point moves.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/vector.h"

class BDRY_CACHE {
    SVEC *owner_;
    int nd_;       // orders of (r, s) derivatives held, 0..5; -1 stale
    int nn_;       // orders of normal derivatives held, 0..2; -1 stale
    par_pos rs_;
    vector P_[20];  // Pr, Ps; Prr, Prs, Pss; ... ; Prrrrr ... Psssss
    vector M_[15];  // M; Mr, Ms; Mrr, Mrs, Mss; Mrrr ... Msss; Mrrrr ... Mssss
    vector Nv_[6];  // N, Nr, Ns, Nss, Nrs, Nrr

    int make(int n);
    int make_normals(int n);
    void prepare_normals(int n) {
        if (nn_ < n)
            nn_ = make_normals(n);
    }

    vector const &M() const { return M_[0]; }
    vector const &Mr() const { return M_[1]; }
    vector const &Ms() const { return M_[2]; }
    vector const &Mrr() const { return M_[3]; }
    vector const &Mrs() const { return M_[4]; }
    vector const &Mss() const { return M_[5]; }
    vector const &Mrrr() const { return M_[6]; }
    vector const &Mrrs() const { return M_[7]; }
    vector const &Mrss() const { return M_[8]; }
    vector const &Msss() const { return M_[9]; }
    vector const &Mrrrr() const { return M_[10]; }
    vector const &Mrrrs() const { return M_[11]; }
    vector const &Mrrss() const { return M_[12]; }
    vector const &Mrsss() const { return M_[13]; }
    vector const &Mssss() const { return M_[14]; }
    vector const &N() const { return Nv_[0]; }
    vector const &Nr() const { return Nv_[1]; }
    vector const &Ns() const { return Nv_[2]; }
    vector const &Nss() const { return Nv_[3]; }
    vector const &Nrs() const { return Nv_[4]; }
    vector const &Nrr() const { return Nv_[5]; }

public:
    explicit BDRY_CACHE(SVEC *owner);

    void overwrite() { nd_ = nn_ = -1; }
    void prepare(int n) {
        if (nd_ < n)
            nd_ = make(n);
    }
    int n_derivs() const { return nd_; }

    par_pos const &rs();
    vector const &Pr();
    vector const &Ps();
    vector const &Prr();
    vector const &Prs();
    vector const &Pss();
    vector const &Prrr();
    vector const &Prrs();
    vector const &Prss();
    vector const &Psss();
    vector const &Prrrr();
    vector const &Prrrs();
    vector const &Prrss();
    vector const &Prsss();
    vector const &Pssss();
    vector const &Prrrrr();
    vector const &Prrrrs();
    vector const &Prrrss();
    vector const &Prrsss();
    vector const &Prssss();
    vector const &Psssss();

    SVEC *svec() const { return owner_; }
    BOUNDARY *bdry() const;

    // The limiting unit normal and its u, v derivatives to order n (at most 2) in Nd: Nu, Nv,
    // Nuu, Nuv, Nvv. Answers the orders delivered; the normal is unset (null components) when
    // too few derivatives were available to form it.
    int normals(vector &Nout, vector *Nd, int n, int &n_accurate = NULL_REF);
    vector cross_boundary_direction();
    // (null, null) for a direction that does not lead into the surface at this r.
    par_vec degenerate_direction(vector const &d);
    double degenerate_kn(vector const &d);
    SVEC_TYPE get_svec_type();
};
