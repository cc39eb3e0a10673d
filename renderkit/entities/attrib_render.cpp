/*
 * Carries a render attribute through its life: setting, copying, splitting, merging, moving with
 * its owner, saving and restoring. The material and texture space are shared and never deleted
 * here, while local_ is the attribute's own heap copy. modified_ tells how to read local_: 0 means
 * a body transform as captured, 1 a transform that already includes moves of the owner.
 * trans_owner turns the first form into the second, and rh_calc_primitive_transf combines either
 * form with the present body transform.
 */
#include "renderkit/entities/attrib_render.h"

#include <math.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "renderkit/entities/material_shortcuts.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/rh_errors.h"

ENTITY_DEF_LISTS(ATTRIB_RH, ATTRIB, "rbase", "rbase", "rbase")
ENTITY_NO_FIELDS_DEF(ATTRIB_RH, ATTRIB, "rbase")
ENTITY_DEF(ATTRIB_RENDER, ATTRIB_RH, "render")

namespace {

// Records saved under the older name restore as the organisation attribute and its kinds (the
// registration's own type number is not the class's).
int older_rbase_type = 0;
restore_def older_rbase(ATTRIB_subclasses, "lwd", older_rbase_type, ATTRIB_RH::restore_data, &ATTRIB_RH_subclasses);

transf *copied(transf const *t) { return t ? new transf(*t) : nullptr; }

}  // namespace

void attrib_render_anchor() {}

ATTRIB_RENDER::ATTRIB_RENDER()
    : ATTRIB_RH(nullptr), material_(nullptr), sides_(0), texture_space_(nullptr), local_(nullptr), modified_(0),
      indices_held_(0) {}

ATTRIB_RENDER::ATTRIB_RENDER(ENTITY *owner, RH_MATERIAL *material, int sides, RH_TEXTURE_SPACE *space)
    : ATTRIB_RH(owner), material_(material), sides_(sides), texture_space_(space), local_(nullptr), modified_(0),
      indices_held_(0) {
    if (owner && material)
        local_ = rh_create_entity_tran(owner);
}

// Serves split_owner. The modified flag is taken only together with a transform, so an attribute
// without local_ keeps modified_ at 0.
ATTRIB_RENDER::ATTRIB_RENDER(ENTITY *owner, RH_MATERIAL *material, int sides, RH_TEXTURE_SPACE *space,
                             transf const *local, int modified)
    : ATTRIB_RH(owner), material_(material), sides_(sides), texture_space_(space), local_(nullptr), modified_(0),
      indices_held_(0) {
    if (local && material) {
        local_ = copied(local);
        modified_ = modified;
    }
}

ATTRIB_RENDER::ATTRIB_RENDER(ATTRIB_RENDER const &other)
    : ATTRIB_RH(other), material_(other.material_), sides_(other.sides_), texture_space_(other.texture_space_),
      local_(copied(other.local_)), modified_(other.modified_), indices_held_(other.indices_held_) {}

ATTRIB_RENDER &ATTRIB_RENDER::operator=(ATTRIB_RENDER const &other) {
    if (this != &other) {
        ATTRIB_RH::operator=(other);
        material_ = other.material_;
        sides_ = other.sides_;
        texture_space_ = other.texture_space_;
        // The new transform is allocated before the old one is deleted, so a failed allocation
        // cannot leave local_ pointing at freed memory.
        transf *local = copied(other.local_);
        delete local_;
        local_ = local;
        modified_ = other.modified_;
        indices_held_ = other.indices_held_;
    }
    return *this;
}

ATTRIB_RENDER::~ATTRIB_RENDER() {
    sides_ = 0;
    material_ = nullptr;
    texture_space_ = nullptr;
    delete local_;
}

RH_MATERIAL *ATTRIB_RENDER::material() const { return RH_ENTITY::exists(material_) ? material_ : nullptr; }

RH_TEXTURE_SPACE *ATTRIB_RENDER::texture_space() const {
    return RH_ENTITY::exists(texture_space_) ? texture_space_ : nullptr;
}

void ATTRIB_RENDER::set_material(RH_MATERIAL *material) {
    // The backup comes before the first change, so that it holds the state to return to.
    backup();
    material_ = material;
    modified_ = 0;
    delete local_;
    // A new material starts afresh from the owner's present body transform, unmodified. It is null
    // when the owner leads to no body transform, and a null material drops it altogether.
    local_ = material ? rh_create_entity_tran(entity()) : nullptr;
}

void ATTRIB_RENDER::set_texture_space(RH_TEXTURE_SPACE *space) {
    backup();
    texture_space_ = space;
}

void ATTRIB_RENDER::set_sides(int sides) {
    backup();
    sides_ = sides;
}

// The new part shares the material and texture space but gets its own copy of the transform, so
// later moves of the two parts stay independent.
void ATTRIB_RENDER::split_owner(ENTITY *new_part) {
    new ATTRIB_RENDER(new_part, material_, sides_, texture_space_, local_, modified_);
}

// The attribute moves only when its owner is going away and the other entity has no render
// attribute; one already there is kept.
void ATTRIB_RENDER::merge_owner(ENTITY *other, int deleting_owner) {
    if (deleting_owner && other && find_attrib(other, ATTRIB_RH_TYPE, ATTRIB_RENDER_TYPE) == nullptr)
        move(other);
}

void ATTRIB_RENDER::trans_owner(transf const &t) {
    if (material_ == nullptr || entity() == nullptr || entity()->identity() == BODY_TYPE)
        return;
    // With nothing captured, the first move itself becomes the transform, as if the body's had
    // been the identity.
    if (local_ == nullptr) {
        local_ = new transf(t);
        modified_ = 1;
        return;
    }
    // The captured transform B is inverted once, on the first move. Moves t and then u give
    // inverse(B) * t and then inverse(B) * t * u. Without the flag the second move would invert
    // the result of the first.
    if (!modified_) {
        // A sheared transform is not inverted here; it stays as captured, and so does the flag.
        if (local_->shear())
            return;
        *local_ = local_->inverse();
        modified_ = 1;
    }
    *local_ = *local_ * t;
}

void ATTRIB_RENDER::save_common(ENTITY_LIST &list) const {
    write_id_level("render", ATTRIB_RENDER_LEVEL);
    ATTRIB_RH::save_common(list);
    // The checked accessors are used, so a material or texture space that no longer exists is
    // saved as none.
    write_ptr(material(), list);
    write_ptr(texture_space(), list);
    write_int(sides_);
    // The form is 0 for no transform, 1 for one as captured and 2 for a modified one. A transform
    // follows only for 1 and 2, and restore_common relies on this to know whether to read one.
    write_int(local_ == nullptr ? 0 : modified_ ? 2 : 1);
    if (local_)
        write_transf(*local_);
}

void ATTRIB_RENDER::restore_common() {
    ATTRIB_RH::restore_common();
    // Until fix_common runs, these two pointers hold record indices and must not be followed.
    material_ = reinterpret_cast<RH_MATERIAL *>(read_ptr());
    texture_space_ = reinterpret_cast<RH_TEXTURE_SPACE *>(read_ptr());
    sides_ = read_int();
    int const form = read_int();
    modified_ = form == 2;
    delete local_;
    local_ = nullptr;
    if (form == 1 || form == 2)
        local_ = new transf(read_transf());
    indices_held_ = 1;
}

void ATTRIB_RENDER::fix_common(ENTITY **array) {
    ATTRIB_RH::fix_common(array);
    // The flag makes the conversion happen once: a second pass would otherwise take real pointers
    // for record indices.
    if (!indices_held_)
        return;
    indices_held_ = 0;
    material_ = fixed_reference<RH_MATERIAL>(array, material_, is_RH_MATERIAL);
    texture_space_ = fixed_reference<RH_TEXTURE_SPACE>(array, texture_space_, is_RH_TEXTURE_SPACE);
}

void ATTRIB_RENDER::copy_common(ENTITY_LIST &list, ATTRIB_RENDER const *from) {
    ATTRIB_RH::copy_common(list, from);
    material_ = from->material();
    texture_space_ = from->texture_space();
    sides_ = from->sides_;
    delete local_;
    local_ = copied(from->local_);
    modified_ = from->modified_;
    // The references copied above are already entities, so a later fix_common must leave them
    // alone.
    indices_held_ = 0;
}

void ATTRIB_RENDER::copy_scan(ENTITY_LIST &list) const {
    // A copy shares the material and texture space: nothing is collected.
    ATTRIB_RH::copy_scan(list);
}

void ATTRIB_RENDER::restore_scan(ENTITY_LIST &list) const {
    ATTRIB_RH::restore_scan(list);
    if (material_)
        list.add(reinterpret_cast<ENTITY *>(material_));
    if (texture_space_)
        list.add(reinterpret_cast<ENTITY *>(texture_space_));
}

void ATTRIB_RENDER::debug_ent(FILE *fp) const {
    ATTRIB_RH::debug_ent(fp);
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "\tmaterial        : %s\n", material() ? format_pointer(material(), 0) : "NULL");
    obri_fprintf(fp, "\tsides           : %d\n", sides_);
    obri_fprintf(fp, "\ttexture_space   : %s\n", texture_space() ? format_pointer(texture_space(), 0) : "NULL");
    if (local_) {
        obri_fprintf(fp, "\tlocal_transf    : \n");
        local_->debug("\t\t", fp);
        obri_fprintf(fp, modified_ ? "\t modified\n" : "\t not modified\n");
    } else {
        obri_fprintf(fp, "\tlocal_transf    : NULL\n");
    }
}

// The caller owns the transform returned.
transf *rh_create_entity_tran(ENTITY *e) {
    transf t;
    return rh_get_entity_transf(e, t) ? new transf(t) : nullptr;
}

// The tests are written as a negated "less than", so a NaN in any compared number makes the
// transforms unequal.
int rh_equal_transf(transf const &a, transf const &b) {
    if (a.reflect() != b.reflect() || a.shear() != b.shear() || a.rotate() != b.rotate())
        return 0;
    if (!(fabs(a.scaling() - b.scaling()) < resabs))
        return 0;
    vector const ta = a.translation(), tb = b.translation();
    if (!(fabs(ta.x() - tb.x()) < resabs && fabs(ta.y() - tb.y()) < resabs && fabs(ta.z() - tb.z()) < resabs))
        return 0;
    matrix const ma = a.affine(), mb = b.affine();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(fabs(ma.element(i, j) - mb.element(i, j)) < resabs))
                return 0;
    return 1;
}

int rh_calc_primitive_transf(ENTITY *e, RH_ENTITY_PROPS const &props, transf &out) {
    transf body;
    bool const has_body = rh_get_entity_transf(e, body) != 0;
    transf const *local = props.local_transf;
    if (!has_body && local == nullptr)
        return 0;
    if (local == nullptr) {
        out = body;
        return 1;
    }
    // Without a body transform the local one is used as it stands, whether modified or not.
    if (!has_body) {
        out = *local;
        return 1;
    }
    if (props.local_transf_modified) {
        out = *local * body;
        return 1;
    }
    // Equal transforms mean the body has not moved since the capture, and the product below would
    // be the identity. Testing this before the shear spares an unmoved sheared body the warning.
    if (rh_equal_transf(*local, body))
        return 0;
    if (local->shear()) {
        sys_warning(RH_IE_SHEAR_TRAN);
        return 0;
    }
    // What remains is the movement since the capture: captured at a translation of (5,0,0) with
    // the body now at (8,0,0), out is a translation of (3,0,0).
    out = local->inverse() * body;
    return 1;
}
