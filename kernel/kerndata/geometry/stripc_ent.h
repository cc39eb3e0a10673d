#pragma once
// STRIPC: the surface entity holding a strip surface (stripc), the auxiliary surface through a
// curve lying on a face.

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/surface/stripc.h"

ENTITY_DECLARATIONS(STRIPC, 2)

// "stripc": registered with the entity; nothing reads its level.
extern module_debug stripc_module_header;

void STRIPC_anchor();

class STRIPC : public SURFACE {
    stripc def_;

    ENTITY_FUNCTIONS(STRIPC)
    SURFACE_ENTITY_FUNCTIONS(STRIPC, stripc)

public:

    // Backs up, then takes the whole strip.
    void set_def(stripc const &g);

    // The box of the whole strip; the loop is not used.
    box make_box(LOOP *loop = nullptr) const override;
};
