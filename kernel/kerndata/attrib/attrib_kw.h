#pragma once
// ATTRIB_KW: an organisation base under ATTRIB that adds nothing; the parent of one family of
// attributes (display, colour, names, generic data and identifiers of the libraries), found by its type at level 2.

#include "kernel/kerndata/attrib/attrib.h"

ENTITY_DECLARATIONS(ATTRIB_KW, 2)

class ATTRIB_KW : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_KW)

public:
    explicit ATTRIB_KW(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_KW(ATTRIB_KW const &other) = default;
    ATTRIB_KW &operator=(ATTRIB_KW const &other) = default;

protected:
    ~ATTRIB_KW() override = default;
};
