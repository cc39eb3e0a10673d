#pragma once
// ATTRIB_RGB: a colour on a model entity. Saved with the model, it follows its owner through
// splits and merges and reports its owner to the roll handler when a roll changes the colour.

#include "kernel/kerndata/attrib/attrib_kw.h"
#include "viewkit/color/rgb_color.h"

ENTITY_DECLARATIONS(ATTRIB_RGB, 3)

class ATTRIB_RGB : public ATTRIB_KW {
    rgb_color color_;

    ENTITY_FUNCTIONS(ATTRIB_RGB)

public:
    // No owner, black.
    ATTRIB_RGB();
    ATTRIB_RGB(ENTITY *owner, rgb_color color);
    ATTRIB_RGB(ATTRIB_RGB const &other) = default;
    ATTRIB_RGB &operator=(ATTRIB_RGB const &other) = default;

    rgb_color color() const { return color_; }
    // Backs the attribute up first.
    void set_color(rgb_color color);

    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    ~ATTRIB_RGB() override = default;
};
