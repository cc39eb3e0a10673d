#pragma once
// ATTRIB_SYS: an organisation base under ATTRIB that adds nothing; the parent of one family of
// attributes (system data of the kernel and its libraries), found by its type at level 2.

#include "kernel/kerndata/attrib/attrib.h"

ENTITY_DECLARATIONS(ATTRIB_SYS, 2)

class ATTRIB_SYS : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_SYS)

public:
    explicit ATTRIB_SYS(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_SYS(ATTRIB_SYS const &other) = default;
    ATTRIB_SYS &operator=(ATTRIB_SYS const &other) = default;

protected:
    ~ATTRIB_SYS() override = default;
};
