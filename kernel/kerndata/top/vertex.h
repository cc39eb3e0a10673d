#pragma once
// VERTEX: a point of the model that records its edges: one in its edge field, or two or more
// in its ATTRIB_VERTEDGE system attribute (the field then null).

#include "kernel/kerndata/data/entity.h"

class APOINT;
class EDGE;

ENTITY_DECLARATIONS(VERTEX, 1)

void VERTEX_anchor();

class VERTEX : public ENTITY {
    EDGE *edge_ptr_;
    APOINT *geometry_ptr_;

    ENTITY_FUNCTIONS(VERTEX)

public:
    VERTEX();
    // The point gets one use.
    explicit VERTEX(APOINT *point);
    VERTEX(VERTEX const &other) = default;
    VERTEX &operator=(VERTEX const &other) = default;

    // The edge field.
    EDGE *edge() const { return edge_ptr_; }
    // Edge i of the vertex: the single edge for 0, else the attribute's slot i; null outside.
    EDGE *edge(int i) const;
    int count_edges() const;
    int edge_linked(EDGE *e) const;
    APOINT *geometry() const { return geometry_ptr_; }
    ENTITY *owner() const override;

    // Loses the attribute when the field is empty; stores only a changed value.
    void set_edge(EDGE *e);
    void add_edge(EDGE *e);
    void delete_edge(EDGE *e);
    // Releases the old point, then backs up, stores and takes one use of the new.
    void set_geometry(APOINT *p);

    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~VERTEX() override;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};
