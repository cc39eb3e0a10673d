#pragma once
// A small owner of geometry for the tests, following the owners' order: its setter backs it
// up, releases the old geometry, stores, and adds the new; fix-up adds, roll back balances.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"

ENTITY_DECLARATIONS(TEST_CURVE_OWNER, 1)

class TEST_CURVE_OWNER : public ENTITY {
    CURVE *geometry_;

    ENTITY_FUNCTIONS(TEST_CURVE_OWNER)

public:
    explicit TEST_CURVE_OWNER(CURVE *c = nullptr);
    CURVE *geometry() const { return geometry_; }
    void set_geometry(CURVE *c);
    void lose() override;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

protected:
    ~TEST_CURVE_OWNER() override = default;
};

ENTITY_DECLARATIONS(TEST_POINT_OWNER, 1)

class TEST_POINT_OWNER : public ENTITY {
    APOINT *geometry_;

    ENTITY_FUNCTIONS(TEST_POINT_OWNER)

public:
    explicit TEST_POINT_OWNER(APOINT *p = nullptr);
    APOINT *geometry() const { return geometry_; }
    void set_geometry(APOINT *p);
    void lose() override;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

protected:
    ~TEST_POINT_OWNER() override = default;
};
