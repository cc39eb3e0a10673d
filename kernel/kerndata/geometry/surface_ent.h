#pragma once
// SURFACE: the use-counted base of the surface entities a face points to. The owners keep
// the count; a concrete subclass holds one surface by value.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/box.h"

class LOOP;

ENTITY_DECLARATIONS(SURFACE, 1)

class SURFACE : public ENTITY {
    int use_count_;

    ENTITY_FUNCTIONS(SURFACE)

public:
    SURFACE();
    SURFACE(SURFACE const &other);
    SURFACE &operator=(SURFACE const &other);

    int use_count() const { return use_count_; }
    void add();
    void remove(int lose_if_zero = 1);

    virtual surface const &equation() const;
    virtual surface &equation_for_update();
    virtual surface *trans_surface(transf const &t = NULL_REF, int negate = 0) const;
    virtual void operator*=(transf const &t);
    // The union of the boxes of loop and the loops after it; without a loop all of space.
    virtual box make_box(LOOP *loop = nullptr) const;

    bool deletable() const override;
    bool held_by_others() const override { return use_count_ > 0; }
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;
    void lose() override;

protected:
    ~SURFACE() override;
    void fixup_copy(ENTITY *copy) const;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};

// Until loop boxes are built here: the union of get_loop_box over a loop and the loops after
// it in its face, and whether a loop's face is reversed. Null: loops are not looked into.
typedef box (*loop_chain_box_function)(LOOP *);
typedef int (*loop_face_reversed_function)(LOOP *);
loop_chain_box_function set_loop_chain_box_function(loop_chain_box_function f);
loop_face_reversed_function set_loop_face_reversed_function(loop_face_reversed_function f);
// The union of the loop boxes, the empty box when no loop or no function is there.
box loop_chain_box(LOOP *loop);
int loop_face_reversed(LOOP *loop);
