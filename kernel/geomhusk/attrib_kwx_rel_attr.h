#pragma once
// ATTRIB_KWX_REL_ATTR: relates its owner to two coedges and two vertices, "from" and "to".
// Lofting puts one on each coedge it makes as a copy of another and later reaches the coedge
// copied through from_coed. The four references live only in memory: they are never saved,
// never scanned for copying and copied unchanged, so that after a copy they still point into
// the source model.

#include "kernel/geomhusk/attrib_zk.h"

class COEDGE;
class VERTEX;

ENTITY_DECLARATIONS(ATTRIB_KWX_REL_ATTR, 3)

class ATTRIB_KWX_REL_ATTR : public ATTRIB_ZK {
    COEDGE *from_coed_;
    COEDGE *to_coed_;
    VERTEX *from_vertex_;
    VERTEX *to_vertex_;

    ENTITY_FUNCTIONS(ATTRIB_KWX_REL_ATTR)

public:
    explicit ATTRIB_KWX_REL_ATTR(ENTITY *owner = nullptr, COEDGE *from_coedge = nullptr, COEDGE *to_coedge = nullptr,
                                 VERTEX *from_vertex = nullptr, VERTEX *to_vertex = nullptr);
    ATTRIB_KWX_REL_ATTR(ATTRIB_KWX_REL_ATTR const &other) = default;
    ATTRIB_KWX_REL_ATTR &operator=(ATTRIB_KWX_REL_ATTR const &other) = default;

    COEDGE *from_coed() const { return from_coed_; }
    COEDGE *to_coed() const { return to_coed_; }
    VERTEX *from_vertex() const { return from_vertex_; }
    VERTEX *to_vertex() const { return to_vertex_; }

    void lose() override;
    // The new part of a split owner gets an attribute of its own: a new coedge as its to
    // coedge, a new vertex as its to vertex, anything else the same four references.
    void split_owner(ENTITY *new_part) override;

protected:
    ~ATTRIB_KWX_REL_ATTR() override;
    void fixup_copy(ENTITY *copy) const;
};
