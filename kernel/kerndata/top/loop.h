#pragma once
// LOOP: one closed ring of coedges on the boundary of a face, chained by COEDGE::next and
// COEDGE::previous. The face lies to the left of each coedge seen from its outside.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class COEDGE;
class FACE;

ENTITY_DECLARATIONS(LOOP, 1)

void LOOP_anchor();

class LOOP : public ENTITY {
    LOOP *next_ptr_;
    COEDGE *start_ptr_;
    FACE *face_ptr_;
    owned_box box_;

    ENTITY_FUNCTIONS(LOOP)

public:
    LOOP();
    // Each coedge of the ring from start (by next, until start again or null) gets this loop.
    LOOP(COEDGE *start, LOOP *next);
    // Each object owns its box; make_copy clears the copy's.
    LOOP(LOOP const &other);
    LOOP &operator=(LOOP const &other);

    LOOP *next() const { return next_ptr_; }
    COEDGE *start() const { return start_ptr_; }
    FACE *face() const { return face_ptr_; }
    box *bound() const { return box_.get(); }
    ENTITY *owner() const override;

    void set_next(LOOP *l);
    void set_start(COEDGE *c);
    void set_face(FACE *f);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);

    // Loses the box; the coedges stay.
    void lose() override;
    // Reverses the ring when reverse differs from the transform's reflection.
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~LOOP() override;
    void fixup_copy(ENTITY *copy) const;
};
