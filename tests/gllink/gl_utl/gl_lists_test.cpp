// The display lists of entries: names, sketch order and pick identities, recompiling one face,
// materials read back from OpenGL, pixels of a drawn block, pick names, forced colours and an
// entry whose names cannot be made.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <set>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "tests/gllink/gllink_fixture.h"
#include "tests/support/block_body.h"
#include "tests/viewkit/recording_driver.h"

namespace {

using namespace gllink_test;
using obri_test::block_body;
using obri_test::make_block_body;

// One record per report of the compile hook: the name of the list being compiled and the mode
// given for it.
struct compile {
    unsigned name, mode;
};
// The hook is a plain function with no fixture to write to, so its records go to this vector at
// namespace level. Tests run in one process share it, which is why SetUp empties it. A test that
// wants only later compiles sets the hook after it has made its entry.
std::vector<compile> compiles;
void note_compile(unsigned name, unsigned mode) { compiles.push_back(compile{name, mode}); }

// Stands in for name generation that fails: like glGenLists, it answers 0, which is never a valid
// list name.
unsigned no_names(int) { return 0; }

class GlListsTest : public GllinkTest {
protected:
    // A unit cube centred on the origin. In the view set up below it fills the middle half each
    // way, pixels 16 to 48 of 64. The entries refer to its faces and edges, so a test deletes them
    // before TearDown loses the body.
    block_body block;

    void SetUp() override {
        // The base fixture is set up first and torn down last, so that the block is made and lost
        // while it still stands.
        GllinkTest::SetUp();
        in_board([&] { block = make_block_body(position(-0.5, -0.5, -0.5), position(0.5, 0.5, 0.5)); });
        compiles.clear();
    }
    void TearDown() override {
        in_board([&] { block.body->lose(); });
        GllinkTest::TearDown();
    }

    // Hands the new entry out through the captured variable. The caller owns it and must delete
    // it; the result is null for an entity with neither faces nor edges, so tests assert on it
    // before use.
    GLEntList *entry_of(ENTITY *e, unsigned mode = GL_COMPILE) {
        GLEntList *entry = nullptr;
        in_board([&] { entry = CreateGLEntListFromEntity(e, nullptr, mode); });
        return entry;
    }

    // Background blue; no lights but a white ambient, so that a lit face shows its ambient colour.
    void prepare_view() {
        // Direct OpenGL calls in these tests are made while a mesa_calls object is alive. Here it
        // lives until the end of the method, so it is gone again before a test calls draw.
        mesa_calls const mesa;
        glViewport(0, 0, side, side);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // With light 0 off, only the global ambient light is left. OpenGL's default for that is
        // 0.2, so white is set to let the material's ambient colour through undimmed: 0.8 gives
        // 0.8 * 255 = 204 in a pixel.
        glDisable(GL_LIGHT0);
        float const white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The eye looks down the negative z axis, so the face at z = 0.5 is the nearest one. A
        // coordinate c lands at pixel (c + 1) / 2 * 64; the block's right side at 0.5 is therefore
        // at 48.
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // glFinish returns only when all drawing is complete, so call this between a draw and the
    // first look at a pixel.
    void finish() {
        mesa_calls const mesa;
        glFinish();
    }
    // Allows two steps of rounding about the clear colour (0, 0, 255). A grey face pixel of 204
    // fails on red already.
    bool is_background(int x, int y) const {
        unsigned char const *p = pixel(x, y);
        return p[0] <= 2 && p[1] <= 2 && p[2] >= 253;
    }
};

TEST_F(GlListsTest, ListMakesConsecutiveNamesAndDeletesThemOnce) {
    // Kept outside the inner block so that the names can still be asked about after the list
    // object has gone.
    unsigned start = 0;
    {
        GLList lists(5);
        ASSERT_EQ(lists.count(), 5u);
        start = lists.start_id();
        ASSERT_NE(start, 0u);
        // Fresh lists have no entity to pick and no highlight; names follow one another from the
        // start name, so index 4 of a list starting at 1 is name 5.
        for (unsigned i = 0; i < 5; ++i) {
            EXPECT_EQ(lists.dl_id(i), start + i);
            EXPECT_EQ(lists.pick_id(i), nullptr);
            EXPECT_EQ(lists.is_highlighted(i), 0);
        }
        {
            // The copy hands out the same names but does not own them. If its destructor deleted
            // them, the glIsList checks below would fail while the first object still uses the
            // lists.
            GLList copy(lists);
            EXPECT_EQ(copy.dl_id(4), start + 4);
        }
        // The copy's end left the lists alone.
        mesa_calls const mesa;
        // glGenLists makes empty lists, so glIsList holds for these names although nothing has
        // been compiled under them.
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_TRUE(glIsList(start + i)) << i;
    }
    mesa_calls const mesa;
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_FALSE(glIsList(start + i)) << i;
}

TEST_F(GlListsTest, ListWithoutNamesIsEmpty) {
    set_gl_gen_lists_hook(no_names);
    GLList lists(3);
    // A plain list drops its count to 0 when it gets no names, so the three asked for are not
    // reported. An entry made under the same failure behaves differently and keeps its count of 6.
    EXPECT_EQ(lists.count(), 0u);
    EXPECT_EQ(lists.start_id(), 0u);
    EXPECT_EQ(lists.dl_id(0), 0u);
}

TEST_F(GlListsTest, BlockGetsOneListPerFaceInShellOrderAndAHeader) {
    // Set before the entry is made, because making it already compiles the lists.
    set_gl_compile_hook(note_compile);
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->count(), 6u);
    // The header list has a name of its own and is not counted among the six.
    EXPECT_NE(entry->header_id(), 0u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(entry->pick_id(i), block.faces[i]) << i;
        EXPECT_EQ(entry->dl_id(i), entry->start_id() + i);
        EXPECT_EQ(entry->find_face_idx(block.faces[i]), (int)i);
    }
    // The header first, then every face's list in order.
    ASSERT_EQ(compiles.size(), 7u);
    // One header and six faces make seven records, so the face with index i is found at i + 1.
    EXPECT_EQ(compiles[0].name, entry->header_id());
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(compiles[i + 1].name, entry->dl_id(i));
    delete entry;
}

TEST_F(GlListsTest, EdgeListsAreCompiledOnlyAndFaceListsInTheEntrysMode) {
    set_gl_compile_hook(note_compile);
    // Both entries are asked for compile and execute. The edge's list is expected to ignore that,
    // while the face's list follows it.
    GLEntList *edge_entry = entry_of(block.edges[0], GL_COMPILE_AND_EXECUTE);
    ASSERT_NE(edge_entry, nullptr);
    ASSERT_EQ(edge_entry->count(), 1u);
    EXPECT_EQ(edge_entry->pick_id(0), block.edges[0]);
    GLEntList *face_entry = entry_of(block.faces[0], GL_COMPILE_AND_EXECUTE);
    ASSERT_NE(face_entry, nullptr);
    EXPECT_EQ(face_entry->pick_id(0), block.faces[0]);
    int edge_lists = 0, face_lists = 0;
    // The vector holds records other than the two lists of interest, such as a header's, so
    // records are matched by list name. The counters then show that each of the two lists was
    // compiled exactly once.
    for (compile const &c : compiles) {
        if (c.name == edge_entry->dl_id(0)) {
            ++edge_lists;
            EXPECT_EQ(c.mode, (unsigned)GL_COMPILE);
        }
        if (c.name == face_entry->dl_id(0)) {
            ++face_lists;
            EXPECT_EQ(c.mode, (unsigned)GL_COMPILE_AND_EXECUTE);
        }
    }
    EXPECT_EQ(edge_lists, 1);
    EXPECT_EQ(face_lists, 1);
    delete edge_entry;
    delete face_entry;
}

// A body of faces and a wire edge: F + E lists in traversal order, the faces' in the entry's
// mode and the edge's compiled only.
TEST_F(GlListsTest, FacesAndWireEdgeOfOneBody) {
    EDGE *edge = nullptr;
    in_board([&] {
        // Across the view above the block: y = 0.8 is pixel row 57.6.
        VERTEX *v0 = new VERTEX(new APOINT(-0.9, 0.8, 0.6));
        VERTEX *v1 = new VERTEX(new APOINT(0.9, 0.8, 0.6));
        // The line starts at the first vertex and runs along x to the second, so the edge's
        // direction agrees with its curve and the sense is 0.
        edge = new EDGE(v0, v1, new STRAIGHT(position(-0.9, 0.8, 0.6), unit_vector(1, 0, 0)), 0);
        COEDGE *c = new COEDGE(edge, 0, nullptr, nullptr);
        WIRE *w = new WIRE(c, nullptr);
        // The links are set in both directions, from coedge to wire, wire to body and body to
        // wire, so that the edge can be reached from the body that owns the block.
        c->set_wire(w);
        w->set_body(block.body);
        block.body->set_wire(w);
    });
    int faces = 0, edges = 0;
    // The counts come back through the two reference arguments; their sum is the number of lists
    // expected below.
    in_board([&] { EntityCount(block.body, faces, edges); });
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(edges, 1);
    set_gl_compile_hook(note_compile);
    GLEntList *entry = entry_of(block.body, GL_COMPILE_AND_EXECUTE);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->count(), 7u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(entry->pick_id(i), block.faces[i]) << i;
    // The edge comes after all the faces, at index 6. Its position matters because the index also
    // selects the list name.
    EXPECT_EQ(entry->pick_id(6), edge);
    ASSERT_EQ(compiles.size(), 8u);
    EXPECT_EQ(compiles[0].name, entry->header_id());
    // The header is compiled only, even though the entry was asked to execute as well.
    EXPECT_EQ(compiles[0].mode, (unsigned)GL_COMPILE);
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_EQ(compiles[i + 1].name, entry->dl_id(i));
        EXPECT_EQ(compiles[i + 1].mode, i < 6 ? (unsigned)GL_COMPILE_AND_EXECUTE : (unsigned)GL_COMPILE) << i;
    }
    // Picked at the line, the names give back the body and the edge.
    prepare_view();
    // A hit record here takes five values: name count, two depths and two names. On overflow
    // glRenderMode would return -1 instead of a hit count.
    std::vector<GLuint> buffer(64, 0);
    gl_pick_names names;
    {
        mesa_calls const mesa;
        // OpenGL wants the buffer before selection mode is entered, and glInitNames has no effect
        // outside that mode, so these three calls must keep their order.
        glSelectBuffer((GLsizei)buffer.size(), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {0, 0, side, side};
        // The pick matrix goes on the stack before the projection, so that it narrows the finished
        // view. It keeps rows 55.6 to 59.6, above the block's top at row 48; hence the single hit,
        // on the edge.
        gluPickMatrix(32, 57.6, 4, 4, viewport);
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
    }
    // Called with no mesa_calls object alive, which is why the selection set-up and the reading of
    // the hits stand in blocks of their own.
    entry->draw(1, nullptr, &names);
    GLint hits = 0;
    {
        mesa_calls const mesa;
        // Leaving selection mode is what returns the number of hits and completes the records in
        // the buffer.
        hits = glRenderMode(GL_RENDER);
    }
    ASSERT_EQ(hits, 1);
    // Values 1 and 2 are the nearest and farthest depth. The names follow from the bottom of the
    // stack up, so the body comes before the edge.
    ASSERT_EQ(buffer[0], 2u);
    EXPECT_EQ(names.entity(buffer[3]), block.body);
    EXPECT_EQ(names.entity(buffer[4]), edge);
    delete entry;
}

TEST_F(GlListsTest, EntityWithoutFacesOrEdgesGivesNoEntry) {
    BODY *empty = nullptr;
    // A body without lumps or wires has nothing to make a list for, so the result is null and
    // there is no entry to delete.
    in_board([&] { empty = new BODY(); });
    EXPECT_EQ(entry_of(empty), nullptr);
    in_board([&] { empty->lose(); });
}

TEST_F(GlListsTest, BuildingOneFaceRecompilesOnlyItsList) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    // Set only now, so that the seven compiles made for the new entry are not counted. The single
    // record afterwards shows that the header is not compiled again either.
    set_gl_compile_hook(note_compile);
    in_board([&] { entry->build_face_list(block.faces[3]); });
    ASSERT_EQ(compiles.size(), 1u);
    EXPECT_EQ(compiles[0].name, entry->dl_id(3));
    // The highlight belongs to one face: its neighbour stays at 0, and a null face is answered
    // with 0.
    entry->set_face_highlight(block.faces[3], 1);
    EXPECT_EQ(entry->is_face_highlighted(block.faces[3]), 1);
    EXPECT_EQ(entry->is_face_highlighted(block.faces[2]), 0);
    EXPECT_EQ(entry->is_face_highlighted(nullptr), 0);
    // The entry's own entity rebuilds everything.
    compiles.clear();
    in_board([&] { entry->build_all_lists(); });
    EXPECT_EQ(compiles.size(), 7u);
    delete entry;
}

TEST_F(GlListsTest, NotificationAnswers) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    render_sketch_props const props;
    {
        // With no single entity chosen, the sketch answers RH_SKETCH_FACET at the body itself and
        // lets the walk continue at a face.
        gl_sketch all(entry, GL_COMPILE);
        EXPECT_EQ(all.entity_notification(block.body, props, nullptr), RH_SKETCH_FACET);
        EXPECT_EQ(all.face_notification(block.faces[1], props, nullptr), RH_SKETCH_CONTINUE);
    }
    {
        gl_sketch one(entry, GL_COMPILE);
        // Limits the sketch to one face and sets its index to 2, so that the result goes to that
        // face's list. The chosen face now gets RH_SKETCH_FACET and another face stops the walk.
        one.entity_only(block.faces[2], 2);
        EXPECT_EQ(one.entity_notification(block.faces[2], props, nullptr), RH_SKETCH_CONTINUE);
        EXPECT_EQ(one.face_notification(block.faces[2], props, nullptr), RH_SKETCH_FACET);
        EXPECT_EQ(one.face_notification(block.faces[1], props, nullptr), RH_SKETCH_STOP);
        // An edge that is not drawn opens no list (it would stay open over the face's).
        set_gl_compile_hook(note_compile);
        EXPECT_EQ(one.edge_notification(block.edges[0], props, nullptr), RH_SKETCH_STOP);
        one.end_notification();
        set_gl_compile_hook(nullptr);
        EXPECT_TRUE(compiles.empty());
        // Neither the refused edge nor the end notification may move the index; otherwise the next
        // list would be compiled under the wrong name.
        EXPECT_EQ(one.current_index(), 2);
    }
    delete entry;
}

// What a compiled list leaves in OpenGL, for cull mode × sides.
struct cull_case {
    // A plain int, cast to GL_CullMode in the test, so that a value outside the enumeration can be
    // tried as well.
    int cull;
    int sides;
    // The expected outcome: when true, both sides get the material, two-sided lighting is on and
    // culling is off. When false, only the front gets it and back faces are culled.
    bool two_sided;
};

class GlMaterials : public GlListsTest, public ::testing::WithParamInterface<cull_case> {};

TEST_P(GlMaterials, GeneratedMaterialsReadBack) {
    cull_case const c = GetParam();
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    // Set before the sketch is told the properties, since the cull mode and the sides together
    // decide what goes into the list.
    SetGLCullMode((GL_CullMode)c.cull);
    render_sketch_props props;
    // The three channels differ, so a mix-up of red, green and blue would show in the values read
    // back.
    props.red = 0.5;
    props.green = 0.25;
    props.blue = 1.0;
    props.ambient = 0.4;
    props.diffuse = 0.6;
    props.specular = 0.5;
    props.specular_red = props.specular_green = props.specular_blue = 0.8;
    // The fraction is cut off, not rounded: 12.7 is read back as a shininess of 12.
    props.exponent = 12.7;
    props.sides = c.sides;
    mesh_holder mesh(make_mesh(3, {{0, 1, 2}}));
    {
        gl_sketch sketch(entry, GL_COMPILE);
        sketch.new_props_notification(props);
        EXPECT_EQ(sketch.indexed_mesh_notification(mesh.m, props, nullptr), RH_SKETCH_STOP);
        // The sketch starts at index 0 and moves on after the mesh, so the material is in list 0,
        // which is called below.
        EXPECT_EQ(sketch.current_index(), 1);
    }
    mesa_calls const mesa;
    float const plain[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    // The state is set to the opposite of what is expected, and both sides get an ambient of 0.9.
    // Whatever is right after the call was therefore put there by the list, and a back side left
    // alone still reads 0.9.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, plain);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, c.two_sided ? 0 : 1);
    if (c.two_sided)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glCallList(entry->dl_id(0));
    float front[4], diffuse[4], specular[4], emission[4], back[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, front);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    glGetMaterialfv(GL_BACK, GL_AMBIENT, back);
    // Each material colour is the property's colour times its factor: red ambient is 0.5 * 0.4 =
    // 0.2, red diffuse 0.5 * 0.6 = 0.3 and specular 0.8 * 0.5 = 0.4. Alpha stays 1.
    EXPECT_NEAR(front[0], 0.5 * 0.4, 1e-6);
    EXPECT_NEAR(front[1], 0.25 * 0.4, 1e-6);
    EXPECT_NEAR(front[2], 1.0 * 0.4, 1e-6);
    EXPECT_NEAR(front[3], 1.0, 1e-6);
    EXPECT_NEAR(diffuse[0], 0.5 * 0.6, 1e-6);
    EXPECT_NEAR(diffuse[2], 0.6, 1e-6);
    EXPECT_NEAR(specular[0], 0.8 * 0.5, 1e-6);
    EXPECT_NEAR(emission[0], 0.0, 1e-6);
    EXPECT_NEAR(shininess, 12.0, 1e-6);
    EXPECT_NEAR(back[0], c.two_sided ? 0.5 * 0.4 : 0.9, 1e-6);
    GLint two = -1;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two);
    EXPECT_EQ(two != 0, c.two_sided);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) != 0, !c.two_sided);
    if (!c.two_sided) {
        GLint face = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        EXPECT_EQ(face, GL_BACK);
    }
    float colour[4];
    // The current colour is the plain one without any factor, green 0.25, so that unlit drawing
    // shows it in full.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[1], 0.25, 1e-6);
    delete entry;
}

// In this table mode 0 lets the sides decide, mode 1 is two-sided for either number of sides, and
// mode 2 culls for either.
INSTANTIATE_TEST_SUITE_P(Cases, GlMaterials,
                         ::testing::Values(cull_case{0, 1, false}, cull_case{0, 2, true}, cull_case{1, 1, true},
                                           cull_case{1, 2, true}, cull_case{2, 1, false}, cull_case{2, 2, false},
                                           // Undefined values cull as CULL_BACK_FACES.
                                           cull_case{7, 2, false}));

TEST_F(GlListsTest, DefaultSurfacePropsKeepOnlyInRangeValues) {
    // Each value is judged by itself. 1.5, -0.1 and 200 are out of range and leave 0.2, 0.8 and 40
    // in place, while the diffuse 0.5 between them is taken.
    SetDefaultGLSurfaceProps(1.5f, 0.5f, -0.1f, 0.2f, 200);
    float a, d, s, e;
    int n;
    GetDefaultGLSurfaceProps(a, d, s, e, n);
    EXPECT_FLOAT_EQ(a, 0.2f);
    EXPECT_FLOAT_EQ(d, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.8f);
    EXPECT_FLOAT_EQ(e, 0.2f);
    EXPECT_EQ(n, 40);
    // The ends of the ranges count as inside: 0 and 1 for the factors and 128, OpenGL's largest
    // shininess, for the exponent.
    SetDefaultGLSurfaceProps(0.0f, 1.0f, 0.0f, 1.0f, 128);
    GetDefaultGLSurfaceProps(a, d, s, e, n);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(n, 128);
}

TEST_F(GlListsTest, MatrixMapsPointsAsTheKernelDoes) {
    // Points stand on the left in the kernel's product, so this rotates first, then scales and
    // moves last. The mixture makes a wrong order or a transposed matrix visible.
    transf const t = rotate_transf(0.7, vector(1, 2, 3)) * scale_transf(2.5) * translate_transf(vector(1, -2, 0.5));
    double m[16];
    transfToGLMatrix(t, m);
    // These four are the bottom row in OpenGL's column order. The last one stays 1 although the
    // transform scales by 2.5, so the scale must be in the upper three rows.
    EXPECT_EQ(m[3], 0.0);
    EXPECT_EQ(m[7], 0.0);
    EXPECT_EQ(m[11], 0.0);
    EXPECT_EQ(m[15], 1.0);
    for (position const &p : {position(0, 0, 0), position(1, 0, 0), position(0.3, -4, 2), position(-1, 1, 7)}) {
        position const want = p * t;
        for (int j = 0; j < 3; ++j) {
            // The translation sits in elements 12 to 14, and element 4 * i + j carries input
            // coordinate i into output coordinate j. The origin tests the translation alone.
            double got = m[12 + j];
            for (int i = 0; i < 3; ++i)
                got += p.coordinate(i) * m[4 * i + j];
            EXPECT_NEAR(got, want.coordinate(j), 1e-12);
        }
    }
    // OpenGL agrees: the matrix loaded and read back maps the same way.
    mesa_calls const mesa;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    double back[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, back);
    // The tolerance is wider than the 1e-12 above, because OpenGL may hold its matrices in single
    // precision.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(back[k], m[k], 1e-6);
    glLoadIdentity();
}

TEST_F(GlListsTest, DrawnBlockShowsItsFaceColourOnTheBackground) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    prepare_view();
    entry->draw(0, nullptr);
    finish();
    // The default face colour, single precision 0.8, times the ambient factor 1.
    unsigned char const *inside = pixel(40, 32);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(inside[k], 204, 2) << k;
    EXPECT_TRUE(is_background(4, 4));
    // Column 60 is at x = 0.89, well to the right of the block's side.
    EXPECT_TRUE(is_background(60, 32));
    delete entry;
}

TEST_F(GlListsTest, LineFillModeDrawsOnlyFacetOutlinesUnlit) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    // Set after the entry was made, so the draw has to follow the current fill style, not the one
    // in force when the entry was created.
    ASSERT_TRUE(api_gl_set_fill_style(GL_LINE).ok());
    prepare_view();
    entry->draw(0, nullptr);
    finish();
    // This pixel is at about (0.27, 0.02), away from the outline and from both diagonals of the
    // front face, so it stays clear even when the face is split into triangles.
    EXPECT_TRUE(is_background(40, 32));
    int drawn = 0, face_coloured = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (!is_background(x, y)) {
                ++drawn;
                unsigned char const *p = pixel(x, y);
                if (std::abs(p[0] - 204) <= 2 && std::abs(p[2] - 204) <= 2)
                    ++face_coloured;
            }
    // Without this check the comparison below would also pass for an empty picture, as 0 equals 0.
    EXPECT_GT(drawn, 0);
    // Unlit: the outline takes the face's colour itself.
    EXPECT_EQ(face_coloured, drawn);
    mesa_calls const mesa;
    // OpenGL returns two values for this query, one for front and one for back, so a single
    // integer would be overrun.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    delete entry;
}

TEST_F(GlListsTest, PickNamesMapBackToEntityAndFace) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    prepare_view();
    std::vector<GLuint> buffer(256, 0);
    gl_pick_names names;
    GLint hits = 0;
    {
        mesa_calls const mesa;
        glSelectBuffer((GLsizei)buffer.size(), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {0, 0, side, side};
        gluPickMatrix(40, 32, 2, 2, viewport);
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
    }
    entry->draw(1, nullptr, &names);
    {
        mesa_calls const mesa;
        hits = glRenderMode(GL_RENDER);
    }
    // Selection ignores depth, so a face behind the front one may be hit as well; at least one hit
    // is all that can be required.
    ASSERT_GE(hits, 1);
    // Each hit: the name count, two depths, then the names.
    std::set<ENTITY *> faces;
    // Records lie end to end with a length that depends on their name count, so the pointer
    // advances by 3 + count, here five values.
    GLuint *h = buffer.data();
    for (GLint i = 0; i < hits; ++i) {
        GLuint const count = h[0];
        ASSERT_EQ(count, 2u);
        EXPECT_EQ(names.entity(h[3]), block.body);
        faces.insert(names.entity(h[4]));
        h += 3 + count;
    }
    // The face towards the eye is hit.
    EXPECT_TRUE(faces.count(block.faces[5])) << faces.size();
    // An entity that is not one of this entry's faces would give -1, so every name has to lead
    // back to a face of the block.
    for (ENTITY *f : faces)
        EXPECT_GE(entry->find_face_idx(static_cast<FACE *>(f)), 0);
    delete entry;
}

TEST_F(GlListsTest, ForcedColourReachesEveryListAndKeepsTheEdgesOwn) {
    GLEntList *entry = entry_of(block.body);
    GLEntList *edge_entry = entry_of(block.edges[1]);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(edge_entry, nullptr);
    rgb_color const red(1, 0, 0);
    in_board([&] {
        // Rebuilds the existing lists with the colour forced, under the same names.
        entry->build_all_lists(red);
        edge_entry->build_all_lists(red);
    });
    mesa_calls const mesa;
    // Lists are called in index order; a list sets what changed since the one before it.
    glColor3d(0, 0, 0);
    // Starting from black, the red read back can only have come from a list. The order matters:
    // calling list 3 alone could miss a setting made in list 0.
    for (unsigned i = 0; i < 6; ++i) {
        glCallList(entry->dl_id(i));
        float c[4], ambient[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        EXPECT_NEAR(c[0], 1.0, 1e-6) << i;
        EXPECT_NEAR(c[1], 0.0, 1e-6) << i;
        EXPECT_NEAR(ambient[0], 1.0, 1e-6) << i;
        EXPECT_NEAR(ambient[2], 0.0, 1e-6) << i;
    }
    glColor3d(0, 0, 0);
    glCallList(edge_entry->dl_id(0));
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0], 1.0, 1e-6);
    EXPECT_NEAR(c[2], 0.0, 1e-6);
    // The edge's own properties are kept for restoring.
    gl_sketch sketch(edge_entry, GL_COMPILE);
    // The forced colour must not overwrite the properties it hides. The expected 0.8 is a
    // single-precision value widened to double, which differs from the double 0.8 by more than
    // EXPECT_DOUBLE_EQ allows.
    sketch.force_color(red);
    in_board([&] { sketch.sketch_entity_geometry(block.edges[1], 0); });
    EXPECT_DOUBLE_EQ(sketch.saved_props().red, (double)0.8f);
    EXPECT_DOUBLE_EQ(sketch.saved_props().blue, (double)0.8f);
    delete entry;
    delete edge_entry;
}

TEST_F(GlListsTest, OneForcedFaceGivesBackTheUnforcedProperties) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    in_board([&] { entry->build_face_list(block.faces[0], rgb_color(1, 0, 0)); });
    mesa_calls const mesa;
    float c[4];
    // Black is neither the forced red nor the face's own grey, so a reading of 0.8 shows that the
    // list itself set the colour.
    glColor3d(0, 0, 0);
    glCallList(entry->dl_id(0));
    glGetFloatv(GL_CURRENT_COLOR, c);
    // The forced colour is drawn, then the face's own is set again before the list ends.
    EXPECT_NEAR(c[0], (double)0.8f, 1e-6);
    EXPECT_NEAR(c[2], (double)0.8f, 1e-6);
    delete entry;
}

// The view's context gives the outline's width and the point size.
TEST_F(GlListsTest, LinesAndPointsTakeTheViewContextsSizes) {
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    // The view is made by the test, which deletes it at the end; the entry is only lent it for the
    // draw.
    view3d *view = viewkit_test::view_with_driver(side, side);
    view->set_line_width(5);
    view->set_point_size(7);
    struct mode_case {
        unsigned fill;
        // The OpenGL state to read back, chosen to suit the fill mode: the line width for outlines
        // and the point size for points.
        GLenum query;
        float want;
    };
    for (mode_case const c : {mode_case{GL_LINE, GL_LINE_WIDTH, 5.0f}, mode_case{GL_POINT, GL_POINT_SIZE, 7.0f}}) {
        SetGLFillMode(c.fill);
        prepare_view();
        entry->draw(0, view);
        finish();
        mesa_calls const mesa;
        float got = 0;
        glGetFloatv(c.query, &got);
        EXPECT_FLOAT_EQ(got, c.want) << c.fill;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    }
    // Points at the facets' corners only: the interior stays clear.
    EXPECT_TRUE(is_background(40, 32));
    delete view;
    delete entry;
}

// Names that cannot be made leave the entry without lists: nothing walks the missing arrays,
// and a later draw with names available builds them.
TEST_F(GlListsTest, EntryWithoutNamesDoesNothingUntilNamesCome) {
    set_gl_gen_lists_hook(no_names);
    GLEntList *entry = entry_of(block.body);
    ASSERT_NE(entry, nullptr);
    // The count tells how many lists the entity needs, not how many exist. Code that loops up to
    // it must therefore look at the start name first, which is 0 here.
    EXPECT_EQ(entry->count(), 6u);
    EXPECT_EQ(entry->start_id(), 0u);
    EXPECT_EQ(entry->header_id(), 0u);
    // These calls would normally reach the arrays kept per list. Without names they must return
    // quietly, with 0 for the highlight and -1 for the index.
    entry->set_face_highlight(block.faces[0], 1);
    EXPECT_EQ(entry->is_face_highlighted(block.faces[0]), 0);
    EXPECT_EQ(entry->find_face_idx(block.faces[0]), -1);
    in_board([&] { entry->build_face_list(block.faces[0]); });
    gl_pick_names names;
    in_board([&] { entry->draw(1, nullptr, &names); });
    // Nothing was drawn, so no pick names were handed out either.
    EXPECT_EQ(names.count(), 0u);
    set_gl_gen_lists_hook(nullptr);
    prepare_view();
    // This draw has to build the missing lists first, so it runs inside in_board, as the explicit
    // builds do.
    in_board([&] { entry->draw(0, nullptr); });
    finish();
    EXPECT_NE(entry->header_id(), 0u);
    EXPECT_NE(entry->start_id(), 0u);
    EXPECT_EQ(entry->pick_id(0), block.faces[0]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(pixel(40, 32)[k], 204, 2);
    delete entry;
}

TEST_F(GlListsTest, SceneListLinksAndOwnsItsEntries) {
    GLSceneList scene;
    GLList *a = new GLList(1), *b = new GLList(1), *c = new GLList(1);
    scene.add_item(a);
    scene.add_item(b);
    scene.add_item(c);
    EXPECT_EQ(scene.Head(), a);
    EXPECT_EQ(scene.Tail(), c);
    // Removing the last item has to move the tail back to b; a second removal finds nothing and
    // returns 0.
    EXPECT_EQ(scene.remove_item(c), 1);
    EXPECT_EQ(scene.Tail(), b);
    EXPECT_EQ(scene.remove_item(c), 0);
    EXPECT_EQ(scene.remove_item(a), 1);
    EXPECT_EQ(scene.Head(), b);
    EXPECT_EQ(b->next(), nullptr);
    // Removed items belong to the caller again, so they are deleted here. b is still linked and is
    // left to delete_all.
    delete a;
    delete c;
    scene.delete_all();
    EXPECT_EQ(scene.Head(), nullptr);
    EXPECT_EQ(scene.Tail(), nullptr);
}

}  // namespace
