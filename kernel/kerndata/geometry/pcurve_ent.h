#pragma once
// PCURVE: the use-counted parameter-space curve a coedge points to. The private form holds its
// own pcurve; the shared form holds none and refers to parameter curve |index| of a CURVE's
// geometry (an intersection curve's), run backwards for a negative index and moved by a
// constant offset, so that the coedges on both sides of an edge can take their parameter
// curves from the edge's curve. The shared form holds one use of that CURVE.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/vector/param.h"

ENTITY_DECLARATIONS(PCURVE, 1)

class PCURVE : public ENTITY {
    int32_t index_;       // 0: private; else ±1 or ±2
    pcurve def_;          // the private form's curve
    CURVE *ref_curve_;    // the shared form's curve (one use held); between restore or copy and
                          // fix-up, its record or list index
    par_vec offset_;      // added to the referenced parameter curve
    int32_t use_count_;

    ENTITY_FUNCTIONS(PCURVE)

public:
    PCURVE();
    explicit PCURVE(pcurve const &p);
    // The shared form: index -i when reversed is non-zero; c gains a use; a null offset is 0.
    PCURVE(CURVE *c, int i, int reversed, par_vec const &off = NULL_REF);
    // A new entity like other (no attributes); the referenced curve gains a use.
    explicit PCURVE(PCURVE *other);
    // Copy everything, the count included, without touching the referenced curve's count.
    PCURVE(PCURVE const &other);
    PCURVE &operator=(PCURVE const &other);

    int index() const { return index_; }
    CURVE *ref_curve() const { return ref_curve_; }
    pcurve const &def_pcur() const { return def_; }
    par_vec const &offset() const { return offset_; }
    int use_count() const { return use_count_; }
    void add();
    void remove(int lose_if_zero = 1);

    // The private curve, or the referenced parameter curve moved by the offset; the null
    // pcurve when the referenced curve has no such parameter curve.
    pcurve equation() const;
    // A new pcurve owned by the caller: equation() under t, reversed when negate is set; null
    // when the referenced curve has no such parameter curve.
    pcurve *trans_pcurve(transf const &t, int negate) const;
    // Moves the curve in parameter space without a backup (for a PCURVE just made).
    void shift(par_vec const &v);
    void negate();
    // Only the private form changes: the shared form moves with its curve.
    void operator*=(transf const &t);
    // Becomes the private form holding p, releasing a referenced curve.
    void set_def(pcurve const &p);
    // Becomes the shared form; c gains its use before the previous curve loses one.
    void set_def(CURVE *c, int i, int reversed, par_vec const &off = NULL_REF);

    void lose() override;
    bool deletable() const override;
    bool held_by_others() const override { return use_count_ > 0; }
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~PCURVE() override;
    void fixup_copy(ENTITY *copy) const;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};
