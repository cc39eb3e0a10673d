#pragma once
// LUMP: one connected piece of a body, bounded by its shells.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class BODY;
class SHELL;

ENTITY_DECLARATIONS(LUMP, 1)

void LUMP_anchor();

class LUMP : public ENTITY {
    LUMP *next_ptr_;
    SHELL *shell_ptr_;
    BODY *body_ptr_;
    owned_box box_;

    ENTITY_FUNCTIONS(LUMP)

public:
    LUMP();
    // Each shell of the list (by next) gets this lump.
    LUMP(SHELL *shells, LUMP *next);
    // Each object owns its box; make_copy clears the copy's.
    LUMP(LUMP const &other);
    LUMP &operator=(LUMP const &other);

    LUMP *next() const { return next_ptr_; }
    SHELL *shell() const { return shell_ptr_; }
    BODY *body() const { return body_ptr_; }
    box *bound() const { return box_.get(); }
    ENTITY *owner() const override;

    void set_next(LUMP *l);
    void set_shell(SHELL *s);
    void set_body(BODY *b);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~LUMP() override;
    void fixup_copy(ENTITY *copy) const;
};
