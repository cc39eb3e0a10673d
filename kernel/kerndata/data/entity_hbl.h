#pragma once
// ENTITY_HBL: an organisation base under ENTITY that adds nothing.

#include "kernel/kerndata/data/entity.h"

ENTITY_DECLARATIONS(ENTITY_HBL, 1)

class ENTITY_HBL : public ENTITY {
    ENTITY_FUNCTIONS(ENTITY_HBL)

public:
    ENTITY_HBL() = default;

protected:
    ~ENTITY_HBL() override = default;
};
