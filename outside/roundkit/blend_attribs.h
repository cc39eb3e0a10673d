#pragma once
// The blending library's attributes, in the system attributes' family (ATTRIB_SYS):
//   ATTRIB_BLEND          the organisation base of the blend attributes (level 3);
//   ATTRIB_CONST_ROUND    the application's instruction on an edge: round it with a radius;
//   ATTRIB_BLEND_FACE     on a blend face: its radius and on which side of the blend the
//                         material lies;
//   ATTRIB_BLEND_SUPPORT  on each face that supports a blend, naming its blend face.
// A face is a blend face when it carries an attribute of ATTRIB_BLEND_TYPE (under
// ATTRIB_SYS_TYPE) whose level-4 type is not ATTRIB_BLEND_SUPPORT_TYPE, and a supporting face
// when it carries one whose type is (find_blend_face_attrib, find_support_attrib).
//
// Owner split: the new part gets an attribute with the same data (a split edge is still to be
// rounded, a split blend face still a blend). Owner merge: each owner keeps its own, which goes
// with its owner. Owner transform: the radius follows the transform's scaling. Copies of the
// owner carry copies; a support's copy names the copy of its blend face, which a copy of the
// support face therefore takes along. Like a vertex's edge list, a support's reference is kept
// by the operations that change the model: one that removes a blend face loses the support
// attributes naming it.

#include "kernel/kerndata/attrib/attrib_sys.h"

class EDGE;
class FACE;

ENTITY_DECLARATIONS(ATTRIB_BLEND, 3)

class ATTRIB_BLEND : public ATTRIB_SYS {
    ENTITY_FUNCTIONS(ATTRIB_BLEND)

public:
    explicit ATTRIB_BLEND(ENTITY *owner = nullptr) : ATTRIB_SYS(owner) {}
    ATTRIB_BLEND(ATTRIB_BLEND const &other) = default;
    ATTRIB_BLEND &operator=(ATTRIB_BLEND const &other) = default;

protected:
    ~ATTRIB_BLEND() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_CONST_ROUND, 4)

class ATTRIB_CONST_ROUND : public ATTRIB_BLEND {
    double radius_;

    ENTITY_FUNCTIONS(ATTRIB_CONST_ROUND)

public:
    // The form restore and copy fill: no owner, radius 0.
    ATTRIB_CONST_ROUND();
    ATTRIB_CONST_ROUND(EDGE *owner, double radius);
    ATTRIB_CONST_ROUND(ATTRIB_CONST_ROUND const &other) = default;
    ATTRIB_CONST_ROUND &operator=(ATTRIB_CONST_ROUND const &other) = default;

    double radius() const { return radius_; }
    void set_radius(double r);

    void split_owner(ENTITY *new_part) override;
    void trans_owner(transf const &t) override;

protected:
    ~ATTRIB_CONST_ROUND() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_BLEND_FACE, 4)

class ATTRIB_BLEND_FACE : public ATTRIB_BLEND {
    double radius_;
    // 1: the material lies on the side of the blend's axis (a convex round); 0: away from it
    // (a concave fill).
    int convex_;

    ENTITY_FUNCTIONS(ATTRIB_BLEND_FACE)

public:
    ATTRIB_BLEND_FACE();
    ATTRIB_BLEND_FACE(FACE *owner, double radius, int convex);
    ATTRIB_BLEND_FACE(ATTRIB_BLEND_FACE const &other) = default;
    ATTRIB_BLEND_FACE &operator=(ATTRIB_BLEND_FACE const &other) = default;

    double radius() const { return radius_; }
    int convex() const { return convex_; }

    void split_owner(ENTITY *new_part) override;
    void trans_owner(transf const &t) override;

protected:
    ~ATTRIB_BLEND_FACE() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_BLEND_SUPPORT, 4)

class ATTRIB_BLEND_SUPPORT : public ATTRIB_BLEND {
    FACE *blend_face_;

    ENTITY_FUNCTIONS(ATTRIB_BLEND_SUPPORT)

public:
    ATTRIB_BLEND_SUPPORT();
    ATTRIB_BLEND_SUPPORT(FACE *owner, FACE *blend_face);
    ATTRIB_BLEND_SUPPORT(ATTRIB_BLEND_SUPPORT const &other) = default;
    ATTRIB_BLEND_SUPPORT &operator=(ATTRIB_BLEND_SUPPORT const &other) = default;

    FACE *blend_face() const { return blend_face_; }

    void split_owner(ENTITY *new_part) override;

protected:
    ~ATTRIB_BLEND_SUPPORT() override = default;
};

// 1 when the face carries a blend attribute that is not a support one (a blend face).
int find_blend_face_attrib(FACE const *f);
// 1 when the face carries a support attribute (it supports a blend).
int find_support_attrib(FACE const *f);
// The first ATTRIB_CONST_ROUND of the edge, null when none.
ATTRIB_CONST_ROUND *find_const_round(EDGE const *e);
// The ATTRIB_BLEND_FACE of the face, null when none.
ATTRIB_BLEND_FACE *find_blend_face(FACE const *f);
