#pragma once
// SUBSHELL: a group of some faces and wires of one shell, for efficiency only. Subshells form
// a tree under the shell; a subshell holds no pointer to its shell.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class FACE;
class WIRE;

ENTITY_DECLARATIONS(SUBSHELL, 1)

void SUBSHELL_anchor();

class SUBSHELL : public ENTITY {
    SUBSHELL *parent_ptr_;
    SUBSHELL *sibling_ptr_;
    SUBSHELL *child_ptr_;
    FACE *face_ptr_;
    WIRE *wire_ptr_;
    owned_box box_;

    ENTITY_FUNCTIONS(SUBSHELL)

public:
    SUBSHELL();
    // Each child of the list (by sibling) gets this parent; each face of the list gets this
    // subshell (not a shell).
    SUBSHELL(FACE *faces, SUBSHELL *children, SUBSHELL *sibling);
    // Each object owns its box; make_copy clears the copy's.
    SUBSHELL(SUBSHELL const &other);
    SUBSHELL &operator=(SUBSHELL const &other);

    SUBSHELL *parent() const { return parent_ptr_; }
    SUBSHELL *sibling() const { return sibling_ptr_; }
    SUBSHELL *child() const { return child_ptr_; }
    FACE *face_list() const { return face_ptr_; }
    WIRE *wire_list() const { return wire_ptr_; }
    box *bound() const { return box_.get(); }
    // The parent: null for a top-level subshell.
    ENTITY *owner() const override;

    // The own list's head, else the first found among the children in sibling order.
    FACE *face() const;
    FACE *first_face() const { return face(); }
    WIRE *wire() const;

    void set_parent(SUBSHELL *s);
    void set_sibling(SUBSHELL *s);
    void set_child(SUBSHELL *s);
    void set_face(FACE *f);
    void set_wire(WIRE *w);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~SUBSHELL() override;
    void fixup_copy(ENTITY *copy) const;
};

// The first face (wire) of a shell's walk after the own list of sub: found in turn among the
// children of sub, its later siblings, then the later siblings of each enclosing subshell up
// to the top. FACE::next and WIRE::next go on here once their own list ends.
FACE *subshell_next_face(SUBSHELL const *sub);
WIRE *subshell_next_wire(SUBSHELL const *sub);

// The first face (wire) of the subshells from first on along its siblings, each searched
// with its own tree; null when none holds one.
FACE *subshells_first_face(SUBSHELL const *first);
WIRE *subshells_first_wire(SUBSHELL const *first);
// A shell's or subshell's part of the transform walk: its faces, its wires, then the subshells
// from `subshells` on through their siblings.
void transform_shell_lists(FACE *faces, WIRE *wires, SUBSHELL *subshells, transf const &t, ENTITY_LIST &done,
                           int reverse);
