// Meshes kept on faces: which faces FacetEntity reaches, shared edges, normals and parameters,
// incremental faceting with history, save, restore and copy, mesh surfaces and errors.

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <set>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"
#include "tests/outside/tesskit/tesskit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace tesskit_test;
using obri_test::block_body;
using obri_test::make_block_body;

class FaceMeshes : public TesskitTest {
protected:
    block_body block;
    void SetUp() override {
        TesskitTest::SetUp();
        in_board([&] { block = make_block_body(position(0, 0, 0), position(2, 2, 2)); });
    }
    std::vector<INDEXED_MESH *> meshes() const {
        std::vector<INDEXED_MESH *> out;
        for (FACE *f : block.faces)
            out.push_back(GetMesh(f));
        return out;
    }
};

bool same_point(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

// The faces of the block that use the edge.
std::vector<FACE *> faces_at(block_body const &b, EDGE *e) {
    std::vector<FACE *> out;
    for (FACE *f : b.faces)
        for (EDGE *x : edges_of(f))
            if (x == e)
                out.push_back(f);
    return out;
}

TEST_F(FaceMeshes, NeighbouringMeshesShareTheirEdgesPoints) {
    in_board([&] { FacetEntity(block.body, 0); });
    for (EDGE *e : block.edges) {
        std::vector<FACE *> two = faces_at(block, e);
        ASSERT_EQ(two.size(), 2u);
        // The mesh sides on the edge, as pairs of positions, in each face's mesh.
        std::vector<std::pair<position, position>> on_edge[2];
        for (int k = 0; k < 2; ++k) {
            INDEXED_MESH const *m = GetMesh(two[k]);
            ASSERT_NE(m, nullptr);
            for (auto const &s : boundary_sides(m)) {
                position a = m->get_vertex(s.first)->get_position(), b = m->get_vertex(s.second)->get_position();
                if (distance_to_edge(e, a) < resabs && distance_to_edge(e, b) < resabs)
                    on_edge[k].push_back({a, b});
            }
        }
        ASSERT_EQ(on_edge[0].size(), 1u);
        ASSERT_EQ(on_edge[1].size(), 1u);
        // The faces run the edge in opposite directions; its points are its vertices'.
        EXPECT_TRUE(same_point(on_edge[0][0].first, on_edge[1][0].second));
        EXPECT_TRUE(same_point(on_edge[0][0].second, on_edge[1][0].first));
        std::set<std::pair<double, double>> ends;
        for (position const &p : {on_edge[0][0].first, on_edge[0][0].second})
            EXPECT_TRUE(same_point(p, e->start_pos()) || same_point(p, e->end_pos()));
    }
}

// A square with a round hole and the disc that fills it, two faces of one shell sharing the
// circle: both meshes carry the same points on it.
TEST_F(FaceMeshes, ACurvedEdgeIsFacetedOnceForBothFaces) {
    in_board([&] {
        sheet square = make_sheet({{line_from(-2, -2), line_from(2, -2), line_from(2, 2), line_from(-2, 2)},
                                   {arc_from(1, 0, 0, 0, true)}});
        EDGE *circle = square.edges[4];
        COEDGE *round = new COEDGE(circle, 1, nullptr, nullptr);
        round->set_next(round);
        round->set_previous(round);
        FACE *disc = new FACE(new LOOP(round, nullptr), nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
        square.face->set_next(disc);
        disc->set_shell(square.face->shell());
        FacetEntity(square.body, 0);
        INDEXED_MESH const *a = GetMesh(disc), *b = GetMesh(square.face);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(mesh_area(a, z_axis) + mesh_area(b, z_axis), 16.0, 1e-9);
        EXPECT_GT(a->get_num_vertex(), 8);
        std::vector<position> on_a, on_b;
        for (int i = 0; i < a->get_num_vertex(); ++i)
            on_a.push_back(a->get_vertex(i)->get_position());
        for (int i = 0; i < b->get_num_vertex(); ++i)
            if (distance_to_edge(circle, b->get_vertex(i)->get_position()) < resabs)
                on_b.push_back(b->get_vertex(i)->get_position());
        ASSERT_EQ(on_a.size(), on_b.size());
        for (position const &p : on_a) {
            bool found = false;
            for (position const &q : on_b)
                found = found || same_point(p, q);
            EXPECT_TRUE(found);
        }
        // The square's mesh leaves the disc uncovered.
        EXPECT_EQ(winding(b, 0.1, 0.2), 0);
        EXPECT_EQ(winding(a, 0.1, 0.2), 1);
        EXPECT_EQ(winding(b, 1.5, 1.5), 1);
    });
}

TEST_F(FaceMeshes, NormalsAreOutwardAndParametersOnTheSurface) {
    // Face 3 turned over: its plane's normal points inward, its sense says so.
    in_board([&] {
        FACE *f = block.faces[3];
        plane const &old = static_cast<plane const &>(f->geometry()->equation());
        f->set_geometry(new PLANE(old.root_point, -old.normal));
        f->set_sense(1);
        FacetEntity(block.body, 0);
    });
    for (int k = 0; k < 6; ++k) {
        FACE *f = block.faces[k];
        plane const &pl = static_cast<plane const &>(f->geometry()->equation());
        unit_vector const outward = k == 3 ? -pl.normal : pl.normal;
        // The block's outward normal along axis k / 2.
        EXPECT_NEAR(outward.component(k / 2), k % 2 ? 1.0 : -1.0, 1e-12);
        INDEXED_MESH const *m = GetMesh(f);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < m->get_num_vertex(); ++i) {
            polygon_vertex const *v = m->get_vertex(i);
            EXPECT_LT((v->get_normal() - outward).len(), resnor);
            EXPECT_LT((pl.eval_position(v->get_uv()) - v->get_position()).len(), resabs);
        }
        for (int i = 0; i < m->get_num_polygon(); ++i)
            EXPECT_GT(signed_area2(corner(m, i, 0), corner(m, i, 1), corner(m, i, 2), outward), 0.0);
    }
}

TEST_F(FaceMeshes, FacetEntityReachesTheFacesBelowTheEntity) {
    block_body other;
    in_board([&] { other = make_block_body(position(5, 0, 0), position(6, 1, 1)); });
    auto with_mesh = [&](block_body const &b) {
        int n = 0;
        for (FACE *f : b.faces)
            n += GetMesh(f) != nullptr;
        return n;
    };
    EXPECT_EQ(with_mesh(block), 0);
    in_board([&] { FacetEntity(block.faces[2], 0); });
    EXPECT_EQ(with_mesh(block), 1);
    EXPECT_NE(GetMesh(block.faces[2]), nullptr);
    in_board([&] { FacetEntity(block.body->lump(), 0); });
    EXPECT_EQ(with_mesh(block), 6);
    EXPECT_EQ(with_mesh(other), 0);
    in_board([&] { FacetEntity(other.body, 0); });
    EXPECT_EQ(with_mesh(other), 6);
    // Entities without faces are passed by.
    in_board([&] {
        FacetEntity(block.edges[0], 0);
        FacetEntity(nullptr, 0);
    });
    EXPECT_EQ(GetMesh(nullptr), nullptr);
}

TEST_F(FaceMeshes, IncrementalFacetingRenewsOnlyWhatChanged) {
    HISTORY_STREAM *stream = get_default_stream();
    note_state();
    in_board([&] { FacetEntity(block.body, 1); });
    DELTA_STATE *faceted = note_state();
    std::vector<INDEXED_MESH *> const first = meshes();
    in_board([&] { FacetEntity(block.body, 1); });
    note_state();
    EXPECT_EQ(meshes(), first);
    // Vertex 7 moves inside the box, which keeps the tolerance: faces 1, 3 and 5 meet there.
    in_board([&] {
        block.vertices[7]->geometry()->set_coords(position(1.9, 1.8, 1.7));
        FacetEntity(block.body, 1);
    });
    DELTA_STATE *moved = note_state();
    std::vector<INDEXED_MESH *> const second = meshes();
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(second[k] == first[k], k % 2 == 0) << "face " << k;
    for (int k : {1, 3, 5}) {
        bool at_new_corner = false;
        for (int i = 0; i < second[k]->get_num_vertex(); ++i)
            at_new_corner = at_new_corner || same_point(second[k]->get_vertex(i)->get_position(), position(1.9, 1.8, 1.7));
        EXPECT_TRUE(at_new_corner) << "face " << k;
    }
    in_board([&] { FacetEntity(block.body, 0); });
    note_state();
    for (int k = 0; k < 6; ++k)
        EXPECT_NE(GetMesh(block.faces[k]), second[k]);
    // Rolling back brings each state's meshes back, with the uses the attributes hold.
    int rolled = 0;
    ASSERT_TRUE(api_change_to_state(stream, moved, rolled).ok());
    EXPECT_EQ(rolled, 1);
    EXPECT_EQ(meshes(), second);
    ASSERT_TRUE(api_change_to_state(stream, faceted, rolled).ok());
    EXPECT_EQ(meshes(), first);
    for (INDEXED_MESH *m : first)
        EXPECT_GE(m->use_count(), 1);
    EXPECT_TRUE(same_point(block.vertices[7]->geometry()->coords(), position(2, 2, 2)));
}

// As the traversal does: faceting inside a board joined to the caller's; the attributes are
// ordinary changes of the caller's state and roll back with it.
TEST_F(FaceMeshes, MeshesMadeInAJoinedBoardRollBackWithTheState) {
    HISTORY_STREAM *stream = get_default_stream();
    DELTA_STATE *before = note_state();
    in_board([&] {
        api_bb_begin(1);
        FacetEntity(block.body, 1);
        outcome done(0);
        api_bb_end(done, 1);
    });
    note_state();
    for (INDEXED_MESH *m : meshes())
        EXPECT_NE(m, nullptr);
    int rolled = 0;
    ASSERT_TRUE(api_change_to_state(stream, before, rolled).ok());
    for (INDEXED_MESH *m : meshes())
        EXPECT_EQ(m, nullptr);
}

TEST_F(FaceMeshes, RefacetingGivesTheSameMeshAgain) {
    std::vector<std::vector<double>> seen[2];
    for (int pass = 0; pass < 2; ++pass) {
        in_board([&] { FacetEntity(block.body, 0); });
        for (FACE *f : block.faces) {
            INDEXED_MESH const *m = GetMesh(f);
            std::vector<double> all;
            for (int i = 0; i < m->get_num_polygon(); ++i)
                for (int j = 0; j < m->get_polygon(i)->num_vertex(); ++j) {
                    position p = corner(m, i, j);
                    all.insert(all.end(), {p.x(), p.y(), p.z()});
                }
            seen[pass].push_back(all);
        }
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(FaceMeshes, MeshesAreNeitherSavedNorCopied) {
    auto save_restore = [](BODY *b) {
        FILE *fp = tmpfile();
        ENTITY_LIST list;
        list.add(b);
        EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
        rewind(fp);
        ENTITY_LIST back;
        EXPECT_TRUE(api_restore_entity_list(fp, 1, back).ok());
        fclose(fp);
        return back.count() > 0 && is_BODY(back[0]) ? static_cast<BODY *>(back[0]) : nullptr;
    };
    BODY *plain = save_restore(block.body);
    in_board([&] { FacetEntity(block.body, 0); });
    BODY *faceted = save_restore(block.body);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(faceted, nullptr);
    for (FACE *f : faces_of(faceted))
        EXPECT_EQ(GetMesh(f), nullptr);
    EXPECT_EQ(obri_test::compare_bodies(faceted, plain), "");
    BODY *copy = nullptr;
    ASSERT_TRUE(api_copy_body(block.body, copy).ok());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(faces_of(copy).size(), 6u);
    for (FACE *f : faces_of(copy))
        EXPECT_EQ(GetMesh(f), nullptr);
    // A restored face is faceted like any other.
    in_board([&] { FacetEntity(faceted, 1); });
    for (FACE *f : faces_of(faceted))
        EXPECT_NE(GetMesh(f), nullptr);
}

TEST_F(FaceMeshes, TheMeshAttributeFollowsTheEntityPattern) {
    in_board([&] { FacetEntity(block.faces[0], 0); });
    ATTRIB_TESS_MESH *a = find_mesh_attrib(block.faces[0]);
    ASSERT_NE(a, nullptr);
    char saved[] = "tess_mesh-sys-attrib";
    EXPECT_EQ(find_entity_code(saved), ATTRIB_TESS_MESH_TYPE);
    EXPECT_EQ(a->identity(), ATTRIB_TESS_MESH_TYPE);
    EXPECT_EQ(a->identity(2), ATTRIB_SYS_TYPE);
    EXPECT_STREQ(a->type_name(), "tess_mesh");
    EXPECT_EQ(a->size(), (int)sizeof(ATTRIB_TESS_MESH));
    EXPECT_EQ(a->entity(), block.faces[0]);
    // The attribute holds the mesh's one use.
    EXPECT_EQ(a->mesh()->use_count(), 1);
}

TEST_F(FaceMeshes, ASplitOrMovedOwnerLosesItsMesh) {
    in_board([&] { FacetEntity(block.body, 0); });
    in_board([&] {
        split_attrib(block.faces[0], block.faces[1]);
        trans_attrib(block.faces[2], translate_transf(vector(1, 0, 0)));
        merge_attrib(block.faces[4], block.faces[5]);
    });
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(GetMesh(block.faces[k]) == nullptr, k != 1 && k != 3) << "face " << k;
}

TEST_F(FaceMeshes, AFaceOfAMeshSurfaceGetsNoMesh) {
    in_board([&] {
        position const p[3] = {position(0, 0, 0), position(2, 0, 0), position(0, 2, 0)};
        par_pos const uv[3] = {par_pos(0, 0), par_pos(2, 0), par_pos(0, 2)};
        int const tri[3] = {0, 1, 2};
        block.faces[4]->set_geometry(new MESHSURF(meshsurf(new tri3_msh_sur(3, 1, p, tri, uv))));
    });
    int got = obri_test::trapped([&] { in_board([&] { FacetEntity(block.body, 0); }); });
    EXPECT_EQ(got, 0);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(GetMesh(block.faces[k]) != nullptr, k != 4) << "face " << k;
}

TEST_F(FaceMeshes, AnEdgeWithoutGeometryStopsTheFaceting) {
    int const no_geometry = obri_test::error_number("outside/tesskit", "TESS_NO_EDGE_GEOMETRY");
    ASSERT_NE(no_geometry, 0);
    // Edge 3 runs along x at the high y and z: faces 3 and 5 use it.
    in_board([&] { block.edges[3]->set_geometry(nullptr); });
    open_bulletin_board(0);
    int got = obri_test::trapped([&] { FacetEntity(block.body, 0); });
    close_bulletin_board(1, 0);
    EXPECT_EQ(got, no_geometry);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(GetMesh(block.faces[k]) != nullptr, k < 3) << "face " << k;
}

// A plane of null normal gives no side to wind a face's polygons about, and a line of zero
// direction no parameters to facet an edge by: the face raises the geometry's error (before, the
// plane's face got a mesh of no polygons, and the line failed the tolerance of the whole body
// before any face), the faces before it keep their meshes, and every other face faceted on its own
// gets one.
TEST_F(FaceMeshes, AFaceOfUnusableGeometryRaisesItsError) {
    struct row {
        char const *what;
        int face;  // given a null normal, or -1
        int edge;  // given a zero direction, or -1
        char const *module;
        char const *ident;
        std::vector<int> failing;
    } const rows[] = {
        {"face 4 of null normal", 4, -1, "kernel/kerngeom/surface", "ZERO_PLANE_NORM", {4}},
        // Edge 3 runs along x at the high y and z: faces 3 and 5 use it.
        {"edge 3 of zero direction", -1, 3, "kernel/kerngeom/curve", "ZERO_LINE_DIR", {3, 5}},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        obri_test::block_body b;
        in_board([&] {
            b = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4));
            if (r.face >= 0)
                obri_test::give_null_normal(b.faces[r.face]);
            if (r.edge >= 0)
                obri_test::give_zero_direction(b.edges[r.edge]);
        });
        int const error = obri_test::error_number(r.module, r.ident);
        open_bulletin_board(0);
        EXPECT_EQ(obri_test::trapped([&] { FacetEntity(b.body, 0); }), error);
        close_bulletin_board(1, 0);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(GetMesh(b.faces[k]) != nullptr, k < r.failing[0]) << "face " << k;
        for (int k = 0; k < 6; ++k) {
            bool const fails = std::find(r.failing.begin(), r.failing.end(), k) != r.failing.end();
            open_bulletin_board(0);
            EXPECT_EQ(obri_test::trapped([&] { FacetEntity(b.faces[k], 1); }), fails ? error : 0) << "face " << k;
            close_bulletin_board(1, 0);
            INDEXED_MESH *m = GetMesh(b.faces[k]);
            EXPECT_EQ(m != nullptr && m->get_num_polygon() > 0, !fails) << "face " << k;
        }
    }
}

TEST_F(FaceMeshes, TheToleranceHookSetsTheChord) {
    in_board([&] {
        sheet disc = make_sheet({{arc_from(2, 0, 0, 0)}});
        FacetEntity(disc.body, 0);
        int const by_default = GetMesh(disc.face)->get_num_vertex();
        set_facet_tolerance_override(0.0001, 0);
        FacetEntity(disc.body, 1);
        INDEXED_MESH const *fine = GetMesh(disc.face);
        set_facet_tolerance_override(0, 0);
        EXPECT_GT(fine->get_num_vertex(), by_default);
        // Sagitta r (1 - cos(π / n)) at most the chord tolerance.
        int const n = fine->get_num_vertex();
        EXPECT_LE(2.0 * (1.0 - cos(pi / n)), 0.0001 + 1e-12);
        EXPECT_GT(2.0 * (1.0 - cos(pi / (n - 1))), 0.0001);
    });
}

}  // namespace
