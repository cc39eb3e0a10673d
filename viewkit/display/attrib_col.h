#pragma once
// ATTRIB_COL: an entity's colour as an index into the eight fixed colours, the older of the two
// colour attributes; NORENDER_ATTRIB: a marker that keeps its owner out of rendering;
// entity_color_filter: accepts the entities shown in a given colour.

#include "kernel/geomhusk/entity_filter.h"
#include "kernel/kerndata/attrib/attrib_hbl.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "viewkit/color/rgb_color.h"

ENTITY_DECLARATIONS(ATTRIB_COL, 3)

class ATTRIB_COL : public ATTRIB_HBL {
    int colour_;

    ENTITY_FUNCTIONS(ATTRIB_COL)

public:
    explicit ATTRIB_COL(ENTITY *owner = nullptr, int colour = 0);
    ATTRIB_COL(ATTRIB_COL const &other) = default;
    ATTRIB_COL &operator=(ATTRIB_COL const &other) = default;

    int colour() const { return colour_; }
    // Backs the attribute up first; any index is kept as given.
    void set_colour(int colour);

    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    ~ATTRIB_COL() override = default;
};

ATTRIB_COL *find_ATTRIB_COL(ENTITY const *entity);

ENTITY_DECLARATIONS(NORENDER_ATTRIB, 3)

class NORENDER_ATTRIB : public ATTRIB_KW {
    ENTITY_FUNCTIONS(NORENDER_ATTRIB)

public:
    explicit NORENDER_ATTRIB(ENTITY *owner = nullptr) : ATTRIB_KW(owner) {}
    NORENDER_ATTRIB(NORENDER_ATTRIB const &other) = default;
    NORENDER_ATTRIB &operator=(NORENDER_ATTRIB const &other) = default;

protected:
    ~NORENDER_ATTRIB() override = default;
};

NORENDER_ATTRIB *find_NORENDER_ATTRIB(ENTITY const *entity);

class entity_color_filter : public entity_filter {
    rgb_color color_;

public:
    explicit entity_color_filter(rgb_color color) : color_(color) {}
    entity_color_filter(entity_color_filter const &other) = default;
    entity_color_filter &operator=(entity_color_filter const &other) = default;
    ~entity_color_filter() override = default;
    // Raises the error of a failed colour query.
    int test(ENTITY const *entity) const override;
};
