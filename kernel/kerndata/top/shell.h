#pragma once
// SHELL: one connected boundary of a lump. It holds faces and wires in its own lists and
// through a tree of subshells; face() and FACE::next() walk them all: the own list first, then
// the tree depth first, each subshell's own list before its children.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class FACE;
class LUMP;
class SUBSHELL;
class WIRE;

ENTITY_DECLARATIONS(SHELL, 1)

void SHELL_anchor();

class SHELL : public ENTITY {
    SHELL *next_ptr_;
    SUBSHELL *subshell_ptr_;
    FACE *face_ptr_;
    WIRE *wire_ptr_;
    LUMP *lump_ptr_;
    owned_box box_;

    ENTITY_FUNCTIONS(SHELL)

public:
    SHELL();
    // Every face of the list and of the subshell tree gets this shell; subshells and wires are
    // not touched.
    SHELL(FACE *faces, SUBSHELL *subshells, SHELL *next);
    // Each object owns its box; make_copy clears the copy's.
    SHELL(SHELL const &other);
    SHELL &operator=(SHELL const &other);

    SHELL *next() const { return next_ptr_; }
    SUBSHELL *subshell() const { return subshell_ptr_; }
    FACE *face_list() const { return face_ptr_; }
    WIRE *wire_list() const { return wire_ptr_; }
    LUMP *lump() const { return lump_ptr_; }
    box *bound() const { return box_.get(); }
    ENTITY *owner() const override;

    // The first face (wire) of the walk: the own list's head, else the subshell tree's first.
    FACE *face() const;
    FACE *first_face() const { return face(); }
    WIRE *wire() const;

    void set_next(SHELL *s);
    void set_subshell(SUBSHELL *s);
    void set_face(FACE *f);
    void set_wire(WIRE *w);
    void set_lump(LUMP *l);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~SHELL() override;
    void fixup_copy(ENTITY *copy) const;
};
