#pragma once
// neighborhood: the surface element a composite curve lies on at the point it is about to
// evaluate, handed to the mesh surface so that its next evaluation answers from that element.

class ELEM2D;

class neighborhood {
public:
    ELEM2D *surface_element;

    neighborhood() : surface_element(nullptr) {}
    explicit neighborhood(ELEM2D *e) : surface_element(e) {}
    neighborhood(neighborhood const &) = default;
    neighborhood &operator=(neighborhood const &) = default;

    int in(ELEM2D const *e) const { return e == surface_element; }
};
