#pragma once
// BODY: the root of a model's topology tree. It holds lumps (connected pieces) and free wires,
// and owns its placement TRANSFORM (null: the identity).

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class LUMP;
class TRANSFORM;
class WIRE;

ENTITY_DECLARATIONS(BODY, 1)

void BODY_anchor();

class BODY : public ENTITY {
    LUMP *lump_ptr_;
    WIRE *wire_ptr_;
    // The transform entity seen as an entity: saved, copied and lost as such.
    ENTITY *transform_ptr_;
    owned_box box_;
    // Restoring a file older than lumps: the index of the first shell, -1 once its lump is
    // made (or when there is none). Never saved.
    int old_shell_index_;

    ENTITY_FUNCTIONS(BODY)

public:
    BODY();
    // Each lump of the list (by next) gets this body.
    explicit BODY(LUMP *lumps);
    // Each wire of the list (by next) gets this body.
    explicit BODY(WIRE *wires);
    // Each object owns its box; make_copy clears the copy's.
    BODY(BODY const &other);
    BODY &operator=(BODY const &other);

    LUMP *lump() const { return lump_ptr_; }
    WIRE *wire() const { return wire_ptr_; }
    TRANSFORM *transform() const;
    box *bound() const { return box_.get(); }

    void set_lump(LUMP *l);
    void set_wire(WIRE *w);
    void set_transform(TRANSFORM *t);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);

    // Loses the box and the transform; the lumps and wires stay.
    // Restoring a file older than lumps, where bodies held shells: the lump that takes the
    // body's first shell, made by whichever of the body and its shells is fixed first.
    LUMP *lump_of_old_file(ENTITY **array);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~BODY() override;
    void fixup_copy(ENTITY *copy) const;
};

// The placement of bodies lives with the transform entity, which joins later. Until it sets
// this hook a body moved without reversal keeps its placement (only its attributes are told).
// The function backs up and multiplies the body's transform by t, or makes a new one holding t
// when the body has none (the body is then backed up), and returns the transform to hold.
typedef TRANSFORM *(*body_transform_function)(BODY *body, TRANSFORM *current, transf const &t);
body_transform_function set_body_transform_function(body_transform_function f);
