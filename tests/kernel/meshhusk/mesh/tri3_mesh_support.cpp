/*
 * Builds small triangle meshes and curve chains by hand, and supplies checks worked out apart from
 * the mesh code: a nearest point found by regions, and trace text with its numbers masked. The
 * builders pass each new entity through keep, and the destructor walks that list to lose them.
 * grid goes in a fixed order: nodes, then triangles, then neighbours across sides, then the
 * element chain.
 */
#include "tests/kernel/meshhusk/mesh/tri3_mesh_support.h"

#include <ctype.h>

#include <algorithm>

#include "kernel/kerndata/bulletin/logging.h"

namespace tri3_test {

mesh_maker::~mesh_maker() {
    logging_off_scope quiet;
    for (ENTITY *e : made)
        e->lose();
}

P2NODE *mesh_maker::node(position const &p, double u, double v) { return keep(new P2NODE(p, par_pos(u, v))); }

TRI3_ELEM *mesh_maker::tri(NODE *a, NODE *b, NODE *c) {
    TRI3_ELEM *t = keep(new TRI3_ELEM(a, b, c));
    // Null corners are let through. A node shared by several triangles keeps the first one made as
    // its element.
    for (NODE *n : {a, b, c})
        if (n != nullptr && n->element() == nullptr)
            n->set_element(t);
    return t;
}

// Side k runs from node k to the next node round the triangle. Both links are set because each
// element looks up its neighbour by its own side number.
void mesh_maker::join(TRI3_ELEM *a, int sa, TRI3_ELEM *b, int sb) {
    a->set_element(sa, b);
    b->set_element(sb, a);
}

std::vector<TRI3_ELEM *> mesh_maker::grid(int n, int m, double h) {
    std::vector<P2NODE *> nodes;
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= n; ++i)
            nodes.push_back(node(i * h, j * h));
    auto at = [&](int i, int j) { return nodes[j * (n + 1) + i]; };
    std::vector<TRI3_ELEM *> elems;
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            elems.push_back(tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            elems.push_back(tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
            join(elems[elems.size() - 2], 2, elems.back(), 0);
        }
    }
    // With n = 3, square (1, 2) has its lower triangle at 2 (2 * 3 + 1) = 14 and its upper one at
    // 15.
    auto lower = [&](int i, int j) { return elems[2 * (j * n + i)]; };
    auto upper = [&](int i, int j) { return elems[2 * (j * n + i) + 1]; };
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < n; ++i) {
            // The guards leave the outer sides of the grid without a neighbour, which makes them
            // the boundary.
            if (i + 1 < n)
                join(lower(i, j), 1, upper(i + 1, j), 2);
            if (j + 1 < m)
                join(upper(i, j), 1, lower(i, j + 1), 0);
        }
    }
    // The element chain, as a mesh keeps it.
    for (size_t k = 0; k + 1 < elems.size(); ++k) {
        elems[k]->set_next(elems[k + 1]);
        elems[k + 1]->set_previous(elems[k]);
    }
    return elems;
}

std::vector<ELEM1D *> mesh_maker::chain(int n, std::vector<int> const &broken) {
    std::vector<ELEM1D *> elems;
    P1NODE *start = keep(new P1NODE(position(0, 0, 0), 0.0));
    for (int i = 0; i < n; ++i) {
        // chain(3, {2}) gives element 2 a second node at x = 2, t = 2, while the elements stay
        // linked. Index 0 has no effect.
        if (i > 0 && std::find(broken.begin(), broken.end(), i) != broken.end())
            start = keep(new P1NODE(position(i, 0, 0), (double)i));
        P1NODE *end = keep(new P1NODE(position(i + 1, 0, 0), (double)(i + 1)));
        ELEM1D *e = keep(new ELEM1D(start, end, nullptr));
        if (start->element() == nullptr)
            start->set_element(e);
        end->set_element(e);
        if (!elems.empty()) {
            elems.back()->set_next(e);
            e->set_previous(elems.back());
        }
        elems.push_back(e);
        start = end;
    }
    return elems;
}

std::string masked_addresses(std::string const &s) {
    std::string out;
    std::string const key = "element ";
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, key.size(), key) == 0) {
            out += key;
            i += key.size();
            // "element -12 x" becomes "element # x"; text such as "element NULL" is copied as it
            // stands.
            if (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == '-')) {
                out += '#';
                while (i < s.size() && (isdigit((unsigned char)s[i]) || s[i] == '-'))
                    ++i;
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

position region_nearest(position const &p, position const &a, position const &b, position const &c) {
    vector const ab = b - a, ac = c - a, ap = p - a;
    // For a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0), p = (1, -1, 0): d1 = 2, d2 = -2, d3 = -2,
    // d4 = -2, so vc = -8 and the answer is a + (2 / 4) ab = (1, 0, 0).
    double const d1 = ab % ap, d2 = ac % ap;
    if (d1 <= 0 && d2 <= 0)
        return a;
    vector const bp = p - b;
    double const d3 = ab % bp, d4 = ac % bp;
    if (d3 >= 0 && d4 <= d3)
        return b;
    double const vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    vector const cp = p - c;
    double const d5 = ab % cp, d6 = ac % cp;
    if (d6 >= 0 && d5 <= d6)
        return c;
    double const vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    double const va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    // The three weights are positive here, and dividing by their sum makes them add up to 1, so a
    // needs no term of its own.
    double const sum = va + vb + vc;
    return a + (vb / sum) * ab + (vc / sum) * ac;
}

}  // namespace tri3_test
