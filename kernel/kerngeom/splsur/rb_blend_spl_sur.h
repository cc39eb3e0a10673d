#pragma once
// rb_blend_spl_sur: the procedural definition of a constant-radius rolling-ball blend.

#include "kernel/kerngeom/splsur/spl_sur.h"

class rb_blend_spl_sur : public spl_sur {
protected:
    rb_blend_spl_sur() = default;
    rb_blend_spl_sur(rb_blend_spl_sur const &other) = default;

public:
    ~rb_blend_spl_sur() override;

    static int id();
    int type() const override;
};
