#pragma once
// Shadow topology: the candidate coedges, edges and vertices the loop search builds beside the
// body. They are ordinary topology entities linked as a body's would be, so the usual queries
// work on them; only their parents' data is ever saved or copied.

#include "facemover/api/edge_convexity.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"

class APOINT;
class SURFACE;
class TWEAK;
class curve;
class LOP_EDGE;
class LOP_VERTEX;

enum LOP_curp_on_edge : int {
    curp_before_start = 0,
    curp_at_start = 1,
    curp_inside = 2,
    curp_outside = 3,
    curp_at_end = 4,
    curp_after_end = 5,
    curp_at_closed_vertex = 6,
    curp_off_curve = 7,
};

enum LOP_edge_compare : int {
    edges_interfere = 0,
    edges_same = 1,
    edges_apart = 2,
    edges_overlap = 3,
    edges_touch = 4,
    edges_undecided = 5,
    edges_other_curve = 6,
};

// A point on a curve: the curve bounded over its whole range and an evaluation there.
class lop_curp {
    BOUNDED_CURVE bcu_;
    CVEC cv_;

public:
    lop_curp();
    explicit lop_curp(curve const &c);
    lop_curp(curve const &c, double t);
    // A parameter equal to null is the curve's parameter of p.
    lop_curp(curve const &c, position const &p, double t);
    lop_curp(lop_curp const &other);
    lop_curp &operator=(lop_curp const &other);

    curve const &cu() const;
    double t() const;
    position const &P();
};

ENTITY_DECLARATIONS(LOP_COEDGE, 2)
ENTITY_DECLARATIONS(LOP_EDGE, 2)
ENTITY_DECLARATIONS(LOP_VERTEX, 2)

class LOP_COEDGE : public COEDGE {
    COEDGE *body_coedge_ = nullptr;
    SURFACE *sf_ = nullptr;
    int face_sense_ = 0;
    TWEAK *tweak_ = nullptr;
    double score_ = -HUGE_VAL;
    // Read only after score stored a value; zero until then so that copies are defined.
    int score_by_convexity_ = 0;

    ENTITY_FUNCTIONS(LOP_COEDGE)

public:
    LOP_COEDGE();
    LOP_COEDGE(EDGE *e, int sense, COEDGE *previous, COEDGE *next, COEDGE *body_coedge, SURFACE *sf,
               int face_sense, TWEAK *t);
    LOP_COEDGE(LOP_COEDGE const &other) = default;
    LOP_COEDGE &operator=(LOP_COEDGE const &other) = default;

    LOP_COEDGE *lop_next() const { return static_cast<LOP_COEDGE *>(next()); }
    LOP_COEDGE *lop_previous() const { return static_cast<LOP_COEDGE *>(previous()); }
    LOP_COEDGE *lop_partner() const { return static_cast<LOP_COEDGE *>(partner()); }
    LOP_EDGE *lop_edge() const;
    LOP_VERTEX *lop_start() const;
    LOP_VERTEX *lop_end() const;
    COEDGE *body_coedge() const { return body_coedge_; }
    SURFACE *sf() const { return sf_; }
    void set_sf(SURFACE *s) { sf_ = s; }
    int face_sense() const { return face_sense_; }
    TWEAK *tweak() const { return tweak_; }
    int score_by_convexity() const { return score_by_convexity_; }
    void set_score_by_convexity(int s) { score_by_convexity_ = s; }

    // The candidate of the body loop's start coedge, back over the chain; null when the chain
    // ends first.
    LOP_COEDGE *lop_loop_start() const;
    // Accepts (1) or rejects (0) this candidate after its predecessors.
    int check();
    // The cached score, computed first when missing or made in the other mode.
    double &score();
    // 1 when the score holds a computed value (0.0 or more).
    int score_computed() const { return score_ >= 0.0; }

    int check_against_lateral();
    int check_against_previous();
    int check_against_first();
    int check_against_partner();
    int check_closed_duplication();
    int check_closed_ptinloop(int keep_test);

    // The lateral test of one coedge arriving at the body vertex v (for the vertex scan).
    int lateral_test(COEDGE *x);

    int apply_transform(transf const &t, ENTITY_LIST &list, int flag) override;

protected:
    ~LOP_COEDGE() override;
};

class LOP_EDGE : public EDGE {
    double start_p_;
    double end_p_;
    LOP_EDGE_cvty cvty_ = cvty_unknown;

    ENTITY_FUNCTIONS(LOP_EDGE)

public:
    LOP_EDGE();
    LOP_EDGE(VERTEX *start, VERTEX *end, CURVE *cu, int sense);
    explicit LOP_EDGE(EDGE *e);
    LOP_EDGE(LOP_EDGE const &other) = default;
    LOP_EDGE &operator=(LOP_EDGE const &other) = default;

    LOP_VERTEX *lop_start() const;
    LOP_VERTEX *lop_end() const;
    LOP_COEDGE *lop_coedge() const { return static_cast<LOP_COEDGE *>(coedge()); }
    curve const &cu() const;
    int closed() const { return start() == end(); }
    int geom_periodic() const;

    double start_p();
    double end_p();
    void lop_param();
    void unset_p();
    LOP_EDGE_cvty cvty();
    interval true_param_range(int extend_high);
    LOP_curp_on_edge curp_on_edge(lop_curp *p);

    int operator>(lop_curp &p);
    int operator>=(lop_curp &p);
    int operator<(lop_curp &p);
    int operator<=(lop_curp &p);
    int operator|(lop_curp &p);
    int operator||(lop_curp &p);

    int degenerate_edge() const;
    LOP_edge_compare edge_compare(LOP_EDGE &other);
    LOP_edge_compare edge_intersect(LOP_EDGE &other, VERTEX *v);
    int edge_interference_check(LOP_EDGE &other, VERTEX *v);

    int apply_transform(transf const &t, ENTITY_LIST &list, int flag) override;

protected:
    ~LOP_EDGE() override;
};

class LOP_VERTEX : public VERTEX {
    ENTITY_FUNCTIONS(LOP_VERTEX)

public:
    LOP_VERTEX();
    explicit LOP_VERTEX(APOINT *p);
    explicit LOP_VERTEX(position const &p);
    LOP_VERTEX(LOP_VERTEX const &other) = default;
    LOP_VERTEX &operator=(LOP_VERTEX const &other) = default;

    int apply_transform(transf const &t, ENTITY_LIST &list, int flag) override;

protected:
    ~LOP_VERTEX() override;
};

// Does nothing: where a replaced entity hands over to its replacement.
void lop_move_attrib(ENTITY *from, ENTITY *to);

LOP_EDGE_cvty lop_calc_convexity(LOP_EDGE *edge);
