#pragma once
// ATTRIB_VERTEDGE: the system attribute through which a vertex records two or more edges. The
// edges fill the first slots without gaps; the array grows by 4 slots when full and shrinks to
// fit when four slots are free.

#include "kernel/kerndata/attrib/attrib_sys.h"

class EDGE;

ENTITY_DECLARATIONS(ATTRIB_VERTEDGE, 3)

void ATTRIB_VERTEDGE_anchor();

class ATTRIB_VERTEDGE : public ATTRIB_SYS {
    EDGE **edges_;
    int slots_;

    ENTITY_FUNCTIONS(ATTRIB_VERTEDGE)

public:
    // Attached to owner; with a first edge 4 slots holding the two edges, else no array (the
    // form restore and copy fill).
    explicit ATTRIB_VERTEDGE(ENTITY *owner = nullptr, EDGE *first = nullptr, EDGE *second = nullptr);
    // Each object owns its array.
    ATTRIB_VERTEDGE(ATTRIB_VERTEDGE const &other);
    ATTRIB_VERTEDGE &operator=(ATTRIB_VERTEDGE const &other);

    int slot_count() const { return slots_; }
    // The edge in slot i, null outside the slots.
    EDGE *edge(int i) const;
    int count_edges() const;
    int edge_index(EDGE *e) const;
    void add_edge(EDGE *e);
    // The remaining edge when only one is left (the attribute is then lost), else null.
    EDGE *delete_edge(EDGE *e);

protected:
    ~ATTRIB_VERTEDGE() override;
    void fixup_copy(ENTITY *copy) const;
};
