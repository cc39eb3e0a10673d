#pragma once
// tube_spl_sur: the procedural definition of a tube, the surface at a constant distance
// from a spine curve.

#include "kernel/kerngeom/splsur/spl_sur.h"

class tube_spl_sur : public spl_sur {
protected:
    tube_spl_sur() = default;
    tube_spl_sur(tube_spl_sur const &other) = default;

public:
    ~tube_spl_sur() override;

    static int id();
    int type() const override;
};
