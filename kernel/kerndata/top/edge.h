#pragma once
// EDGE: a bounded piece of one curve between two vertices. Edge parameters are the curve's
// for a forward edge and their negations for a reversed one; the edge's range in them is
// computed on demand and may be cached.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kerndata/top/owned_box.h"

class COEDGE;
class CURVE;
class VERTEX;

ENTITY_DECLARATIONS(EDGE, 1)

void EDGE_anchor();

class EDGE : public ENTITY {
    VERTEX *start_ptr_;
    VERTEX *end_ptr_;
    COEDGE *coedge_ptr_;
    CURVE *geometry_ptr_;
    int sense_data_;
    owned_box box_;
    interval *param_range_ptr_;

    ENTITY_FUNCTIONS(EDGE)

public:
    EDGE();
    // The curve gets one use; each vertex that records no edge yet records this one.
    EDGE(VERTEX *start, VERTEX *end, CURVE *curve, int sense);
    // Each object owns its caches; make_copy clears the copy's.
    EDGE(EDGE const &other);
    EDGE &operator=(EDGE const &other);

    VERTEX *start() const { return start_ptr_; }
    VERTEX *end() const { return end_ptr_; }
    COEDGE *coedge() const { return coedge_ptr_; }
    CURVE *geometry() const { return geometry_ptr_; }
    int sense() const { return sense_data_; }
    box *bound() const { return box_.get(); }
    ENTITY *owner() const override;

    // The coordinates of the start (end) vertex's point; NULL_REF without one.
    position const &start_pos() const;
    position const &end_pos() const;

    // The range in edge parameters. The const form never caches; the other caches what it
    // computes, except while no board can record the change.
    interval param_range() const;
    interval param_range();
    parameter start_param() const;
    parameter start_param();
    parameter end_param() const;
    parameter end_param();
    // With a stored range: whether it equals r, changing nothing. Else stores r when its ends
    // lie within resabs of the vertices' points on the curve: 1 stored, 0 refused.
    int set_param_range(interval const &r);
    // Whether a range is stored (cached or set), which a copy would copy.
    bool param_range_stored() const { return param_range_ptr_ != nullptr; }

    void set_start(VERTEX *v);
    void set_end(VERTEX *v);
    void set_sense(int s);
    void set_coedge(COEDGE *c);
    void set_geometry(CURVE *c);
    void set_bound(box *b);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~EDGE() override;
    void fixup_copy(ENTITY *copy) const;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
    void drop_param_range();
    interval compute_param_range() const;
};
