#pragma once
// Skin surfaces for the tests, through straight or circular sections, and the faces
// make_face_spline puts on them.

#include <memory>
#include <vector>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"

namespace buildkit_test {

// Owned section curves.
struct section_set {
    std::vector<std::unique_ptr<curve>> held;
    std::vector<curve *> ptrs;
    void add(curve *c) {
        held.emplace_back(c);
        ptrs.push_back(c);
    }
    curve const &front() const { return *ptrs.front(); }
    curve const &back() const { return *ptrs.back(); }
    spline skin() {
        std::vector<double> knots;
        for (size_t i = 0; i < ptrs.size(); ++i)
            knots.push_back((double)i);
        return spline(new skin_spl_sur(0, (int)ptrs.size(), ptrs.data(), knots.data()));
    }
};

// from + t (to - from) / |to - from| over [0, |to - from|].
inline curve *segment(position const &from, position const &to) {
    curve *c = new straight(from, normalise(to - from), 1.0);
    c->limit(interval(0.0, (to - from).len()));
    return c;
}

// Three open sections at y = 0, 1, 3, rising and falling in z: a curved skin.
inline section_set open_sections() {
    section_set s;
    s.add(segment(position(0, 0, 0), position(2, 0, 0)));
    s.add(segment(position(0, 1, 1), position(2, 1, 1)));
    s.add(segment(position(0, 3, 0), position(2, 3, 0.5)));
    return s;
}

// Three sections fanning out from the origin: the skin's start side is a point.
inline section_set fan_sections() {
    section_set s;
    s.add(segment(position(0, 0, 0), position(2, 0, 0)));
    s.add(segment(position(0, 0, 0), position(2, 1, 1)));
    s.add(segment(position(0, 0, 0), position(2, 3, 0)));
    return s;
}

// Circles about z at heights 0, 1, 2 of radii 1, 1.5, 1: a closed skin.
inline section_set circle_sections() {
    section_set s;
    double const radii[3] = {1.0, 1.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        curve *c = new ellipse(position(0, 0, i), unit_vector(0, 0, 1), vector(radii[i], 0, 0), 1.0);
        c->limit(interval(0.0, 6.283185307179586));
        s.add(c);
    }
    return s;
}

}  // namespace buildkit_test
