#pragma once
// STRIPC: the surface entity holding a strip surface (stripc), the auxiliary surface through a
// curve lying on a face.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/stripc.h"

ENTITY_DECLARATIONS(STRIPC, 2)

class STRIPC : public SURFACE {
    stripc def_;

    ENTITY_FUNCTIONS(STRIPC)

public:
    STRIPC();
    explicit STRIPC(stripc const &g);
    STRIPC(STRIPC const &other);
    STRIPC &operator=(STRIPC const &other);

    surface const &equation() const override;
    surface &equation_for_update() override;
    surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    void lose() override;

protected:
    ~STRIPC() override;
};
