#pragma once
// UNITS_SCALE: an entity an application may put into a saved list to carry the units of a file
// whose file information has none. Each scale stays above the machine tolerance; the part
// manager reads only the model scale (millimetres per model unit).

#include "kernel/kerndata/data/entity.h"

ENTITY_DECLARATIONS(UNITS_SCALE, 1)

class UNITS_SCALE : public ENTITY {
    double model_scale_;
    double input_scale_;
    double output_scale_;

    ENTITY_FUNCTIONS(UNITS_SCALE)

public:
    UNITS_SCALE();
    // A value not above the machine tolerance is 1.0.
    UNITS_SCALE(double model, double input, double output);
    UNITS_SCALE(UNITS_SCALE const &other) = default;
    UNITS_SCALE &operator=(UNITS_SCALE const &other) = default;

    double model_scale() const { return model_scale_; }
    double input_scale() const { return input_scale_; }
    double output_scale() const { return output_scale_; }
    // Each backs the entity up, then stores a value above the machine tolerance.
    void set_model_scale(double scale);
    void set_input_scale(double scale);
    void set_output_scale(double scale);

protected:
    ~UNITS_SCALE() override;
};

