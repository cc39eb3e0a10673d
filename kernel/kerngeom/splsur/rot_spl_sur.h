#pragma once
// rot_spl_sur: the procedural definition of a surface of revolution, a profile curve turned
// about an axis.

#include "kernel/kerngeom/splsur/spl_sur.h"

class rot_spl_sur : public spl_sur {
protected:
    rot_spl_sur() = default;
    rot_spl_sur(rot_spl_sur const &other) = default;

public:
    ~rot_spl_sur() override;

    static int id();
    int type() const override;
};
