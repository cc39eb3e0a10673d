#pragma once
// The tool surfaces an operation's constructor makes, one slot a face, owned until the solver
// takes them: those made here (made[i]) and still unused are lost with the owner.

#include "kernel/kerndata/geometry/surface_ent.h"

struct lop_made_tools {
    SURFACE **slots = nullptr;
    int *made = nullptr;
    int n = 0;
    ~lop_made_tools() {
        for (int i = 0; slots && i < n; ++i)
            if (made[i] && slots[i] && slots[i]->use_count() == 0)
                slots[i]->lose();
        delete[] slots;
        delete[] made;
    }
};
