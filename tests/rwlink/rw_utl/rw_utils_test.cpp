// Materials and their texture cache, the polygon visitors, the settings, the transform
// conversion and the surface clumps.

#include <math.h>
#include <unistd.h>

#include <string>

#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector.h"
#include "renderkit/intrface/rbase_callback.h"
#include "tests/rwlink/rwlink_fixture.h"
#include "viewkit/color/rgb_color.h"

namespace {

using obri_test::make_block_body;
using rwlink_test::in_board;

// Answers the render mode query with mode 0 and a return of 1. Registering it is how the first
// test moves new materials from vertex to facet light sampling.
class mode_renderer : public rbase_callback {
public:
    int get_render_mode(Render_Mode &mode) override {
        mode = Render_Mode(0);
        return 1;
    }
};

// A 2 × 2 picture file, removed at the end.
class picture_file {
public:
    std::string path;
    // The process id keeps test runs going on at the same time from sharing a file. Nothing is
    // created on disk until write() is called, and the unreadable-texture test relies on that gap.
    explicit picture_file(char const *tail) : path("/tmp/rwlink_" + std::to_string(getpid()) + tail) {}
    // The destructor removes the file by path, so a copy going out of scope would delete the file
    // under the original.
    picture_file(picture_file const &) = delete;
    picture_file &operator=(picture_file const &) = delete;
    // A fatal assertion returns only from this function, so a caller goes on after a failed open,
    // with the failure recorded.
    void write() const {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("P6\n2 2\n255\n", f);
        // Two by two pixels of three bytes each make 12 bytes. The values run from 0 to 220 and so
        // stay within the header's maximum of 255.
        for (int i = 0; i < 12; ++i)
            fputc(i * 20, f);
        fclose(f);
    }
    // When write() was never called the unlink merely fails, and its result is ignored.
    ~picture_file() { unlink(path.c_str()); }
};

using RwUtils = rwlink_test::RwlinkTest;

TEST_F(RwUtils, MaterialPropsFromTheSketchAndTheDefaults) {
    // The default diffuse and specular (0.9) differ from the 0.4 and 0.3 of the props, so the
    // checks below can tell which source won. Only the ambient value, which the test does not set
    // in the props, is expected from the defaults.
    SetDefaultRwSurfaceReflection(0.35, 0.9, 0.9);
    render_sketch_props props;
    props.red = 0.25;
    props.green = 0.5;
    props.blue = 0.75;
    props.diffuse = 0.4;
    props.specular = 0.3;
    props.transparency = 0.6;
    struct row {
        char const *what;
        bool mode0;
        int sampling;
    } const rows[] = {{"no renderer: mode 2", false, rwVERTEX}, {"mode 0", true, rwFACET}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        mode_renderer *renderer = nullptr;
        if (r.mode0) {
            renderer = new mode_renderer;
            add_rbase_cb(renderer);
        }
        _rwmaterial *m = RwCreateMaterial();
        SetRwMaterialProps(m, props, nullptr);
        // The callback is registered for the whole process, so it comes off as soon as the
        // material is filled, before the checks.
        if (renderer != nullptr)
            remove_rbase_cb(renderer);
        EXPECT_EQ(m->colour[0], 0.25f);
        EXPECT_EQ(m->colour[1], 0.5f);
        EXPECT_EQ(m->colour[2], 0.75f);
        EXPECT_EQ(m->light_sampling, r.sampling);
        EXPECT_EQ(m->ambient, 0.35f);
        EXPECT_EQ(m->diffuse, 0.4f);
        EXPECT_EQ(m->specular, 0.3f);
        EXPECT_EQ(m->opacity, 0.6f);
        EXPECT_EQ(m->mode, 1u);
        EXPECT_EQ(m->texture, nullptr);
        RwDestroyMaterial(m);
    }
}

TEST_F(RwUtils, TextureReadFlagsOverTheFourSettings) {
    struct row {
        int gamma, dither;
        // The 4 is in every row, gamma correction adds 16, and dithering puts 2 in the place of 1.
        // With both on the sum is 4 + 16 + 2 = 22.
        unsigned long flags;
    } const rows[] = {{0, 0, 4 + 1}, {0, 1, 4 + 2}, {1, 0, 4 + 16 + 1}, {1, 1, 4 + 16 + 2}};
    for (row const &r : rows) {
        SetTextureGammaCorrection(r.gamma);
        SetTextureDithering(r.dither);
        EXPECT_EQ(TextureReadFlags(), r.flags) << r.gamma << r.dither;
    }
}

TEST_F(RwUtils, TexturesAreCachedByNameIgnoringCase) {
    picture_file file("_Tex.ppm");
    file.write();
    rw_texture_list list;
    render_sketch_props props;
    props.texture_name = file.path.c_str();
    _rwmaterial *a = RwCreateMaterial();
    SetRwMaterialProps(a, props, &list);
    ASSERT_NE(a->texture, nullptr);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(rw_live_objects().textures, 1);
    // No raster may stay alive once the texture has been made from the picture.
    EXPECT_EQ(rw_live_objects().rasters, 0);

    std::string upper = file.path;
    // The cast matters because toupper is undefined for negative char values. On a case-sensitive
    // file system the upper-case path names no file, so a texture found through it can only have
    // come from the list.
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    props.texture_name = upper.c_str();
    _rwmaterial *b = RwCreateMaterial();
    SetRwMaterialProps(b, props, &list);
    // Comparing pointers shows that the second material shares the texture object, not an equal
    // one read again.
    EXPECT_EQ(b->texture, a->texture);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(rw_live_objects().textures, 1);
    ASSERT_NE(list.find_texture_name(upper.c_str()), nullptr);
    EXPECT_EQ(list.find_texture_name("other"), nullptr);
    // The list holds its objects: a sweep of unreferenced ones keeps the cache.
    list.del_unreferenced_objects();
    EXPECT_EQ(list.count(), 1);
    RwDestroyMaterial(a);
    RwDestroyMaterial(b);
}

TEST_F(RwUtils, UnreadableTextureIsReadAgainNextTime) {
    // The path is chosen but nothing is written yet, so the first read has no file to open.
    picture_file file("_later.ppm");
    rw_texture_list list;
    render_sketch_props props;
    props.texture_name = file.path.c_str();
    _rwmaterial *a = RwCreateMaterial();
    SetRwMaterialProps(a, props, &list);
    EXPECT_EQ(a->texture, nullptr);
    // A failed read must leave no entry behind. A cached failure would keep the second material
    // from getting its texture after the file appears.
    EXPECT_EQ(list.count(), 0);
    file.write();
    _rwmaterial *b = RwCreateMaterial();
    SetRwMaterialProps(b, props, &list);
    EXPECT_NE(b->texture, nullptr);
    EXPECT_EQ(list.count(), 1);
    RwDestroyMaterial(a);
    RwDestroyMaterial(b);
}

TEST_F(RwUtils, SettingsStartAtTheirValuesAndKeepOutOfRangeComponents) {
    double a, d, s;
    // These settings belong to the process, so the starting values hold here only because the
    // fixture's TearDown puts them back after each test.
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(a, 0.2);
    EXPECT_EQ(d, 0.6);
    EXPECT_EQ(s, 0.2);
    EXPECT_EQ(GetDefaultRwSurfaceOpacity(), 1.0);
    EXPECT_EQ(GetTextureGammaCorrection(), 0);
    EXPECT_EQ(GetTextureDithering(), 0);
    // Each component is judged on its own: 1.5 and -0.1 are refused and leave 0.2 in place, while
    // the 0.3 between them is taken.
    SetDefaultRwSurfaceReflection(1.5, 0.3, -0.1);
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(a, 0.2);
    EXPECT_EQ(d, 0.3);
    EXPECT_EQ(s, 0.2);
    // Both ends of the range, 0 and 1, are accepted.
    SetDefaultRwSurfaceReflection(0.0, 1.0, 0.5);
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(s, 0.5);
    ResetDefaultRwSurfaceReflection();
    GetDefaultRwSurfaceReflection(a, d, s);
    EXPECT_EQ(d, 0.6);
    SetDefaultRwSurfaceOpacity(1.5);
    EXPECT_EQ(GetDefaultRwSurfaceOpacity(), 1.0);
    SetDefaultRwSurfaceOpacity(-0.01);
    EXPECT_EQ(GetDefaultRwSurfaceOpacity(), 1.0);
    SetDefaultRwSurfaceOpacity(0.25);
    EXPECT_EQ(GetDefaultRwSurfaceOpacity(), 0.25);
}

TEST_F(RwUtils, RegisteredOptions) {
    ASSERT_NE(find_option("rw_use_normals"), nullptr);
    ASSERT_NE(find_option("rw_incr"), nullptr);
    // The lookup must return the global object itself, so the addresses are compared, not the
    // contents.
    EXPECT_EQ(find_option("rw_incremental_facetting"), &rw_incremental_facetting_option);
    EXPECT_EQ(rw_incremental_facetting_option.on(), 1);
    EXPECT_EQ(find_module("rw_sket"), &rw_sket_module_header);
    EXPECT_EQ(find_module("rw_utl"), &rw_utl_module_header);
}

TEST_F(RwUtils, TransformToMatrixMapsPointsAsTheTransform) {
    transf const t = rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(1, -2, 0.5));
    RwMatrix4d *m = RwObtainScratchMatrix();
    ASSERT_NE(m, nullptr);
    transfToRwMatrix(t, m);
    for (position const &p : {position(0, 0, 0), position(1, 0, 0), position(0.3, -2, 5)}) {
        position const q = p * t;
        double const in[4] = {p.x(), p.y(), p.z(), 1};
        // The point is a row vector with a fourth component of 1, multiplied from the left. For
        // the origin the sum is simply row 3 of the matrix, which therefore holds the translation.
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int r = 0; r < 4; ++r)
                sum += in[r] * m->m[r][c];
            // The fourth component must come out as 1, since this transform does not scale.
            double const want = c < 3 ? q.coordinate(c) : 1.0;
            EXPECT_NEAR(sum, want, 1e-6) << c;
        }
    }
    // A uniform scale is expected in the corner entry m[3][3] as it stands, 2.5 here. The loop
    // above cannot show this, because there that entry is 1.
    transfToRwMatrix(scale_transf(2.5), m);
    EXPECT_EQ(m->m[3][3], 2.5f);
    EXPECT_EQ(m->m[0][3], 0.0f);
    RwReleaseScratchMatrix(m);
}

// Gives each test a unit block and the clump made from it. The block's face pointers are then used
// to tell which polygons a visitor should have touched.
class RwVisitors : public rwlink_test::RwlinkTest {
protected:
    obri_test::block_body block;
    _clump *clump = nullptr;
    CRwInterface lib;
    void SetUp() override {
        RwlinkTest::SetUp();
        // The block's entities have to be made inside a bulletin board, which is closed again
        // before the clump is built.
        in_board([&] { block = make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        clump = CreateClumpFromEntity(&lib, block.body, nullptr, nullptr);
        ASSERT_NE(clump, nullptr);
    }
    void TearDown() override {
        // The clump goes first, because the base TearDown closes the library it lives in.
        DestroyEntityClump(clump);
        RwlinkTest::TearDown();
    }
    // The tests count on face i having entry i + 1, so faces[2] is found at entries()[3].
    EntityData *entries() { return static_cast<EntityData *>(RwGetClumpData(clump)); }
};

TEST_F(RwVisitors, RecolourOneFace) {
    // This is the entry of faces[0], which is not recoloured. The recoloured face must end up with
    // a material object different from this one.
    _rwmaterial *before = entries()[1].material;
    SetRwColor(block.faces[2], clump, rgb_color(1, 0, 0));
    _rwmaterial *dup = entries()[3].material;
    EXPECT_NE(dup, before);
    EXPECT_EQ(dup->colour[0], 1.0f);
    EXPECT_EQ(dup->colour[1], 0.0f);
    for (_rwpolygon *p : clump->polygons) {
        auto *e = static_cast<EntityData *>(RwGetPolygonData(p));
        EXPECT_EQ(RwGetPolygonMaterial(p), e->material);
        // Comparing the two truth values checks both directions: every polygon of the chosen face
        // has the new material, and no polygon of another face does.
        EXPECT_EQ(e->material == dup, e->entity == block.faces[2]);
    }
}

TEST_F(RwVisitors, HighlightTheBodyThenAFace) {
    EXPECT_EQ(GetRwHighlight(block.body, clump), 0);
    EXPECT_EQ(GetRwHighlight(block.faces[0], clump), 0);
    _rwmaterial *mark = RwCreateMaterial();
    SetRwHighlight(block.body, clump, 1, mark);
    EXPECT_EQ(GetRwHighlight(block.body, clump), 1);
    // Highlighting the body also marks its faces, though no call named them.
    EXPECT_EQ(GetRwHighlight(block.faces[4], clump), 1);
    for (_rwpolygon *p : clump->polygons)
        EXPECT_EQ(RwGetPolygonMaterial(p), mark);
    // A recolour while highlighted changes the entries, not what the polygons show.
    SetRwColor(block.faces[4], clump, rgb_color(0, 1, 0));
    for (_rwpolygon *p : clump->polygons)
        EXPECT_EQ(RwGetPolygonMaterial(p), mark);
    // No material is needed to switch off: the polygons go back to the one in their entry, which
    // by now is the green set during the highlight.
    SetRwHighlight(block.faces[4], clump, 0, nullptr);
    EXPECT_EQ(GetRwHighlight(block.faces[4], clump), 0);
    EXPECT_EQ(GetRwHighlight(block.faces[3], clump), 1);
    // The body keeps its own mark when a single face is cleared.
    EXPECT_EQ(GetRwHighlight(block.body, clump), 1);
    for (_rwpolygon *p : clump->polygons) {
        auto *e = static_cast<EntityData *>(RwGetPolygonData(p));
        if (e->entity == block.faces[4]) {
            EXPECT_EQ(RwGetPolygonMaterial(p), e->material);
            EXPECT_EQ(e->material->colour[1], 1.0f);
        } else {
            EXPECT_EQ(RwGetPolygonMaterial(p), mark);
        }
    }
    SetRwHighlight(block.body, clump, 0, nullptr);
    EXPECT_EQ(GetRwHighlight(block.body, clump), 0);
    EXPECT_EQ(GetRwHighlight(block.faces[3], clump), 0);
    // The mark is destroyed only after the body's highlight is off, because the clump lives on
    // until TearDown.
    RwDestroyMaterial(mark);
}

TEST_F(RwVisitors, SurfaceAndLightSamplingOfOneFace) {
    SetRwSurface(block.faces[1], clump, 0.1, 0.2, 0.3);
    SetRwLightSampling(block.faces[1], clump, rwVERTEX);
    for (_rwpolygon *p : clump->polygons) {
        bool const mine = static_cast<EntityData *>(RwGetPolygonData(p))->entity == block.faces[1];
        // This works only while the other polygons start with an ambient other than 0.1 and a
        // sampling other than rwVERTEX.
        EXPECT_EQ(p->state.ambient == 0.1f, mine);
        EXPECT_EQ(p->state.light_sampling == rwVERTEX, mine);
    }
}

TEST_F(RwUtils, SurfaceClumpsFollowTheirSurface) {
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const raised(position(0, 0, 1), unit_vector(0, 0, 1));
    // A zero sine and unit cosine of the half angle make this cone a cylinder, of radius 2.
    cone const cylinder(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    double const u0 = 0.0, u1 = 1.5, v0 = 0.25, v1 = 2.0;
    int const nu = 3, nv = 2;
    struct row {
        char const *what;
        surface const *from, *to;
    } const rows[] = {{"plane to plane", &flat, &raised}, {"plane to cylinder", &flat, &cylinder},
                      {"cylinder to plane", &cylinder, &flat}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        _clump *c = CreateClumpFromSurface(const_cast<surface *>(r.from), u0, u1, v0, v1, nu, nv,
                                           rgb_color(0.5, 0.5, 0.5));
        ASSERT_NE(c, nullptr);
        // Three by two cells need 4 * 3 = 12 vertices and give 6 polygons.
        EXPECT_EQ(RwGetClumpNumVertices(c), (nu + 1) * (nv + 1));
        EXPECT_EQ(RwGetClumpNumPolygons(c), nu * nv);
        EXPECT_EQ(c->state, 2);
        EXPECT_EQ(c->polygons[0]->state.texture_modes, (unsigned long)rwLIT);
        // The update is handed no range or counts, so it must evaluate the new surface on the grid
        // the clump was created with.
        UpdateClumpVertices(c, const_cast<surface *>(r.to));
        for (int i = 0; i <= nu; ++i)
            for (int j = 0; j <= nv; ++j) {
                par_pos const uv(u0 + i * (u1 - u0) / nu, v0 + j * (v1 - v0) / nv);
                position const p = r.to->eval_position(uv);
                unit_vector const n = r.to->eval_normal(uv);
                // Vertices are stored with v running fastest. For i = 1, j = 1 the index is 1 * 3
                // + 1 = 4, at u = 1.5 / 3 = 0.5 and v = 0.25 + 1.75 / 2 = 1.125.
                rw_vertex const &v = c->vertices[i * (nv + 1) + j];
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(v.position[k], p.coordinate(k), 1e-5);
                    EXPECT_NEAR(v.normal[k], n.component(k), 1e-5);
                }
            }
        RwDestroyClump(c);
    }
}

TEST_F(RwUtils, SurfaceClumpWithoutNormalsIsLeftAlone) {
    // This overrides the 1 pushed by SetUp, and the pop in TearDown brings back the earlier value.
    rw_use_normals_option.set(0);
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const raised(position(0, 0, 1), unit_vector(0, 0, 1));
    _clump *c = CreateClumpFromSurface(const_cast<plane *>(&flat), 0, 1, 0, 1, 1, 1, rgb_color());
    ASSERT_NE(c, nullptr);
    UpdateClumpVertices(c, const_cast<plane *>(&raised));
    // Had the update moved the vertices to the raised plane, z would be 1.
    for (rw_vertex const &v : c->vertices)
        EXPECT_EQ(v.position[2], 0.0f);
    RwDestroyClump(c);
    // A grid with no cells in u yields no clump, so there is nothing to destroy.
    EXPECT_EQ(CreateClumpFromSurface(const_cast<plane *>(&flat), 0, 1, 0, 1, 0, 1, rgb_color()), nullptr);
}

}  // namespace
