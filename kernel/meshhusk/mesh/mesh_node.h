#pragma once
// Mesh nodes: NODE, a point in space with the element it belongs to; P1NODE, a node of a
// composite curve with its curve parameter; P2NODE, a node of a mesh surface with its surface
// parameters (single precision) and the links of the surface's node chain.
//
// Nodes are entities that live inside their mesh: the mesh saves, restores and copies them
// through its scan list (save, fix_pointers and copy of scan_list), their references
// travelling as numbers. Their entity record (a history) holds the same fields with the
// references as entity-list indices.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/entity_pattern.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/meshhusk/mesh/mesh_record.h"

class ELEM;

// "node": registered with the node classes; nothing reads it.
extern module_debug node_module_header;

ENTITY_DECLARATIONS(NODE, 1)
ENTITY_DECLARATIONS(P1NODE, 2)
ENTITY_DECLARATIONS(P2NODE, 2)

class NODE : public ENTITY {
    position coords_;
    ELEM *element_;

    ENTITY_FUNCTIONS(NODE)

protected:
    ~NODE() override;
    void write_fields(mesh_ref_writer const &w) const;
    void fix_fields(mesh_ref_fixer const &f);
    // The copy's attribute head and element hold this node's numbers in source.
    void copy_numbers(NODE *copy, scan_list &source) const;

public:
    NODE();
    explicit NODE(position const &p);
    explicit NODE(NODE const *other);
    NODE(NODE const &other) = default;
    NODE &operator=(NODE const &other) = default;

    position coords() const { return coords_; }
    void set_coords(position const &p);
    ELEM *element() const { return element_; }
    void set_element(ELEM *e);

    bool deletable() const override { return false; }
    // Lost only by a direct loss (no mesh frees its nodes yet): nothing else holds one.
    bool held_by_others() const override { return false; }
    void lose() override;
    // Once per done list: the attributes, and the coordinates of a plain NODE.
    int apply_transform(transf const &t, ENTITY_LIST &done, int flag) override;

    // The mesh record, numbers from the mesh's scan list.
    virtual void save(scan_list &numbering) const;
    virtual void fix_pointers(scan_list &numbering);
    // Every node of the adjacent elements but this one.
    virtual void adjacent_nodes(ENTITY_LIST &list) const;
    // The elements reachable from this node's element: its fan, or its curve's chain.
    virtual void adjacent_elements(ENTITY_LIST &list) const;
    // 1 when an adjacent element shows an open end at this node.
    virtual int open() const;
    virtual NODE &operator*=(transf const &t);
    virtual int operator==(NODE const *other) const;
    virtual NODE *copy(scan_list &source) const;
};

class P1NODE : public NODE {
    double t_;

    ENTITY_FUNCTIONS(P1NODE)

protected:
    ~P1NODE() override;
    void write_fields(mesh_ref_writer const &w) const;

public:
    P1NODE();
    P1NODE(position const &p, double t);
    explicit P1NODE(P1NODE const *other);
    P1NODE(P1NODE const &other) = default;
    P1NODE &operator=(P1NODE const &other) = default;

    double t() const { return t_; }
    void set_t(double const &t);

    void lose() override;
    void save(scan_list &numbering) const override;
    void fix_pointers(scan_list &numbering) override;
    int operator==(NODE const *other) const override;
    NODE *copy(scan_list &source) const override;
};

class P2NODE : public NODE {
    P2NODE *next_;
    P2NODE *previous_;
    float u_;
    float v_;

    ENTITY_FUNCTIONS(P2NODE)

protected:
    ~P2NODE() override;
    void write_fields(mesh_ref_writer const &w) const;

public:
    P2NODE();
    // No links, no element; u = v = 0 when uv is omitted.
    explicit P2NODE(position const &p, par_pos const &uv = NULL_REF);
    explicit P2NODE(P2NODE const *other);
    P2NODE(P2NODE const &other) = default;
    P2NODE &operator=(P2NODE const &other) = default;

    P2NODE *next() const { return next_; }
    void set_next(P2NODE *n);
    P2NODE *previous() const { return previous_; }
    void set_previous(P2NODE *n);
    par_pos uv() const { return par_pos((double)u_, (double)v_); }
    void set_uv(par_pos const &uv);

    void lose() override;
    void save(scan_list &numbering) const override;
    void fix_pointers(scan_list &numbering) override;
    int operator==(NODE const *other) const override;
    NODE *copy(scan_list &source) const override;
};
