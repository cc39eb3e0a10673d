#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "intersct/meshsupport/mesh_face_trim.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/mesh_faces.h"

namespace {

using namespace mesh_faces;

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

int moves = 0;
void count_move(double, double, double) { ++moves; }
void no_line(double, double, double) {}

// The drawing hooks for one test, given back afterwards.
struct sketch_hooks {
    void (*old_move)(double, double, double) = graphics_moveto_func;
    void (*old_line)(double, double, double) = graphics_lineto_func;
    sketch_hooks() {
        moves = 0;
        graphics_moveto_func = count_move;
        graphics_lineto_func = no_line;
    }
    ~sketch_hooks() {
        graphics_moveto_func = old_move;
        graphics_lineto_func = old_line;
    }
};

class MeshFaceTrim : public CrossingsTest {};

// The 3 × 3 grid bounded by its outer sides, and a loop inside one triangle of the middle
// square: boundary triangles once each, the region inside added once by its seed.
TEST_F(MeshFaceTrim, ElementsInFace) {
    struct Case {
        char const *what;
        bool inner;
        int boundary, total;
    } const cases[] = {
        {"the outer sides", false, 10, 18},
        {"a loop inside one triangle", true, 1, 1},
    };
    for (Case const &c : cases) {
        mesh_face f;
        tri3_msh_sur *m = nullptr;
        in_board([&] {
            m = grid_mesh(3, 0, 0);
            if (c.inner) {
                ELEM2D *t = triangle_at(m, position(1, 1, 0), position(2, 1, 0), position(2, 2, 0));
                f = make_mesh_face(m, {inner_polygon(t, {position(1.6, 1.1, 0), position(1.9, 1.1, 0),
                                                         position(1.9, 1.4, 0)})});
            } else {
                f = make_mesh_face(m, {grid_boundary(m, 3, 0, 0)});
            }
        });
        large_ptr_array out;
        ENTITY_LIST boundary;
        int n = 0;
        in_board([&] { n = elements_in_face(f.face, m, out, 0, &boundary); });
        EXPECT_EQ(n, c.total) << c.what;
        EXPECT_EQ(boundary.iteration_count(), c.boundary) << c.what;
        std::set<void *> seen;
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(seen.insert(out[i]).second) << c.what << ": listed twice";
        for (ATTRIB_SURFBACK *b : all_surfbacks(m))
            EXPECT_FALSE(b->marked()) << c.what;
        // Drawn: every triangle without a face, those of the face with one.
        sketch_hooks hooks;
        meshsurf const &s = static_cast<meshsurf const &>(f.surf->equation());
        in_board([&] { sketch_mesh(s, nullptr, NULL_REF); });
        int const all = moves;
        EXPECT_EQ(all % 18, 0);
        EXPECT_GT(all, 0);
        moves = 0;
        in_board([&] { sketch_mesh(s, f.face, NULL_REF); });
        EXPECT_EQ(moves, all / 18 * c.total) << c.what;
        for (ATTRIB_SURFBACK *b : all_surfbacks(m))
            EXPECT_FALSE(b->marked()) << c.what << ": marks cleared";
    }
}

int chain_length(ELEM *e) {
    int n = 0;
    for (; e && n < 1000; e = e->next())
        ++n;
    return n;
}

// The face first (its curves name the new mesh's triangles), then the new mesh.
void release(mesh_face const &f, msh_sur *out) {
    in_board([&] { delete_entity(f.body); });
    in_board([&] { meshsurf const gone(out); });
}

std::vector<piece_desc> centre_square(msh_sur *m) {
    position const a(1, 1, 0), b(2, 1, 0), c(2, 2, 0), d(1, 2, 0);
    // Each piece on the middle square's own triangle.
    position const mid(1.5, 1.5, 0);
    return {along_side(m, a, b, &mid), along_side(m, b, c, &mid), along_side(m, c, d, &mid),
            along_side(m, d, a, &mid)};
}

TEST_F(MeshFaceTrim, NoTrimmingAlongFreeSides) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = grid_mesh(2, 0, 0);
        f = make_mesh_face(m, {grid_boundary(m, 2, 0, 0)});
    });
    msh_sur *out = reinterpret_cast<msh_sur *>(m);
    meshsurf *outs = reinterpret_cast<meshsurf *>(m);
    in_board([&] {
        out = trim_mesh_to_face(m, f.face);
        outs = trim_mesh_to_face(const_cast<meshsurf &>(static_cast<meshsurf const &>(f.surf->equation())), f.face);
    });
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outs, nullptr);
    EXPECT_EQ(chain_length(m->element()), 8);
}

// The middle square of the 3 × 3 grid, bounded along sides it shares with the others: its two
// triangles are cut and copied into the new mesh, the copies next to each other and tied to
// the boundary curves; the source keeps all its triangles.
TEST_F(MeshFaceTrim, TrimmingToTheMiddleSquare) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = grid_mesh(3, 0, 0);
        f = make_mesh_face(m, {centre_square(m)});
    });
    ELEM2D *lower = triangle_at(m, position(1, 1, 0), position(2, 1, 0), position(2, 2, 0));
    msh_sur *out = nullptr;
    in_board([&] { out = trim_mesh_to_face(m, f.face); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(chain_length(out->element()), 2);
    EXPECT_EQ(chain_length(m->element()), 18);
    std::set<ELEM *> copies;
    for (ELEM *e = out->element(); e; e = e->next()) {
        copies.insert(e);
        EXPECT_NE(e, lower);
    }
    for (ELEM *e : copies) {
        auto *t = static_cast<ELEM2D *>(e);
        int inner = 0;
        for (int k = 0; k < 3; ++k)
            if (t->index_element(k)) {
                EXPECT_TRUE(copies.count(t->index_element(k))) << "a copy's neighbour is the other copy";
                ++inner;
            }
        EXPECT_EQ(inner, 1);
        EXPECT_EQ(surfbacks(t).size(), 2u) << "two boundary pieces on each copy";
    }
    int nodes = 0;
    for (P2NODE *p = out->node(); p && nodes < 100; p = p->next())
        ++nodes;
    EXPECT_EQ(nodes, 4);
    release(f, out);
}

// The middle square bounded the other way round on a reversed face: the same triangles cut out,
// with v negated in the new mesh.
TEST_F(MeshFaceTrim, AReversedFaceNegatesV) {
    mesh_face f;
    tri3_msh_sur *m = nullptr;
    in_board([&] {
        m = grid_mesh(3, 0, 0);
        position const a(1, 1, 0), b(2, 1, 0), c(2, 2, 0), d(1, 2, 0), mid(1.5, 1.5, 0);
        f = make_mesh_face(m, {{along_side(m, a, d, &mid), along_side(m, d, c, &mid), along_side(m, c, b, &mid),
                                along_side(m, b, a, &mid)}},
                           1);
    });
    msh_sur *out = nullptr;
    in_board([&] { out = trim_mesh_to_face(m, f.face); });
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(chain_length(out->element()), 2);
    int nodes = 0;
    for (P2NODE *p = out->node(); p && nodes < 100; p = p->next(), ++nodes) {
        EXPECT_NEAR(p->uv().u, p->coords().x(), 1e-12);
        EXPECT_NEAR(p->uv().v, -p->coords().y(), 1e-12);
    }
    EXPECT_EQ(nodes, 4);
    release(f, out);
}

}  // namespace
