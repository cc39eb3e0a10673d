#pragma once
// ATTRIB_LOP_EDGE: what an edge becomes during a local operation. Fixed (the edge keeps its
// geometry), prespecified (the operation gives the curve) or intersected (candidates from the
// two new surfaces until one is chosen). Transient: saving, restoring and copying one raise
// LOP_TWK_BAD_OP_ON_ATT at once; only the copy history makes works.

#include "facemover/api/edge_convexity.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kernutil/vector/box.h"

class COEDGE;
class CURVE;
class EDGE;
class PCURVE;
class SURFACE;
class curve;
class surf_surf_int;

enum ATTRIB_LOP_EDGE_dir : int {
    lop_edge_dir_forward = 0,
    lop_edge_dir_reversed = 1,
    lop_edge_dir_unknown = 2,
};

ENTITY_DECLARATIONS(ATTRIB_LOP_EDGE, 3)

class ATTRIB_LOP_EDGE : public ATTRIB_SYS {
    COEDGE *coed_[2] = {nullptr, nullptr};
    LOP_EDGE_cvty convexity_ = cvty_unknown;
    int fixed_ = 0;
    int prespecified_ = 0;
    int kill_me_ = 0;
    int resolved_ = 0;
    SURFACE *sf_[2] = {nullptr, nullptr};
    box bx_;
    surf_surf_int *sf_sf_int_ = nullptr;
    CURVE *cu_ = nullptr;
    ATTRIB_LOP_EDGE_dir dir_ = lop_edge_dir_forward;
    PCURVE *pcu_[2] = {nullptr, nullptr};

    ENTITY_FUNCTIONS(ATTRIB_LOP_EDGE)

public:
    // The fixed edge; with a null owner (restore, history copies) only the defaults.
    explicit ATTRIB_LOP_EDGE(ENTITY *owner = nullptr);
    // The prespecified edge: cu limited to b when its range is unbounded or empty.
    ATTRIB_LOP_EDGE(ENTITY *owner, CURVE *cu, ATTRIB_LOP_EDGE_dir dir, box const &b);
    // The intersected edge: the candidates of s0 and s1 within b; when that fails ok is 0 and
    // the error is the pending one (lop_error), none left.
    ATTRIB_LOP_EDGE(ENTITY *owner, COEDGE *c0, SURFACE *s0, COEDGE *c1, SURFACE *s1, box const &b, int &ok);
    // The follower of an edge whose end vertex is undecided: from's state and candidates (curves
    // only) on the next coedges round; ok 0 when copying fails (the error pending).
    ATTRIB_LOP_EDGE(ENTITY *owner, ATTRIB_LOP_EDGE const &from, int &ok);
    // Refused.
    explicit ATTRIB_LOP_EDGE(ATTRIB_LOP_EDGE const *other);
    ATTRIB_LOP_EDGE(ATTRIB_LOP_EDGE const &other);
    ATTRIB_LOP_EDGE &operator=(ATTRIB_LOP_EDGE const &other);

    EDGE *edge() const;
    COEDGE *coed(int i) const { return i == 0 || i == 1 ? coed_[i] : nullptr; }
    SURFACE *sf(int i) const { return i == 0 || i == 1 ? sf_[i] : nullptr; }
    PCURVE *pcu(int i) const { return i == 0 || i == 1 ? pcu_[i] : nullptr; }
    LOP_EDGE_cvty convexity() const { return convexity_; }
    int fixed() const { return fixed_; }
    int prespecified() const { return prespecified_; }
    int kill_me() const { return kill_me_; }
    int resolved() const { return resolved_; }
    box const &bx() const { return bx_; }
    surf_surf_int *sf_sf_int() const { return sf_sf_int_; }
    CURVE *cu() const { return cu_; }
    ATTRIB_LOP_EDGE_dir dir() const { return dir_; }

    // 1 when resolved, else the candidates up to the first without a curve.
    int no_of_geom_curves() const;
    curve const *geom_curve(int i) const;
    // c the owner's first coedge (side 0) or its partner (side 1); any other coedge: 0.
    int set_pcurve(COEDGE *c, PCURVE *p);
    // Stores the candidate equal to the chosen curve; reverse negates the result.
    int resolve(CURVE *chosen, int reverse);
    void save_cu(int i);
    void save_pcu(int i, int side);
    void set_kill_me();
    void cleanup();
    void lose() override;
    // The uses of the held geometry follow roll back and forward.
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

    // Refused.
    ATTRIB_LOP_EDGE *copy() const;
    bool operator==(ATTRIB_LOP_EDGE const &other) const;

protected:
    ~ATTRIB_LOP_EDGE() override;

private:
    void set_convexity();
    void make_candidates();
    void copy_from(ATTRIB_LOP_EDGE const &from);
};

ATTRIB_LOP_EDGE *find_lop_attrib(EDGE *edge);
// The candidates of a changing edge; 1 and the own curve for any other.
int n_curves(EDGE *e);
curve const &get_curve(EDGE *e, int i);
LOP_EDGE_cvty get_convexity(EDGE *e);
