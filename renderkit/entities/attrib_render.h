#pragma once
// The render attributes: ATTRIB_RH, renderkit's organisation attribute, and ATTRIB_RENDER, which
// gives its owner a material, a texture space, a sidedness and a local transform that keeps a
// texture fixed to the owner as it moves. And the transform functions of rendered primitives.

#include <stdint.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/vector/transf.h"

class RH_MATERIAL;
class RH_TEXTURE_SPACE;

ENTITY_DECLARATIONS(ATTRIB_RH, 2)

void attrib_render_anchor();

class ATTRIB_RH : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_RH)

public:
    explicit ATTRIB_RH(ENTITY *owner = nullptr) : ATTRIB(owner) {}
    ATTRIB_RH(ATTRIB_RH const &other) = default;
    ATTRIB_RH &operator=(ATTRIB_RH const &other) = default;

protected:
    ~ATTRIB_RH() override = default;
};

ENTITY_DECLARATIONS(ATTRIB_RENDER, 3)

class ATTRIB_RENDER : public ATTRIB_RH {
    RH_MATERIAL *material_;
    int32_t sides_;
    RH_TEXTURE_SPACE *texture_space_;
    transf *local_;
    int32_t modified_;
    // Set by a restore, whose references are record indices until fixed; a copy's are entities.
    int32_t indices_held_;

    ENTITY_FUNCTIONS(ATTRIB_RENDER)

    ATTRIB_RENDER(ENTITY *owner, RH_MATERIAL *material, int sides, RH_TEXTURE_SPACE *space, transf const *local,
                  int modified);

public:
    ATTRIB_RENDER();
    // With an owner and a material, the local transform is the owner's body transform.
    ATTRIB_RENDER(ENTITY *owner, RH_MATERIAL *material, int sides, RH_TEXTURE_SPACE *space);
    ATTRIB_RENDER(ATTRIB_RENDER const &other);
    ATTRIB_RENDER &operator=(ATTRIB_RENDER const &other);

    // A material or texture space lost since (or freed with its history) reads as none.
    RH_MATERIAL *material() const;
    int sides() const { return sides_; }
    RH_TEXTURE_SPACE *texture_space() const;
    transf const *local_transf() const { return local_; }
    int local_transf_modified() const { return modified_; }

    // Each backs the attribute up first.
    void set_material(RH_MATERIAL *material);
    void set_texture_space(RH_TEXTURE_SPACE *space);
    void set_sides(int sides);

    // A restore reaches the material and texture space through the attribute (a copy shares them).
    void restore_scan(ENTITY_LIST &list) const override;

    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;
    // Records nothing.
    void trans_owner(transf const &t) override;

protected:
    ~ATTRIB_RENDER() override;
};

// What the display reads of an entity's render attribute.
struct RH_ENTITY_PROPS {
    RH_MATERIAL *material = nullptr;
    int32_t sides = 0;
    RH_TEXTURE_SPACE *texture_space = nullptr;
    transf const *local_transf = nullptr;
    int32_t local_transf_modified = 0;
};

// A new copy of the entity's body transform, or null.
transf *rh_create_entity_tran(ENTITY *e);
// The same flags, and scaling, translation and affine part each within resabs.
int rh_equal_transf(transf const &a, transf const &b);
// The transform a rendered primitive of the entity takes; 0 (out untouched) when none applies.
int rh_calc_primitive_transf(ENTITY *e, RH_ENTITY_PROPS const &props, transf &out);
