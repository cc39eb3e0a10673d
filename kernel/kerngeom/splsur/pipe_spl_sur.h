#pragma once
// pipe_spl_sur: the procedural definition of a pipe, a tube swept by a circle in the normal
// planes of its spine, the angle measured from a zero-u curve.

#include "kernel/kerngeom/splsur/tube_spl_sur.h"

class pipe_spl_sur : public tube_spl_sur {
protected:
    pipe_spl_sur() = default;
    pipe_spl_sur(pipe_spl_sur const &other) = default;

public:
    ~pipe_spl_sur() override;

    static int id();
    int type() const override;
};
