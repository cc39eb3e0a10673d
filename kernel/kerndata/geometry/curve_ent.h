#pragma once
// CURVE: the use-counted base of the curve entities an edge points to. The owners keep the
// count (add when they start to point to it, remove(1) when they stop); the entity's own
// setters never touch it. A concrete subclass holds one curve by value.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/box.h"

class APOINT;

ENTITY_DECLARATIONS(CURVE, 1)

class CURVE : public ENTITY {
    int use_count_;

    ENTITY_FUNCTIONS(CURVE)

public:
    CURVE();
    CURVE(CURVE const &other);
    CURVE &operator=(CURVE const &other);

    int use_count() const { return use_count_; }
    // One more owner; nothing while a saved history is being read.
    void add();
    // One owner less; at 0 the entity is lost when lose_if_zero is non-zero.
    void remove(int lose_if_zero = 1);

    // The held geometry; NULL_REF for the base.
    virtual curve const &equation() const;
    // Backs the entity up and answers the held geometry for a change in place; NULL_REF and
    // no backup for the base.
    virtual curve &equation_for_update();
    // A new geometry owned by the caller: the held one under t, reversed when negate is set.
    virtual curve *trans_curve(transf const &t = NULL_REF, int negate = 0) const;
    virtual void operator*=(transf const &t);
    // The box spanning the two end points under t (null: identity); without both points the
    // whole of space.
    virtual box make_box(APOINT *start, APOINT *end, transf const *t = nullptr) const;

    bool deletable() const override;
    bool held_by_others() const override { return use_count_ > 0; }
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;
    void lose() override;

protected:
    ~CURVE() override;
    // The backup copy keeps no owners.
    void fixup_copy(ENTITY *copy) const;

private:
    // The live count is kept across a rolled change: the owners balance it themselves.
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};
