#pragma once
// COEDGE: one use of an edge by a loop or a wire, with its own direction along the edge and,
// on a face, its curve in the face surface's parameter space. The coedges on one edge form a
// circular partner list. The setters do nothing for an unchanged value.

#include "kernel/kerndata/data/entity.h"

class EDGE;
class LOOP;
class PCURVE;
class SHELL;
class VERTEX;
class WIRE;

ENTITY_DECLARATIONS(COEDGE, 1)

void COEDGE_anchor();

class COEDGE : public ENTITY {
    COEDGE *next_ptr_;
    COEDGE *previous_ptr_;
    COEDGE *partner_ptr_;
    EDGE *edge_ptr_;
    int sense_data_;
    ENTITY *owner_ptr_;
    PCURVE *geometry_ptr_;

    ENTITY_FUNCTIONS(COEDGE)

public:
    COEDGE();
    // Joins the edge's partner list right after the edge's coedge (or becomes the edge's
    // coedge); links itself after previous and before next when given.
    COEDGE(EDGE *edge, int sense, COEDGE *previous, COEDGE *next);
    COEDGE(COEDGE const &other) = default;
    COEDGE &operator=(COEDGE const &other) = default;

    COEDGE *next() const { return next_ptr_; }
    COEDGE *previous() const { return previous_ptr_; }
    COEDGE *partner() const { return partner_ptr_; }
    EDGE *edge() const { return edge_ptr_; }
    int sense() const { return sense_data_; }
    ENTITY *owner() const override { return owner_ptr_; }
    PCURVE *geometry() const { return geometry_ptr_; }
    // The owner when it is of that class, else null.
    LOOP *loop() const;
    WIRE *wire() const;
    SHELL *shell() const;

    // Sense-relative forms: with rev non-zero the coedge is walked against its direction.
    COEDGE *next(int rev) const { return rev ? previous_ptr_ : next_ptr_; }
    COEDGE *previous(int rev) const { return rev ? next_ptr_ : previous_ptr_; }
    int sense(int rev) const { return rev ? (sense_data_ ? 0 : 1) : sense_data_; }
    // The edge's start for a forward coedge, its end for a reversed one; null without edge.
    VERTEX *start() const;
    VERTEX *end() const;
    VERTEX *start(int rev) const { return rev ? end() : start(); }
    VERTEX *end(int rev) const { return rev ? start() : end(); }

    void set_next(COEDGE *c);
    void set_previous(COEDGE *c);
    void set_next(COEDGE *c, int rev) { rev ? set_previous(c) : set_next(c); }
    void set_previous(COEDGE *c, int rev) { rev ? set_next(c) : set_previous(c); }
    void set_partner(COEDGE *c);
    void set_edge(EDGE *e);
    void set_sense(int s);
    void set_owner(ENTITY *owner);
    void set_loop(LOOP *loop);
    void set_wire(WIRE *wire);
    void set_shell(SHELL *shell);
    // Releases one use of the old curve and takes one of the new.
    void set_geometry(PCURVE *pc);

    // Whether the end (start) vertex lies at a singular point of the face's surface.
    int ends_at_singularity() const;
    int starts_at_singularity() const;

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~COEDGE() override;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};
