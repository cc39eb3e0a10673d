#pragma once
// Small hand-built meshes of triangle elements over surface nodes, and chains of curve
// elements, for the tree and triangle tests. Everything made is lost when the maker goes.

#include <string>
#include <vector>

#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "tests/kernel/kerndata/data/test_entities.h"

namespace tri3_test {

class mesh_maker {
public:
    std::vector<ENTITY *> made;

    mesh_maker() = default;
    mesh_maker(mesh_maker const &) = delete;
    mesh_maker &operator=(mesh_maker const &) = delete;
    ~mesh_maker();

    template <class T>
    T *keep(T *e) {
        made.push_back(e);
        return e;
    }
    P2NODE *node(position const &p, double u, double v);
    // At (u, v, 0).
    P2NODE *node(double u, double v) { return node(position(u, v, 0), u, v); }
    // Nodes without an element get this one.
    TRI3_ELEM *tri(NODE *a, NODE *b, NODE *c);
    // Makes a and b neighbours across side sa of a and side sb of b.
    static void join(TRI3_ELEM *a, int sa, TRI3_ELEM *b, int sb);
    // n × m unit squares of size h in (u, v) = (x, y), two triangles each (lower (a, b, c),
    // upper (a, c, d)), neighbours set; square (i, j) gives elements 2 (j n + i) and + 1.
    std::vector<TRI3_ELEM *> grid(int n, int m, double h = 1.0);
    // n curve elements over nodes t = 0 .. n along x, chained; shared nodes unless broken
    // lists element indices whose start node is a node of its own.
    std::vector<ELEM1D *> chain(int n, std::vector<int> const &broken = {});
};

// What f writes to the debug file.
template <class F>
std::string debug_text(F f) {
    entity_test::captured_file out;
    {
        entity_test::debug_file_scope traced(out.fp());
        f();
    }
    return out.text();
}

// The nearest point of triangle (a, b, c) to p by the region of p (a corner, a side, the
// inside): a way independent of the element's projection and bounding.
position region_nearest(position const &p, position const &a, position const &b, position const &c);

// Every digit run after "element " replaced by "#" (addresses in traces).
std::string masked_addresses(std::string const &s);

}  // namespace tri3_test
