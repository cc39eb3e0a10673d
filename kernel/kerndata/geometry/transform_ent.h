#pragma once
// TRANSFORM: the placement of a body in model space. The body's geometry is stored in its own
// coordinates and this transform maps them into model space. A body owns its TRANSFORM; it has
// no use count and is never shared.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DECLARATIONS(TRANSFORM, 1)

class TRANSFORM : public ENTITY {
    transf transform_;
    // The body that last took this transform as its own (not saved; set by the body): who
    // holds a transform met alone. Only compared, never followed.
    ENTITY *body_ = nullptr;

    ENTITY_FUNCTIONS(TRANSFORM)

public:
    // The identity.
    TRANSFORM();
    explicit TRANSFORM(transf const &t);
    TRANSFORM(TRANSFORM const &other);
    TRANSFORM &operator=(TRANSFORM const &other);

    transf const &transform() const { return transform_; }
    void set_transform(transf const &t);
    ENTITY const *body() const { return body_; }
    // Backed up, as any field: a roll gives the transform back the body it had.
    void set_body(ENTITY *b);
    // The held transform followed by t; the null reference changes nothing and records nothing.
    TRANSFORM &operator*=(transf const &t);

    bool deletable() const override;
    void lose() override;

protected:
    ~TRANSFORM() override;
};
