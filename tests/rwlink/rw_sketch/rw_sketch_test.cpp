// Sketching entities into clumps: the script of a block against the faceter's meshes, the
// library clump and its entries, adding meshes, the tag and bounds faults and the material counts.

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/indexed_mesh.h"
#include "tests/rwlink/rwlink_fixture.h"
#include "tests/support/test_helpers.h"
#include "viewkit/color/rgb_color.h"

namespace {

using obri_test::make_block_body;
using rwlink_test::in_board;
using rwlink_test::script;

// A format may use fewer than three values, since printf ignores the extra arguments; the UV call
// passes a 0 for that reason. The result is cut at 199 characters.
std::string fmt(char const *f, double a, double b, double c) {
    char buf[200];
    snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// An exact test, not a tolerance: a zero normal marks a vertex without one, which is then written
// in the plain Vertex form.
bool zero(unit_vector const &n) { return n.x() == 0 && n.y() == 0 && n.z() == 0; }

// The clump whose script holds these faces, built from their meshes.
std::string golden_faces(std::vector<FACE *> const &faces, bool normals) {
    std::string s = "ModelBegin\n    ClumpBegin\n        Hints HS Editable\n        GeometrySampling Solid\n";
    // Script vertex numbers start at 1 and run on through all faces of the clump, while each mesh
    // counts from 0. With four vertices in the first face, the second starts at 5.
    long base = 1;
    for (FACE *f : faces) {
        // The mesh is read from the face, so the faces must have been faceted before this is
        // called. A missing mesh fails the test but the rest of the text is still built.
        INDEXED_MESH *m = GetMesh(f);
        EXPECT_NE(m, nullptr);
        if (m == nullptr)
            continue;
        // A left-handed surface and a reversed face each mirror u; when both hold they cancel out
        // and u stays as it is.
        int const flip = (f->geometry()->equation().left_handed_uv() ? 1 : 0) ^ f->sense();
        for (int i = 0; i < m->get_num_vertex(); ++i) {
            polygon_vertex const *v = m->get_vertex(i);
            position const &p = v->get_position();
            if (normals && !zero(v->get_normal())) {
                unit_vector const &n = v->get_normal();
                // With flip set, u = 0.25 is expected as 0.75. The v value is turned over in
                // either case, so v = 0 is written as 1.
                double const u = flip ? 1 - v->get_uv().u : v->get_uv().u;
                s += "        " + fmt("VertexExt %g %g %g", p.x(), p.y(), p.z()) +
                     fmt(" Normal %g %g %g", n.x(), n.y(), n.z()) + fmt(" UV %g %g\n", u, 1 - v->get_uv().v, 0);
            } else {
                s += "        " + fmt("Vertex %g %g %g\n", p.x(), p.y(), p.z());
            }
        }
        for (int k = 0; k < m->get_num_polygon(); ++k) {
            indexed_polygon *p = m->get_polygon(k);
            std::vector<long> ix;
            // Index 2 of a mesh whose base is 5 becomes script number 7.
            for (int j = 0; j < p->num_vertex(); ++j)
                ix.push_back(base + m->get_vertex_index(p->get_vertex(j)));
            char buf[64];
            if (ix.size() == 3) {
                snprintf(buf, sizeof buf, "Triangle %ld %ld %ld\n", ix[0], ix[1], ix[2]);
                s += std::string("        ") + buf;
            } else if (ix.size() == 4) {
                snprintf(buf, sizeof buf, "Quad %ld %ld %ld %ld\n", ix[0], ix[1], ix[2], ix[3]);
                s += std::string("        ") + buf;
            } else {
                // The count is followed by a blank and each index brings its own, which gives the
                // two blanks in "Polygon 5  1 2 3 4 5".
                s += "        Polygon " + std::to_string(ix.size()) + " ";
                for (long i : ix)
                    s += " " + std::to_string(i);
                s += "\n";
            }
        }
        // Only faces with a mesh get this far, so a face left out leaves no gap in the numbering.
        base += m->get_num_vertex();
    }
    return s + "    ClumpEnd\nModelEnd\n";
}

// The clump a block's script must hold, built from the meshes on its faces.
std::string golden_block(obri_test::block_body const &b, bool normals) {
    return golden_faces(std::vector<FACE *>(b.faces, b.faces + 6), normals);
}

// Gives each test a new block of 4 by 2 by 1 with a corner at the origin. The base fixture's SetUp
// has to run before the block is made.
class RwSketch : public rwlink_test::RwlinkTest {
protected:
    obri_test::block_body block;
    void SetUp() override {
        RwlinkTest::SetUp();
        in_board([&] { block = make_block_body(position(0, 0, 0), position(4, 2, 1)); });
    }
};

TEST_F(RwSketch, ScriptOfABlockFollowsItsMeshes) {
    for (int normals : {1, 0}) {
        SCOPED_TRACE(normals);
        // The option is read when the clump is written, so it is set before the call; the same
        // block then serves both forms.
        rw_use_normals_option.set(normals);
        script s;
        ENTITY_LIST list;
        list.add(block.body);
        rw_live_counts const before = rw_live_objects();
        WriteEntitiesToRwFile(s.file(), list);
        std::string const text = s.text();
        // The expected text is built only after the write, because it reads the meshes that
        // faceting left on the faces.
        EXPECT_EQ(text, golden_block(block, normals));
        // Looks for the form that must not occur. The blank after "Vertex" matters: without it the
        // search would also hit VertexExt.
        EXPECT_EQ(text.find(normals ? "        Vertex " : "VertexExt"), std::string::npos);
        // The script writer makes no library objects at all.
        rw_live_counts const after = rw_live_objects();
        EXPECT_EQ(after.total(), before.total());
    }
}

TEST_F(RwSketch, TwoEntitiesGiveTwoModelBlocks) {
    obri_test::block_body other;
    in_board([&] { other = make_block_body(position(5, 0, 0), position(6, 1, 1)); });
    script s;
    ENTITY_LIST list;
    list.add(block.body);
    list.add(other.body);
    WriteEntitiesToRwFile(s.file(), list);
    // Each expected block starts its own numbering at 1, so this also checks that vertex numbers
    // do not run on from the first entity to the second.
    EXPECT_EQ(s.text(), golden_block(block, true) + golden_block(other, true));
}

// A face that cannot be faceted (its plane of null normal, or an edge of its loop a line of zero
// direction) is left out of the script and reported with its error; the other faces of the
// block are written as they would be (before, one such face lost them all, with nothing said,
// and the plane of null normal gave four vertices and no polygon).
TEST_F(RwSketch, FacesThatCannotBeFacetedAreReportedAndTheOthersWritten) {
    // The error numbers are looked up by module and name, so the table does not depend on their
    // values.
    int const zero_normal = obri_test::error_number("kernel/kerngeom/surface", "ZERO_PLANE_NORM");
    int const zero_direction = obri_test::error_number("kernel/kerngeom/curve", "ZERO_LINE_DIR");
    struct row {
        char const *what;
        int face;  // given a null normal, or -1
        int edge;  // given a zero direction, or -1
        int error;
    } const rows[] = {
        {"the first face of null normal", 0, -1, zero_normal},
        {"a middle face of null normal", 3, -1, zero_normal},
        {"the last face of null normal", 5, -1, zero_normal},
        {"an edge along x of zero direction", -1, 0, zero_direction},
        {"an edge along z of zero direction", -1, 10, zero_direction},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        // Every row damages a new block, since a null normal or zero direction stays in the model
        // and would spoil the next row.
        obri_test::block_body b;
        in_board([&] {
            b = make_block_body(position(0, 0, 0), position(4, 2, 1));
            if (r.face >= 0)
                obri_test::give_null_normal(b.faces[r.face]);
            if (r.edge >= 0)
                obri_test::give_zero_direction(b.edges[r.edge]);
        });
        // The faces that fail: the one of null normal, or the two beside the edge.
        std::vector<FACE *> failing;
        // The failing faces are gathered in the order of the block's face array, because the
        // report is compared with this list position by position.
        if (r.face >= 0)
            failing.push_back(b.faces[r.face]);
        // A block's edge is shared by two faces, one reached through its coedge and the other
        // through the partner. Walking the faces, and not the coedges, keeps the array order.
        for (FACE *f : b.faces)
            if (r.edge >= 0 && (b.edges[r.edge]->coedge()->loop()->face() == f ||
                                b.edges[r.edge]->coedge()->partner()->loop()->face() == f))
                failing.push_back(f);
        ENTITY_LIST list;
        list.add(b.body);
        script s;
        std::vector<RwUnfacetedFace> unfaceted;
        WriteEntitiesToRwFile(s.file(), list, unfaceted);
        std::string const text = s.text();
        // Stops the row on a mismatch, as the loop below uses the same index for both lists.
        ASSERT_EQ(unfaceted.size(), failing.size());
        std::vector<FACE *> kept;
        for (FACE *f : b.faces) {
            bool const fails = std::find(failing.begin(), failing.end(), f) != failing.end();
            // A face that failed must be left without a mesh, and each other face must have one.
            EXPECT_EQ(GetMesh(f) == nullptr, fails);
            if (!fails)
                kept.push_back(f);
        }
        for (size_t i = 0; i < unfaceted.size(); ++i) {
            EXPECT_EQ(unfaceted[i].entity, b.body);
            EXPECT_EQ(unfaceted[i].face, failing[i]);
            EXPECT_EQ(unfaceted[i].error, r.error) << find_err_ident(unfaceted[i].error);
        }
        EXPECT_EQ(kept.size(), 6 - failing.size());
        // The kept faces are numbered as if the failing ones had never been there.
        EXPECT_EQ(text, golden_faces(kept, true));
        // The plain form of the call, without the list of unfaceted faces, writes the same script.
        script plain;
        // This is a second write of the same damaged block, so it also shows that an earlier
        // failure does not change the script.
        WriteEntitiesToRwFile(plain.file(), list);
        EXPECT_EQ(plain.text(), text);
    }
    // A whole block reports nothing.
    ENTITY_LIST whole;
    // Uses the fixture's undamaged block; the list passed in must come back empty.
    whole.add(block.body);
    script s;
    std::vector<RwUnfacetedFace> none;
    WriteEntitiesToRwFile(s.file(), whole, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(s.text(), golden_block(block, true));
}

TEST_F(RwSketch, LibraryClumpOfABlock) {
    // The one-sided pass must come first, because set_sides changes the fixture's block for good.
    for (int two_sided : {0, 1}) {
        SCOPED_TRACE(two_sided);
        if (two_sided)
            in_board([&] {
                for (FACE *f : block.faces)
                    f->set_sides(1);
            });
        CRwInterface lib;
        _clump *clump = CreateClumpFromEntity(&lib, block.body, nullptr, nullptr);
        ASSERT_NE(clump, nullptr);
        long vertices = 0, polygons = 0;
        for (FACE *f : block.faces) {
            vertices += GetMesh(f)->get_num_vertex();
            polygons += GetMesh(f)->get_num_polygon();
        }
        // A two-sided face is sketched twice, so both totals double while the entries below stay
        // at seven.
        int const copies = two_sided ? 2 : 1;
        EXPECT_EQ(RwGetClumpNumVertices(clump), copies * vertices);
        EXPECT_EQ(RwGetClumpNumPolygons(clump), copies * polygons);
        auto *entries = static_cast<EntityData *>(RwGetClumpData(clump));
        ASSERT_NE(entries, nullptr);
        // One entry for the body, six for its faces and none for edges: seven in all.
        ASSERT_EQ(EntityDataCount(entries), 6 + 0 + 1);
        EXPECT_EQ(entries[0].entity, block.body);
        EXPECT_EQ(entries[0].highlighted, 0);
        // A polygon's tag is the index of its entry. Entry 0 is the body, so tag 3 leads to
        // entries[3], which holds faces[2]. The polygon's data pointer and material must agree
        // with that same entry.
        for (_rwpolygon *p : clump->polygons) {
            short const tag = RwGetPolygonTag(p);
            // These two checks stop the test before the tag is used as an array index.
            ASSERT_GE(tag, 1);
            ASSERT_LE(tag, 6);
            EXPECT_EQ(entries[tag].entity, block.faces[tag - 1]);
            EXPECT_EQ(RwGetPolygonData(p), &entries[tag]);
            EXPECT_NE(entries[tag].material, nullptr);
            EXPECT_EQ(RwGetPolygonMaterial(p), entries[tag].material);
        }
        if (two_sided) {
            // Each face's mesh comes twice: the second copy winds the other way, normals negated.
            size_t at = 0;
            long vbase = 0;
            for (FACE *f : block.faces) {
                INDEXED_MESH *m = GetMesh(f);
                int const n = m->get_num_vertex(), np = m->get_num_polygon();
                // The np polygons of the first copy are followed directly by the np of the second,
                // so polygon k is paired with k + np.
                for (int k = 0; k < np; ++k) {
                    auto const &a = clump->polygons[at + k]->indices;
                    auto const &b = clump->polygons[at + np + k]->indices;
                    ASSERT_EQ(a.size(), b.size());
                    // With n = 4, a first copy of 1 2 3 4 pairs with 8 7 6 5: the same corners in
                    // the second set of vertices, in reverse order.
                    for (size_t j = 0; j < a.size(); ++j)
                        EXPECT_EQ(b[a.size() - 1 - j], a[j] + n);
                }
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(clump->vertices[vbase + n + i].normal[c], -clump->vertices[vbase + i].normal[c]);
                // Steps over both copies of the face; the vertex base below moves on in the same
                // way.
                at += 2 * np;
                vbase += 2 * n;
            }
        }
        DestroyEntityClump(clump);
    }
}

TEST_F(RwSketch, AnEdgeBecomesAPrismAndLeavesTheEdgeReflection) {
    CRwInterface lib;
    _clump *clump = CreateClumpFromEntity(&lib, block.edges[0], nullptr, nullptr);
    ASSERT_NE(clump, nullptr);
    // A straight edge is one segment: 3 vertices at each end, three sides.
    EXPECT_EQ(RwGetClumpNumVertices(clump), 6);
    // The prism has no end caps, which is why it gives three polygons and not five.
    EXPECT_EQ(RwGetClumpNumPolygons(clump), 3);
    auto *entries = static_cast<EntityData *>(RwGetClumpData(clump));
    // One entry for the sketched entity and one for the edge as a drawn part. Both come from the
    // same edge here, and the polygons use the second.
    ASSERT_EQ(EntityDataCount(entries), 2);
    EXPECT_EQ(entries[1].entity, block.edges[0]);
    for (_rwpolygon *p : clump->polygons)
        EXPECT_EQ(RwGetPolygonTag(p), 1);
    double a, d, s;
    // The default reflection is shared state that outlives the sketch: an edge leaves 0.7, 0, 0
    // behind.
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(a, 0.7);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(s, 0.0);
    DestroyEntityClump(clump);
    // Sketching a body afterwards must put the values for faces back, or the body would be drawn
    // with those of the edge.
    _clump *body = CreateClumpFromEntity(&lib, block.body, nullptr, nullptr);
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(a, 0.2);
    EXPECT_EQ(d, 0.6);
    EXPECT_EQ(s, 0.2);
    DestroyEntityClump(body);
}

TEST_F(RwSketch, NothingToDrawLeavesNoClumpAndNoMaterialBehind) {
    BODY *empty = nullptr;
    // A new body without any lump or face, so the sketch has no geometry to open a clump for.
    in_board([&] { empty = new BODY(); });
    CRwInterface lib;
    rw_live_counts const before = rw_live_objects();
    EXPECT_EQ(CreateClumpFromEntity(&lib, empty, nullptr, nullptr), nullptr);
    rw_live_counts const after = rw_live_objects();
    EXPECT_EQ(after.clumps, before.clumps);
    EXPECT_EQ(after.polygons, before.polygons);
    EXPECT_EQ(after.textures, before.textures);
    // One material more is allowed, since the library may still hold the last one set; clumps,
    // polygons and textures must match exactly.
    EXPECT_LE(after.materials, before.materials + 1);
}

TEST_F(RwSketch, LibraryBuilderOpensTheLibraryItself) {
    // The current material is cleared before the library closes, so the builder starts with
    // neither an open library nor a material.
    rw_set_current_material(nullptr);
    RwClose();
    // Without this check the test could pass with a library that had never been closed.
    ASSERT_FALSE(rw_is_open());
    CRwInterface lib;
    _clump *clump = CreateClumpFromEntity(&lib, block.body, nullptr, nullptr);
    EXPECT_TRUE(rw_is_open());
    EXPECT_NE(clump, nullptr);
    DestroyEntityClump(clump);
}

TEST_F(RwSketch, SketchingAndRecolouringDoNotPileUpMaterials) {
    CRwInterface lib;
    long const start = rw_live_objects().materials;
    // A single material lost per pass would raise the count by 100, far beyond the one extra
    // allowed.
    for (int i = 0; i < 100; ++i)
        DestroyEntityClump(CreateClumpFromEntity(&lib, block.body, nullptr, nullptr));
    EXPECT_LE(rw_live_objects().materials, start + 1);
    EXPECT_EQ(rw_live_objects().clumps, 0);

    _clump *clump = CreateClumpFromEntity(&lib, block.body, nullptr, nullptr);
    long const built = rw_live_objects().materials;
    // The red value runs from 0 to 0.99, so every pass asks for a new colour. The material it
    // replaces has to be released each time for the count to hold.
    for (int i = 0; i < 100; ++i)
        SetRwColor(block.faces[2], clump, rgb_color(i / 100.0, 0.5, 0.25));
    EXPECT_LE(rw_live_objects().materials, built + 1);
    // The same for the whole body, where one call recolours all faces and must not leave a
    // material behind for each.
    for (int i = 0; i < 100; ++i)
        SetRwColor(block.body, clump, rgb_color(0.5, i / 100.0, 0.25));
    EXPECT_LE(rw_live_objects().materials, built + 1);
    DestroyEntityClump(clump);
    // Measured against the count from before the first sketch, so materials kept alive by the
    // recoloured clump would show here.
    EXPECT_LE(rw_live_objects().materials, start + 1);
}

// A mesh of one vertex fan: n corners on the unit circle, (u, v) and normal given.
INDEXED_MESH *fan(int n, par_pos uv, unit_vector normal) {
    std::vector<polygon_vertex> v;
    std::vector<int> idx;
    for (int i = 0; i < n; ++i) {
        // Corner 0 is at angle 0, which is the point (1, 0, 0) that the first vertex lines below
        // expect.
        v.emplace_back(position(cos(2 * M_PI * i / n), sin(2 * M_PI * i / n), 0), normal, uv);
        idx.push_back(i);
    }
    int sizes[1] = {n};
    // One polygon that uses all n vertices in order. The mesh is reference counted, and the caller
    // drops it with remove_ref.
    return new INDEXED_MESH(n, v.data(), 1, sizes, idx.data());
}

TEST_F(RwSketch, AddMeshToClumpVertexForms) {
    struct row {
        char const *what;
        int normals;
        unit_vector normal;
        // The two switches are independent: flip mirrors u only, from 0.25 to 0.75, while reversed
        // negates the normal and turns the winding round. Negating 0 gives -0, and %g prints that
        // sign. As v is 0.5, turning it over leaves it unchanged.
        int flip, reversed;
        char const *first;  // the first vertex line
    } const rows[] = {
        {"plain", 1, unit_vector(0, 0, 1), 0, 0, "VertexExt 1 0 0 Normal 0 0 1 UV 0.25 0.5\n"},
        {"u flip", 1, unit_vector(0, 0, 1), 1, 0, "VertexExt 1 0 0 Normal 0 0 1 UV 0.75 0.5\n"},
        {"reversed", 1, unit_vector(0, 0, 1), 0, 1, "VertexExt 1 0 0 Normal -0 -0 -1 UV 0.25 0.5\n"},
        {"zero normal", 1, unit_vector(), 0, 0, "Vertex 1 0 0\n"},
        {"normals off", 0, unit_vector(0, 0, 1), 1, 0, "Vertex 1 0 0\n"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        rw_use_normals_option.set(r.normals);
        INDEXED_MESH *m = fan(3, par_pos(0.25, 0.5), r.normal);
        script s;
        CRwFileInterface w(s.file());
        // The 1 is the number of the mesh's first vertex in the clump, and the answer is the count
        // of vertices added.
        EXPECT_EQ(AddMeshToClump(&w, m, 1, r.flip, nullptr, r.reversed), 3);
        std::string const text = s.text();
        // Keeps the text up to and including the first newline, which is one whole vertex line.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), r.first);
        EXPECT_NE(text.find(r.reversed ? "Triangle 3 2 1\n" : "Triangle 1 2 3\n"), std::string::npos);
        m->remove_ref();
    }
}

TEST_F(RwSketch, AddMeshToClumpLargePolygon) {
    INDEXED_MESH *m = fan(40, par_pos(0, 0), unit_vector(0, 0, 1));
    script s;
    CRwFileInterface w(s.file());
    // Reversed, so the forty indices are expected from 40 down to 1, with none dropped or cut
    // short.
    AddMeshToClump(&w, m, 1, 0, nullptr, 1);
    std::string want = "Polygon 40 ";
    for (int i = 40; i >= 1; --i)
        want += " " + std::to_string(i);
    want += "\n";
    std::string const text = s.text();
    // The vertex lines come before the polygon, so the text from the last "Polygon" to the end is
    // exactly one line.
    EXPECT_EQ(text.substr(text.rfind("Polygon")), want);
    // And in the library clump, all forty corners in order.
    CRwInterface lib;
    // Unlike the script writer, the library needs an open clump to take the vertices and polygons.
    RwClumpBegin();
    AddMeshToClump(&lib, m, 1, 0, nullptr, 0);
    _clump *c = RwClumpEnd(nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->polygons.size(), 1u);
    ASSERT_EQ(c->polygons[0]->indices.size(), 40u);
    // The library stores indices counted from 1, like the script.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(c->polygons[0]->indices[i], i + 1);
    RwDestroyClump(c);
    m->remove_ref();
}

// A sketch told of far more faces than a tag can name: polygons of entries beyond 32767 name
// no entry, and the polygon pass reads nothing outside the array.
TEST_F(RwSketch, EntriesBeyondTheTagRangeKeepNoEntry) {
    // A tag is a short and ends at 32767, so the last 7233 of these faces lie beyond it.
    int const faces = 40000;
    INDEXED_MESH *m = fan(3, par_pos(0, 0), unit_vector(0, 0, 1));
    // One entry more than there are faces, for the body at index 0. The empty parentheses zero the
    // array, so unused entries start out blank.
    auto *entries = new EntityData[faces + 1]();
    CRwInterface lib;
    rw_sketch sk(&lib, entries, faces + 1, nullptr, nullptr);
    render_sketch_props const props;
    // The callbacks are driven by hand here in the order a sketch expects: the entity, then each
    // face followed by its mesh, then the end.
    EXPECT_EQ(sk.entity_notification(block.body, props, nullptr), RH_SKETCH_FACET);
    for (int i = 0; i < faces; ++i) {
        // The six faces are used again and again, since a new entry is taken for each notification
        // and not for each different face.
        sk.face_notification(block.faces[i % 6], props, nullptr);
        EXPECT_EQ(sk.indexed_mesh_notification(m, props, nullptr), RH_SKETCH_STOP);
    }
    // The clump is asked for only after the end notification has closed it.
    sk.end_notification();
    _clump *clump = sk.get_clump();
    ASSERT_NE(clump, nullptr);
    ASSERT_EQ(RwGetClumpNumPolygons(clump), faces);
    long named = 0;
    for (_rwpolygon *p : clump->polygons) {
        short const tag = RwGetPolygonTag(p);
        if (RwGetPolygonData(p) != nullptr) {
            ++named;
            // The entry is compared by address, so a tag that had wrapped round to some other
            // entry would fail.
            EXPECT_EQ(RwGetPolygonData(p), &entries[tag]);
        } else {
            // A number past the range turns negative as a short: 32768 becomes -32768 and 40000
            // becomes -25536.
            EXPECT_LT(tag, 0);
        }
    }
    EXPECT_EQ(named, 32767);
    // The visitors walk the whole clump safely.
    EXPECT_EQ(SetRwColor(block.body, clump, rgb_color(1, 0, 0)), 1);
    EXPECT_EQ(SetRwHighlight(block.body, clump, 1, nullptr), 1);
    DestroyEntityClump(clump);
    m->remove_ref();
}

TEST_F(RwSketch, GeometryBeyondTheCountedEntriesIsLeftOut) {
    INDEXED_MESH *m = fan(4, par_pos(0, 0), unit_vector(0, 0, 1));
    // Room for the body and a single face, although three faces with a mesh and a polyline each
    // are announced below.
    auto *entries = new EntityData[2]();
    CRwInterface lib;
    rw_sketch sk(&lib, entries, 2, nullptr, nullptr);
    render_sketch_props const props;
    sk.entity_notification(block.body, props, nullptr);
    position const pts[3] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
    for (int i = 0; i < 3; ++i) {
        sk.face_notification(block.faces[i], props, nullptr);
        sk.indexed_mesh_notification(m, props, nullptr);
        // A polyline needs an entry as well. The first face has already taken the last one, so
        // even the first polyline is dropped.
        sk.polyline_notification(3, pts);
    }
    sk.end_notification();
    _clump *clump = sk.get_clump();
    ASSERT_NE(clump, nullptr);
    // Exactly the first face's mesh, one polygon of four corners. Any second mesh or polyline
    // would raise both counts.
    EXPECT_EQ(RwGetClumpNumVertices(clump), 4);
    EXPECT_EQ(RwGetClumpNumPolygons(clump), 1);
    EXPECT_EQ(entries[1].entity, block.faces[0]);
    DestroyEntityClump(clump);
    m->remove_ref();
}

}  // namespace
