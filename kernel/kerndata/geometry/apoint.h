#pragma once
// APOINT: the use-counted position a vertex points to. The owners keep the count.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/position.h"

ENTITY_DECLARATIONS(APOINT, 1)

class APOINT : public ENTITY {
    position coords_;
    int use_count_;

    ENTITY_FUNCTIONS(APOINT)

public:
    APOINT();
    explicit APOINT(position const &p);
    APOINT(double x, double y, double z);
    APOINT(APOINT const &other);
    APOINT &operator=(APOINT const &other);

    position const &coords() const { return coords_; }
    int use_count() const { return use_count_; }
    void add();
    void remove(int lose_if_zero = 1);

    void set_coords(position const &p);
    void operator*=(transf const &t);

    bool deletable() const override;
    bool held_by_others() const override { return use_count_ > 0; }
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;
    void lose() override;

protected:
    ~APOINT() override;
    void fixup_copy(ENTITY *copy) const;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};
