#pragma once
// ENTITY_PTR: a reference to another entity, a link to a next ENTITY_PTR and an application
// handle, kept under history. Only the entity part is saved and copied: the three fields
// belong to the running process.

#include "kernel/kerndata/data/entity.h"

ENTITY_DECLARATIONS(ENTITY_PTR, 1)

class ENTITY_PTR : public ENTITY {
    ENTITY *ent_;
    ENTITY_PTR *next_;
    void *handle_;

    ENTITY_FUNCTIONS(ENTITY_PTR)

public:
    explicit ENTITY_PTR(ENTITY *e = nullptr);
    ENTITY_PTR(ENTITY_PTR const &other) = default;
    ENTITY_PTR &operator=(ENTITY_PTR const &other) = default;

    ENTITY *ent() const { return ent_; }
    ENTITY_PTR *next() const { return next_; }
    void *handle() const { return handle_; }
    // Each backs the entity up first.
    void set_ent(ENTITY *e);
    void set_next(ENTITY_PTR *n);
    void set_handle(void *h);

    void lose() override;

protected:
    ~ENTITY_PTR() override;
};

// Called at start-up so that the registrations of this file are linked in.
void ENTITY_PTR_anchor();
