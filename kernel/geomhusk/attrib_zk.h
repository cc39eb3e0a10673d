#pragma once
// ATTRIB_ZK: the organisation attribute of the geometry husk, under which the husk and the
// libraries built on it hang their own attributes. It adds nothing to ATTRIB but its level and
// its saved name; found by its type at level 2.

#include "kernel/kerndata/attrib/attrib.h"

ENTITY_DECLARATIONS(ATTRIB_ZK, 2)

void ATTRIB_ZK_anchor();

class ATTRIB_ZK : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_ZK)

public:
    explicit ATTRIB_ZK(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_ZK(ATTRIB_ZK const &other) = default;
    ATTRIB_ZK &operator=(ATTRIB_ZK const &other) = default;

    void lose() override;

protected:
    ~ATTRIB_ZK() override;
};
