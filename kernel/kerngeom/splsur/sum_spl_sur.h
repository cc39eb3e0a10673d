#pragma once
// sum_spl_sur: the procedural definition of a translational surface, one curve swept without
// turning along another.

#include "kernel/kerngeom/splsur/spl_sur.h"

class sum_spl_sur : public spl_sur {
protected:
    sum_spl_sur() = default;
    sum_spl_sur(sum_spl_sur const &other) = default;

public:
    ~sum_spl_sur() override;

    static int id();
    int type() const override;
};
