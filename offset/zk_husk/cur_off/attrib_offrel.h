#pragma once
// ATTRIB_OFFREL: ties a piece of an offset wire to what it was made from, an offset coedge to
// the input coedge it offsets or a gap coedge to the input vertex whose gap it fills. Saved as
// "offrel"; saving takes the source along, copying keeps the source only when it is copied too.
// The start of the library calls the anchor so that the registrations are linked in.

#include "kernel/geomhusk/attrib_zk.h"

class COEDGE;
class VERTEX;
class offset_segment;

ENTITY_DECLARATIONS(ATTRIB_OFFREL, 3)

void ATTRIB_OFFREL_anchor();

class ATTRIB_OFFREL : public ATTRIB_ZK {
    COEDGE *coedge_;
    VERTEX *vertex_;

    ENTITY_FUNCTIONS(ATTRIB_OFFREL)

public:
    explicit ATTRIB_OFFREL(ENTITY *owner = nullptr, COEDGE *source = nullptr);
    ATTRIB_OFFREL(ENTITY *owner, VERTEX *source);
    // The segment's original coedge when it offsets a coedge, else its original vertex.
    ATTRIB_OFFREL(ENTITY *owner, offset_segment const &segment);
    ATTRIB_OFFREL(ATTRIB_OFFREL const &other) = default;
    ATTRIB_OFFREL &operator=(ATTRIB_OFFREL const &other) = default;

    // Each backs the attribute up and clears the other source.
    void set_coedge(COEDGE *source);
    void set_vertex(VERTEX *source);

    COEDGE *coedge() const { return coedge_; }
    VERTEX *vertex() const { return vertex_; }
    int from_coedge() const { return coedge_ != nullptr; }
    int from_vertex() const { return vertex_ != nullptr; }

    // A restore reaches the sources through the attribute (a copy does not take them).
    void restore_scan(ENTITY_LIST &list) const override;

    void lose() override;
    // The new piece gets an attribute with the same source.
    void split_owner(ENTITY *new_part) override;

protected:
    ~ATTRIB_OFFREL() override;
};
