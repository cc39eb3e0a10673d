/*
 * Builds a mesh surface of triangles from arrays of points and corner numbers, and copies, saves
 * and restores it. Construction has a fixed order: nodes are chained, triangles are chained and
 * linked across their sides, missing parameter positions are worked out, and the box tree comes
 * last because it depends on those positions. Parametrising pins the outer boundary to the unit
 * circle, relaxes the other nodes towards the mean of their neighbours, then moves the tips of
 * boundary ears. Saving and restoring share one identifier, through which the registry finds the
 * reader.
 */
#include "kernel/meshhusk/surface/tri3_msh_sur.h"

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

int tri3_msh_sur_id = 0;

namespace {

// The name must stay equal to the one save() writes, or saved meshes no longer find this reader.
msh_sur_restore_def tri3_restore_def("tri3sur", restore_tri3_msh_sur, tri3_msh_sur_id);

// Tests the file pointer as well as the level, so callers can print to debug_file_ptr without a
// check of their own.
bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

P2NODE *as_p2(ENTITY *e) { return is_P2NODE(e) ? static_cast<P2NODE *>(e) : nullptr; }

// The nodes of a large_ptr_array of n entries.
std::vector<P2NODE *> nodes_of(large_ptr_array const *a, int n) {
    // Entries that are not P2NODEs are dropped, so the result can be shorter than n; a null array
    // gives an empty result.
    std::vector<P2NODE *> out;
    if (a == nullptr)
        return out;
    for (int i = 0; i < n; ++i)
        if (P2NODE *p = as_p2(static_cast<ENTITY *>((*a)[i])))
            out.push_back(p);
    return out;
}

std::vector<P2NODE *> adjacent_p2(P2NODE const *n) {
    ENTITY_LIST l;
    n->adjacent_nodes(l);
    std::vector<P2NODE *> out;
    for (int i = 0; i < l.count(); ++i)
        if (P2NODE *p = as_p2(l[i]))
            out.push_back(p);
    return out;
}

// Stored as floats, read back widened.
void place(P2NODE *n, double u, double v) { n->set_uv(par_pos(u, v)); }

// What the parametrisation made and must free however it ends.
struct parametrisation_owner {
    // Everything here starts null or zero, so the destructor also works when an error ends the
    // parametrisation before the arrays are filled.
    large_ptr_array *outer = nullptr;
    large_ptr_array **holes = nullptr;
    int *hole_lengths = nullptr;
    int hole_count = 0;
    large_ptr_array *interior = nullptr;
    std::vector<P2NODE *> centres;

    ~parametrisation_owner() {
        delete outer;
        delete interior;
        for (int i = 0; i < hole_count; ++i)
            delete holes[i];
        delete[] holes;
        delete[] hole_lengths;
        // The centres are scratch entities outside the mesh's node chain, so nothing else loses
        // them; logging is off while they go.
        if (!centres.empty()) {
            logging_off_scope quiet;
            for (P2NODE *c : centres)
                c->lose();
        }
    }
};

}  // namespace

tri3_msh_sur::tri3_msh_sur() {}

tri3_msh_sur::~tri3_msh_sur() {}

tri3_msh_sur::tri3_msh_sur(int n_nodes, int n_tris, position const *nodes, int const *tris, par_pos const *uv) {
    if (n_nodes < 1 || n_tris < 1 || nodes == nullptr || tris == nullptr)
        sys_error(VALUE_OUT_RANGE);
    // Each corner number is checked before any node is made, because the numbers later index made
    // and corners directly.
    for (int i = 0; i < 3 * n_tris; ++i)
        if (tris[i] < 0 || tris[i] >= n_nodes)
            sys_error(VALUE_OUT_RANGE);
    if (tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Starting construction of trimesh\n");
    std::vector<P2NODE *> made(n_nodes);
    P2NODE *last = nullptr;
    for (int i = 0; i < n_nodes; ++i) {
        P2NODE *n = uv ? new P2NODE(nodes[i], uv[i]) : new P2NODE(nodes[i]);
        n->set_previous(last);
        if (last)
            last->set_next(n);
        else
            set_node(n);
        last = n;
        made[i] = n;
    }
    std::vector<TRI3_ELEM *> elems(n_tris);
    // Corners of each node, most recent last (walked backwards).
    std::vector<std::vector<int>> corners(n_nodes);
    ELEM *last_elem = nullptr;
    for (int t = 0; t < n_tris; ++t) {
        TRI3_ELEM *e = new TRI3_ELEM(made[tris[3 * t]], made[tris[3 * t + 1]], made[tris[3 * t + 2]]);
        e->set_previous(last_elem);
        if (last_elem)
            last_elem->set_next(e);
        else
            set_element(e);
        last_elem = e;
        elems[t] = e;
        // A corner is stored as 3 * t + k, so dividing by 3 gives back its triangle: corner 2 of
        // triangle 4 is 14, and 14 / 3 is 4.
        for (int k = 0; k < 3; ++k)
            corners[tris[3 * t + k]].push_back(3 * t + k);
    }
    // Finds a triangle other than t that has both p and q as corners, or null on a free side. With
    // triangles (0,1,2) and (2,1,3), shared(0, 1, 2) meets entry 4 of node 1 and entry 3 of node
    // 2, both in triangle 1. Where several qualify, the one made last wins.
    auto shared = [&](int t, int p, int q) -> TRI3_ELEM * {
        for (auto cp = corners[p].rbegin(); cp != corners[p].rend(); ++cp) {
            int const tp = *cp / 3;
            if (tp == t)
                continue;
            for (auto cq = corners[q].rbegin(); cq != corners[q].rend(); ++cq)
                if (*cq / 3 == tp)
                    return elems[tp];
        }
        return nullptr;
    };
    for (int t = 0; t < n_tris; ++t) {
        int const a = tris[3 * t], b = tris[3 * t + 1], c = tris[3 * t + 2];
        // Side k runs from corner k to corner k + 1, wrapping round; the ear step of parametrize()
        // relies on this numbering.
        elems[t]->set_element(0, shared(t, a, b));
        elems[t]->set_element(1, shared(t, b, c));
        elems[t]->set_element(2, shared(t, c, a));
    }
    // A node that no triangle uses stays in the chain without an element.
    for (int i = 0; i < n_nodes; ++i)
        if (!corners[i].empty())
            made[i]->set_element(elems[corners[i].back() / 3]);
    // Needs the side links set above, since a null link is how parametrize() recognises a free
    // side.
    if (uv == nullptr)
        parametrize();
    build_boxes();
    if (tracing(DEBUG_FLOW)) {
        obri_fprintf(debug_file_ptr, "Done making trimesh\n");
        obri_fprintf(debug_file_ptr, "verifying...\n");
        check();
        obri_fprintf(debug_file_ptr, "check complete\n");
    }
}

void tri3_msh_sur::parametrize() {
    parametrisation_owner own;
    int outer_n = 0;
    own.outer = find_seam_nodes(outer_n, own.holes, own.hole_count, own.hole_lengths);
    // The relaxation needs a fixed outer loop to spread the mesh against, so a mesh without one is
    // refused.
    if (own.outer == nullptr || outer_n == 0)
        sys_error(UNIMPLEMENTED_MSH_SUR);
    std::vector<P2NODE *> const outer = nodes_of(own.outer, outer_n);

    // The relaxed nodes and their neighbours.
    int interior_n = 0;
    own.interior = find_interior_nodes(interior_n);
    std::vector<P2NODE *> relaxed = nodes_of(own.interior, interior_n);
    std::vector<std::vector<P2NODE *>> around;
    for (P2NODE *n : relaxed)
        around.push_back(adjacent_p2(n));
    // Each hole gets a temporary hub node, known to its rim only through the around lists. Rim
    // nodes are averaged with the hub and the hub with its rim, so holes relax along with the rest
    // of the mesh.
    for (int h = 0; h < own.hole_count; ++h)
        own.centres.push_back(new P2NODE(position(0, 0, 0), par_pos(0, 0)));
    for (int h = 0; h < own.hole_count; ++h) {
        std::vector<P2NODE *> const hole = nodes_of(own.holes[h], own.hole_lengths[h]);
        for (P2NODE *n : hole) {
            relaxed.push_back(n);
            around.push_back(adjacent_p2(n));
            around.back().push_back(own.centres[h]);
        }
        relaxed.push_back(own.centres[h]);
        around.push_back(hole);
    }

    // The outer boundary on the unit circle, each node turned before it is placed.
    {
        // Turning comes before placing, so the first node lands at angle d and the last at (1, 0).
        // Four nodes go to (0, 1), (-1, 0), (0, -1) and (1, 0).
        double const d = TWO_PI / (double)outer.size();
        double x = 1, y = 0;
        for (P2NODE *n : outer) {
            double const nx = x * cos(d) - y * sin(d), ny = x * sin(d) + y * cos(d);
            x = nx;
            y = ny;
            place(n, x, y);
        }
    }

    // Rings inwards from the boundary, each on its own circle.
    {
        // Nodes are marked as soon as they join a ring, so none is placed twice and the search
        // ends when a ring comes out empty.
        ENTITY_LIST reached;
        for (P2NODE *n : outer)
            reached.add(n);
        std::vector<std::vector<P2NODE *>> rings;
        std::vector<P2NODE *> front = outer;
        for (;;) {
            std::vector<P2NODE *> ring;
            for (P2NODE *f : front)
                for (P2NODE *q : adjacent_p2(f))
                    if (reached.lookup(q) < 0) {
                        reached.add(q);
                        ring.push_back(q);
                    }
            if (ring.empty())
                break;
            rings.push_back(ring);
            front = ring;
        }
        int const m = (int)rings.size();
        for (int r = 1; r <= m; ++r) {
            std::vector<P2NODE *> const &ring = rings[r - 1];
            // Radii step down evenly and never reach 0: with two rings they are 2/3 and 1/3.
            double const radius = (double)(m + 1 - r) / (double)(m + 1);
            double const d = TWO_PI / (double)ring.size();
            double x = radius, y = 0;
            for (P2NODE *n : ring) {
                double const nx = x * cos(d) - y * sin(d), ny = x * sin(d) + y * cos(d);
                x = nx;
                y = ny;
                place(n, x, y);
            }
        }
    }

    if (tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Starting parametrization with %d interior %d boundary nodes\n",
                     (int)relaxed.size(), (int)outer.size());

    // Gauss-Seidel in place: later nodes see the moves of earlier ones in the same pass.
    double previous = 0;
    for (int pass = 1;; ++pass) {
        double energy = 0;
        for (size_t j = 0; j < relaxed.size(); ++j) {
            // The position before the move is kept, so the energy measures the squared distances
            // to the neighbours as this node found them. A link between two relaxed nodes counts
            // from both ends.
            par_pos const p = relaxed[j]->uv();
            double su = 0, sv = 0;
            for (P2NODE *q : around[j]) {
                par_pos const qp = q->uv();
                su += qp.u;
                sv += qp.v;
                double const du = qp.u - p.u, dv = qp.v - p.v;
                energy += du * du + dv * dv;
            }
            if (!around[j].empty())
                place(relaxed[j], su / (double)around[j].size(), sv / (double)around[j].size());
            else
                place(relaxed[j], 0, 0);
        }
        if (tracing(DEBUG_FLOW))
            obri_fprintf(debug_file_ptr, "Strain energy on pass %d is %f\n", pass, energy);
        // A triangle counts as flipped when its corners run clockwise in (u, v). Corners (0,0),
        // (1,0), (0,1) give a = (-1, 1), b = (-1, 0) and a cross product of 1, which passes; zero
        // area passes too.
        bool flipped = false;
        int examined = 0;
        for (ELEM *el = element(); el != nullptr && !flipped; el = el->next()) {
            if (!is_ELEM2D(el))
                continue;
            ELEM2D *e = static_cast<ELEM2D *>(el);
            ++examined;
            P2NODE *n0 = as_p2(e->index_node(0)), *n1 = as_p2(e->index_node(1)), *n2 = as_p2(e->index_node(2));
            if (!n0 || !n1 || !n2)
                continue;
            par_pos const p0 = n0->uv(), p1 = n1->uv(), p2 = n2->uv();
            double const au = p2.u - p1.u, av = p2.v - p1.v, bu = p0.u - p1.u, bv = p0.v - p1.v;
            if (au * bv - av * bu < 0) {
                flipped = true;
                if (tracing(DEBUG_FLOW))
                    obri_fprintf(debug_file_ptr, "Bad element found after checking %d\n", examined);
            }
        }
        // Also ends the first pass when there is nothing to relax, as the energy is then 0.
        if (energy < resmch)
            break;
        // The pass test comes first because previous is still 0 on pass 1; later it is at least
        // resmch, so the division holds. Going from 100 to 99.9 is a change of 0.001 and stops the
        // loop, but not while a triangle is flipped.
        if (!flipped && pass > 1 && fabs(energy - previous) / previous <= 0.002)
            break;
        // Bounds the loop when flipped triangles or a slowly falling energy keep the other tests
        // from ending it.
        if (pass >= tri3_relaxation_pass_limit) {
            if (tracing(DEBUG_FLOW))
                obri_fprintf(debug_file_ptr, "Relaxation stopped after %d passes\n", pass);
            break;
        }
        previous = energy;
    }

    // Ears: a triangle with two free sides has its tip put back over its inner side.
    ENTITY_LIST ears;
    for (P2NODE *n : outer) {
        ENTITY_LIST fan;
        n->adjacent_elements(fan);
        for (int i = 0; i < fan.count(); ++i) {
            if (!is_ELEM2D(fan[i]))
                continue;
            ELEM2D *e = static_cast<ELEM2D *>(fan[i]);
            int free_sides = 0;
            for (int k = 0; k < e->element_count(); ++k)
                if (e->index_element(k) == nullptr)
                    ++free_sides;
            if (free_sides > 1)
                ears.add(e);
        }
    }
    for (int i = 0; i < ears.count(); ++i) {
        ELEM2D *e = static_cast<ELEM2D *>(ears[i]);
        // Side 0 serves as the base when no side has a neighbour, as in a mesh of one triangle.
        int s = 0;
        for (int k = 0; k < 3; ++k)
            if (e->index_element(k) != nullptr) {
                s = k;
                break;
            }
        // The base joins corners s and a, which leaves b as the tip: for s = 2, a is 0 and b is 1.
        int const a = (s + 1) % 3, b = (a + 1) % 3;
        P2NODE *ns = as_p2(e->index_node(s)), *na = as_p2(e->index_node(a)), *nb = as_p2(e->index_node(b));
        if (!ns || !na || !nb)
            continue;
        par_pos const ps = ns->uv(), pa = na->uv();
        double const mu = (ps.u + pa.u) / 2, mv = (ps.v + pa.v) / 2;
        double const du = pa.u - ps.u, dv = pa.v - ps.v;
        // (-dv, du) is the base turned a quarter to the left, which keeps the triangle
        // counterclockwise, and 0.866 of its length is the height of an equilateral triangle. A
        // base from (0,0) to (1,0) puts the tip at (0.5, 0.866).
        place(nb, mu + 0.866 * -dv, mv + 0.866 * du);
    }
}

msh_sur *tri3_msh_sur::copy(ENTITY_LIST const &list) const {
    // The pointer owns the copy until release(), so an exception in copy_data does not leak it.
    std::unique_ptr<tri3_msh_sur> c(new tri3_msh_sur);
    c->copy_data(this, list);
    return c.release();
}

msh_sur *tri3_msh_sur::copy_pointers() const {
    std::unique_ptr<tri3_msh_sur> c(new tri3_msh_sur);
    // Marks the nodes and elements as borrowed: deleting this copy must not lose entities that the
    // source still uses.
    c->set_shallow(1);
    c->set_node(node());
    c->set_element(element());
    // Without a tree here, the copy builds its own when boxes() is first called. The cast is
    // needed because a const mesh gives out only a const scan list, and the tree copy is handed a
    // modifiable one.
    if (backup_boxes_option.on() && existing_boxes() != nullptr) {
        tri3_msh_sur *self = const_cast<tri3_msh_sur *>(this);
        c->set_boxes(existing_boxes()->copy(nullptr, self->get_scan_list()));
    }
    return c.release();
}

void tri3_msh_sur::save(ENTITY_LIST &list) const {
    // The identifier goes first because msh_sur_restore() reads it to choose the reader before any
    // mesh data.
    write_id("tri3sur");
    save_data(list);
}

void tri3_msh_sur::save_data(ENTITY_LIST &list) const { msh_sur::save_data(list); }

void tri3_msh_sur::debug(char const *, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "planar triangular mesh\n");
    debug_data(fp);
}

void tri3_msh_sur::restore_tri3() {
    // Naming the kinds avoids a registry lookup for each record, but the saved identifiers are
    // then not compared, so the chains must hold exactly P2NODE and TRI3_ELEM records.
    static record_kind const nodes = {[]() -> ENTITY * { return new P2NODE; },
                                      [](ENTITY *e) { static_cast<P2NODE *>(e)->restore_common(); }};
    static record_kind const elements = {[]() -> ENTITY * { return new TRI3_ELEM; },
                                         [](ENTITY *e) { static_cast<TRI3_ELEM *>(e)->restore_common(); }};
    restore_records(&nodes, &elements);
}

msh_sur *restore_tri3_msh_sur() {
    // Runs once the subtype identifier has been read. The mesh comes back unfixed, its records
    // still holding numbers until fix_pointers() is called.
    std::unique_ptr<tri3_msh_sur> m(new tri3_msh_sur);
    m->restore_tri3();
    return m.release();
}
