/*
 * Builds and copies the element pair: a constructor given one element leaves the other pointer
 * null, and copying takes over the pointers, not the elements they name.
 */
#include "intersct/meshsupport/cselements.h"

cselements::cselements(ELEM1D const *e1, ELEM2D const *e2) : elem1d(e1), elem2d(e2) {}

cselements::cselements(ELEM1D const *e1) : elem1d(e1), elem2d(nullptr) {}

cselements::cselements(ELEM2D const *e2) : elem1d(nullptr), elem2d(e2) {}

cselements::cselements(cselements const &other) = default;

cselements &cselements::operator=(cselements const &other) {
    curve_surf_userdata::operator=(other);
    elem1d = other.elem1d;
    elem2d = other.elem2d;
    return *this;
}

cselements::~cselements() {}
