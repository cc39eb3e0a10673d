#pragma once
// WIRE: a connected set of coedges that bounds no face, held by a body or by a shell (directly
// or through one of its subshells).

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class BODY;
class COEDGE;
class SHELL;
class SUBSHELL;

ENTITY_DECLARATIONS(WIRE, 1)

void WIRE_anchor();

class WIRE : public ENTITY {
    WIRE *next_ptr_;
    COEDGE *coedge_ptr_;
    ENTITY *owner_ptr_;
    SUBSHELL *subshell_ptr_;
    int cont_data_;
    owned_box box_;

    ENTITY_FUNCTIONS(WIRE)

public:
    WIRE();
    // The coedges' owners are left to the builder.
    WIRE(COEDGE *coedge, WIRE *next);
    // Each object owns its box; make_copy clears the copy's.
    WIRE(WIRE const &other);
    WIRE &operator=(WIRE const &other);

    WIRE *next_in_list() const { return next_ptr_; }
    // The next wire of the owner's walk: the own list, then the subshell tree.
    WIRE *next() const;
    COEDGE *coedge() const { return coedge_ptr_; }
    ENTITY *owner() const override { return owner_ptr_; }
    BODY *body() const;
    SHELL *shell() const;
    SUBSHELL *subshell() const { return subshell_ptr_; }
    // 0 outside the material, 1 inside.
    int cont() const { return cont_data_; }
    box *bound() const { return box_.get(); }

    void set_next(WIRE *w);
    void set_coedge(COEDGE *c);
    void set_owner(ENTITY *owner);
    void set_body(BODY *b);
    void set_shell(SHELL *s);
    void set_subshell(SUBSHELL *s);
    void set_cont(int c);
    void set_bound(box *b);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~WIRE() override;
    void fixup_copy(ENTITY *copy) const;
};
