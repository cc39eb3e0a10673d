#pragma once
// STRIPC: the surface entity holding a strip surface (stripc), the auxiliary surface through a
// curve lying on a face.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/stripc.h"

ENTITY_DECLARATIONS(STRIPC, 2)

// "stripc": registered with the entity; nothing reads its level.
extern module_debug stripc_module_header;

void STRIPC_anchor();

class STRIPC : public SURFACE {
    stripc def_;

    ENTITY_FUNCTIONS(STRIPC)

public:
    STRIPC();
    explicit STRIPC(stripc const &g);
    STRIPC(STRIPC const &other);
    STRIPC &operator=(STRIPC const &other);

    // Backs up, then takes the whole strip.
    void set_def(stripc const &g);

    surface const &equation() const override;
    surface &equation_for_update() override;
    surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    // The box of the whole strip; the loop is not used.
    box make_box(LOOP *loop = nullptr) const override;
    void lose() override;

protected:
    ~STRIPC() override;
};
