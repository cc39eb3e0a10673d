#pragma once
// ATTRIB_LOP_EDGE_CVTY: keeps on an edge the convexity it had before an operation changed its
// faces. Transient: saving, restoring and copying one (copy_data, copy, the constructor from a
// pointer) raise LOP_TWK_BAD_OP_ON_ATT at once; only the copy history makes works. Any two
// compare equal, whatever their values.

#include "facemover/api/edge_convexity.h"
#include "kernel/kerndata/attrib/attrib_sys.h"

class EDGE;

ENTITY_DECLARATIONS(ATTRIB_LOP_EDGE_CVTY, 3)

class ATTRIB_LOP_EDGE_CVTY : public ATTRIB_SYS {
    LOP_EDGE_cvty convexity_ = cvty_unknown;

    ENTITY_FUNCTIONS(ATTRIB_LOP_EDGE_CVTY)

public:
    // With an owner the convexity is computed at once; without (restore, copies) it stays
    // unknown.
    explicit ATTRIB_LOP_EDGE_CVTY(ENTITY *owner = nullptr);
    // Refused.
    explicit ATTRIB_LOP_EDGE_CVTY(ATTRIB_LOP_EDGE_CVTY const *other);
    ATTRIB_LOP_EDGE_CVTY(ATTRIB_LOP_EDGE_CVTY const &other) = default;
    ATTRIB_LOP_EDGE_CVTY &operator=(ATTRIB_LOP_EDGE_CVTY const &other) = default;

    LOP_EDGE_cvty convexity() const { return convexity_; }
    // Refused.
    ATTRIB_LOP_EDGE_CVTY *copy() const;
    bool operator==(ATTRIB_LOP_EDGE_CVTY const &other) const;
    // The other edge's convexity joins this one's by class when they differ.
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    ~ATTRIB_LOP_EDGE_CVTY() override = default;

private:
    void set_convexity();
};

ATTRIB_LOP_EDGE_CVTY *find_lop_cvty_attrib(EDGE *edge);
