#pragma once
// ATTRIB_HBL: an organisation base under ATTRIB that adds nothing; the parent of one family of
// attributes (colour of the view library), found by its type at level 2.

#include "kernel/kerndata/attrib/attrib.h"

ENTITY_DECLARATIONS(ATTRIB_HBL, 2)

class ATTRIB_HBL : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_HBL)

public:
    explicit ATTRIB_HBL(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_HBL(ATTRIB_HBL const &other) = default;
    ATTRIB_HBL &operator=(ATTRIB_HBL const &other) = default;

protected:
    ~ATTRIB_HBL() override = default;
};
