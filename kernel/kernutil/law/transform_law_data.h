#pragma once
// transform_law_data: a transform as a law item (TRANS).

#include "kernel/kernutil/law/law_data.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector.h"

class transform_law_data : public law_data {
    transf transform_;

protected:
    ~transform_law_data() override;

public:
    // A copy of *t; the identity for a null pointer.
    explicit transform_law_data(transf const *t);
    transf const &get_transform() const { return transform_; }

    // "TRANS" and the transform.
    void save() override;
    char const *symbol(int form) override;

    position transform(position p) const { return p * transform_; }
    // As a vector: no translation.
    vector rotate(vector v) const { return v * transform_; }
};
