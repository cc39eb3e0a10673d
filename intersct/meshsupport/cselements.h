#pragma once
// cselements: the pair of mesh elements a curve-surface intersection record belongs to, a
// curve element and a surface element (either may be null), kept as the record's user data.
// It does not own the elements.

#include "kernel/kernint/intsfsf/curve_surf_int.h"

class ELEM1D;
class ELEM2D;

class cselements : public curve_surf_userdata {
public:
    ELEM1D const *elem1d;
    ELEM2D const *elem2d;

    cselements(ELEM1D const *e1, ELEM2D const *e2);
    explicit cselements(ELEM1D const *e1);
    explicit cselements(ELEM2D const *e2);
    cselements(cselements const &other);
    cselements &operator=(cselements const &other);
    ~cselements() override;
};
