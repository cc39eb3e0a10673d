#pragma once
// What a local operation tells roundkit about its new geometry when re-blending.

#include "outside/roundkit/blend_edit.h"

class TWEAK;

class LOP_BLEND_EDIT : public BLEND_EDIT {
    TWEAK const &tweak_;

public:
    explicit LOP_BLEND_EDIT(TWEAK const &t) : tweak_(t) {}
    LOP_BLEND_EDIT(LOP_BLEND_EDIT const &other) = default;
    ~LOP_BLEND_EDIT() override;
    box inter_box() const override;
    SURFACE *get_surface(COEDGE *c) const override;
    int correspond_point(COEDGE *c, position const &p, double const &t, position &out) override;
};
