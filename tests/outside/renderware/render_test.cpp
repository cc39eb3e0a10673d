// Pictures drawn by the rasteriser, checked pixel by pixel against the projection, the depth
// order and the lighting computed by hand.

#include <math.h>

#include <algorithm>

#include "tests/outside/renderware/render_fixture.h"

namespace {

using renderware_fixture::lit;
using renderware_fixture::make_square;
using renderware_fixture::render_test;
using renderware_fixture::square_spec;

// Fixture for the tests below, which build squares or polygons, render them and compare pixels
// with values worked out by hand. Camera and light both look along -z, so a square facing +z has n
// · l = 1 and one constant lit colour, which lets those tests demand exact equality.
class RwRender : public render_test {
  protected:
    // A directional light along the view (-z).
    _rwlight *view_light() {
        // Handed back so that a test can change it after it joins the scene, as
        // LightOffAddsNothing does.
        _rwlight *light = RwCreateLight(rwDIRECTIONAL, 0, 0, -1, 1);
        EXPECT_EQ(RwAddLightToScene(scene, light), scene);
        return light;
    }
    // What an uncovered pixel reads. Several tests take "differs from grey" to mean "drawn", so a
    // face in those tests must not be lit to exactly this colour.
    rgb const grey = {128, 128, 128};
};

// One projection to run the covering test with. The name becomes the suffix of the test's name, so
// it must be unique and made of letters, digits or underscores; half serves as both window half
// sizes.
struct projection_case {
    char const *name;
    int projection;
    RwReal half;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one RwRender already has.
class RwRenderProjection : public RwRender, public ::testing::WithParamInterface<projection_case> {};

TEST_P(RwRenderProjection, FlatSquareCoversItsProjectionInTheLitColour) {
    make_camera(40, 40, GetParam().projection, GetParam().half, GetParam().half);
    view_light();
    square_spec s{-1.3, -0.9, 1.1, 1.2, 0};
    s.colour[0] = 0.5f;
    s.colour[1] = 0.25f;
    s.colour[2] = 1.0f;
    RwAddClumpToScene(scene, make_square(s));
    render();
    double x0, y0, x1, y1;
    screen_of(s.x0, s.y0, 0, x0, y0);
    screen_of(s.x1, s.y1, 0, x1, y1);
    // n · l = 1; no specular.
    rgb const face = {lit(0.5, 1, 1, 0, 1, 1), lit(0.25, 1, 1, 0, 1, 1), lit(1, 1, 1, 0, 1, 1)};
    // Pins lit itself to fixed numbers, so a mistake there cannot hide behind an equal one in the
    // picture: 0.5 × 1.2 = 0.6 gives 153, 0.25 × 1.2 = 0.3 gives 76.5 and rounds to 77, and 1 ×
    // 1.2 is clamped to 255.
    EXPECT_EQ(face, (rgb{153, 77, 255}));
    int covered = 0;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            double const cx = i + 0.5, cy = j + 0.5;
            // A pixel belongs to the face when its centre lies inside. Screen y grows downward, so
            // the square's upper edge y1 is the smaller bound. In perspective x runs from 9.6 to
            // 28.8 and y from 10.4 to 27.2, which covers columns 10 to 28 and rows 10 to 26, 19 ×
            // 17 = 323 pixels.
            bool const in = cx > x0 && cx < x1 && cy > y1 && cy < y0;
            covered += in;
            ASSERT_EQ(pixel(i, j), in ? face : grey) << i << " " << j;
        }
    // Keeps the loop from passing on an all-grey image if the projected bounds ever came out empty
    // or swapped.
    EXPECT_GT(covered, 100);
}

// The two half sizes give pictures of similar scale: at depth 5 the perspective window reaches 5 ×
// 0.5 = 2.5 to each side, the parallel one 2 at any depth.
INSTANTIATE_TEST_SUITE_P(Projections, RwRenderProjection,
                         ::testing::Values(projection_case{"Perspective", rwPERSPECTIVE, 0.5f},
                                           projection_case{"Parallel", rwPARALLEL, 2.0f}),
                         [](auto const &info) { return std::string(info.param.name); });

TEST_F(RwRender, NearerSquareWinsWhateverTheOrder) {
    view_light();
    // Both insertion orders must give the same picture, so the result has to come from depth and
    // not from which clump is drawn last. The light stays outside the loop, as a second one would
    // be added to the scene in the second round.
    for (bool near_first : {false, true}) {
        make_camera(40, 40, rwPERSPECTIVE, 0.5f, 0.5f);
        // Depth 5, so -1.5 ... 0.5 lands on columns 8 ... 24 and rows 16 ... 32. The nearer square
        // at depth 4 lands on columns 15 ... 35 and rows 5 ... 25. The three pixels checked below
        // lie well inside the overlap and the two parts that do not overlap.
        square_spec far{-1.5, -1.5, 0.5, 0.5, 0};
        far.colour[1] = far.colour[2] = 0;
        square_spec near{-0.5, -0.5, 1.5, 1.5, 1};
        near.colour[0] = near.colour[2] = 0;
        _clump *a = make_square(near_first ? near : far);
        _clump *b = make_square(near_first ? far : near);
        RwAddClumpToScene(scene, a);
        RwAddClumpToScene(scene, b);
        render();
        rgb const red = {lit(1, 1, 1, 0, 1, 0), 0, 0}, green = {0, lit(1, 1, 1, 0, 1, 0), 0};
        EXPECT_EQ(pixel(20, 20), green) << near_first;  // the overlap
        EXPECT_EQ(pixel(11, 29), red) << near_first;    // the far one alone
        EXPECT_EQ(pixel(30, 10), green) << near_first;  // the near one alone
        // Both clumps go before the next round, otherwise its scene would still hold this round's
        // squares.
        RwDestroyClump(a);
        RwDestroyClump(b);
        RwDestroyCamera(camera);
    }
}

TEST_F(RwRender, WireFrameAndPointCloudLightOnlyOutlineOrCorners) {
    view_light();
    for (int geometry : {rwWIREFRAME, rwPOINTCLOUD}) {
        make_camera(40, 40, rwPERSPECTIVE, 0.5f, 0.5f);
        square_spec s{-1.3, -0.9, 1.1, 1.2, 0};
        s.geometry = geometry;
        _clump *clump = make_square(s);
        RwAddClumpToScene(scene, clump);
        render();
        double x0, y0, x1, y1;
        screen_of(s.x0, s.y0, 0, x0, y0);
        screen_of(s.x1, s.y1, 0, x1, y1);
        // Lines and points light the pixel that contains them, hence floor and not the centre rule
        // of filled faces. The left edge at 9.6 lights column 9, although a filled square starts
        // at column 10. Row r0 comes from y1, the top.
        int const c0 = int(floor(x0)), c1 = int(floor(x1)), r0 = int(floor(y1)), r1 = int(floor(y0));
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                bool const corner = (i == c0 || i == c1) && (j == r0 || j == r1);
                bool const outline = ((i == c0 || i == c1) && j >= r0 && j <= r1) ||
                                     ((j == r0 || j == r1) && i >= c0 && i <= c1);
                bool const want = geometry == rwPOINTCLOUD ? corner : outline;
                // Only drawn or not drawn is compared, so this test says nothing about the colour
                // of lines and points.
                ASSERT_EQ(pixel(i, j) != grey, want) << geometry << ": " << i << " " << j;
            }
        RwDestroyClump(clump);
        RwDestroyCamera(camera);
    }
}

TEST_F(RwRender, VertexSamplingInterpolatesTheNormals) {
    // Parallel, normals turning about y from left to right: each pixel's normal is the mix of
    // the two edge normals at its centre, lit by a light along the view (n · l = its z / length).
    make_camera(40, 40, rwPARALLEL, 2, 2);
    view_light();
    // (0.28, 0, 0.96) has length 1, since 0.0784 + 0.9216 = 1, so at the right edge n · l is 0.96
    // with no normalising.
    double const s = 0.28, c = 0.96;
    ASSERT_NE(RwModelBegin(), 0);
    ASSERT_NE(RwClumpBegin(), 0);
    // Diffuse alone, so that a pixel's value is just 255 × n · l.
    RwSetSurface(0, 1, 0);
    RwSetLightSampling(rwVERTEX);
    long const a = RwAddVertexExt(-1.5f, -1.5f, 0, 0, 0, 0, 0, 1);
    long const b = RwAddVertexExt(1.5f, -1.5f, 0, 0, 0, RwReal(s), 0, RwReal(c));
    long const d = RwAddVertexExt(1.5f, 1.5f, 0, 0, 0, RwReal(s), 0, RwReal(c));
    long const e = RwAddVertexExt(-1.5f, 1.5f, 0, 0, 0, 0, 0, 1);
    long const ix[4] = {a, b, d, e};
    ASSERT_NE(RwAddPolygon(4, ix, 1), nullptr);
    RwAddClumpToScene(scene, RwClumpEnd(nullptr));
    RwModelEnd();
    render();
    // Mixes the edge normals at t, 0 at the left and 1 at the right, and divides by the length,
    // because the mix is shorter than 1 in between. At t = 0.5 this gives 0.98 / 0.98995, or 252;
    // mixing the two edge colours 255 and 245 instead would give 250, outside the tolerance of 1.
    auto expected = [&](double t) {
        double const nx = t * s, nz = (1 - t) + t * c;
        return lit(1, 0, 1, 0, nz / sqrt(nx * nx + nz * nz), 0);
    };
    // Screen x from 5 to 35.
    int low = 255, high = 0;
    for (int j = 5; j < 35; ++j)
        for (int i = 5; i < 35; ++i) {
            int const want = expected((i + 0.5 - 5) / 30);
            rgb const p = pixel(i, j);
            ASSERT_NEAR(p.r, want, 1) << i << " " << j;
            ASSERT_EQ(p.r, p.g);
            low = std::min(low, p.r);
            high = std::max(high, p.r);
        }
    // The corner pixels are within 1 of the corner values.
    EXPECT_NEAR(pixel(5, 5).r, lit(1, 0, 1, 0, 1, 0), 1);
    EXPECT_NEAR(pixel(34, 34).r, lit(1, 0, 1, 0, c, 0), 1);
    // The edge values differ by 10, so a square shaded in one flat colour fails here.
    EXPECT_GT(high - low, 8);
}

TEST_F(RwRender, PointRadiusAndConeAngleLeaveOnlyAmbient) {
    struct light_case {
        int kind;
        double radius, cone;
    };
    for (light_case lc : {light_case{rwPOINT, 1.5, 0}, light_case{rwCONE, 0, 30}}) {
        make_camera(40, 40, rwPARALLEL, 2, 2);
        // The light stands above the centre of the square. The point light at height 1 reaches a
        // circle of radius sqrt(1.5² - 1) = 1.118, the cone at height 2 one of 2 × tan 30° =
        // 1.155. Both leave lit and unlit pixels inside the window.
        double const height = lc.kind == rwPOINT ? 1 : 2;
        _rwlight *light = RwCreateLight(lc.kind, 0, 0, RwReal(height), 1);
        RwSetLightRadius(light, RwReal(lc.radius));
        RwSetLightConeAngle(light, RwReal(lc.cone));
        RwSetLightDirection(light, 0, 0, -1);
        RwAddLightToScene(scene, light);
        square_spec s{-2, -2, 2, 2, 0};
        s.surface[0] = 1;
        s.surface[1] = 1;
        s.surface[2] = 0;
        s.light_sampling = rwVERTEX;
        _clump *clump = make_square(s);
        RwAddClumpToScene(scene, clump);
        render();
        int const ambient = lit(1, 1, 1, 0, 0, 0);
        int dark = 0, bright = 0;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                // The pixel centre taken back to the plane z = 0: 40 pixels span 4 units, so one
                // unit is 10 pixels, and y is turned over because rows count downward.
                double const x = (i + 0.5) / 10 - 2, y = 2 - (j + 0.5) / 10;
                double const r = sqrt(x * x + y * y), d = sqrt(r * r + height * height);
                // Straight below the point light d = 1, so the value is 1 × (1 - 1 / 1.5) = 1/3
                // and the pixel is 255 × (0.2 + 1/3) = 136. The cone is expected to have a sharp
                // border and no fading with distance.
                double lighting = height / d;  // n · l
                if (lc.kind == rwPOINT)
                    lighting *= std::max(0.0, 1 - d / lc.radius);
                else if (atan2(r, height) > lc.cone * 3.1415926535898 / 180)
                    lighting = 0;
                // Pixels close to the border are left out, since a small rounding difference could
                // put them on its other side, where the cone's value jumps.
                bool const edge = lc.kind == rwPOINT ? fabs(d - lc.radius) < 0.05
                                                     : fabs(atan2(r, height) - lc.cone * 3.1415926535898 / 180) < 0.02;
                if (edge)
                    continue;
                rgb const p = pixel(i, j);
                // Comparing with exactly zero works because max and the cone branch produce a true
                // 0.0 outside the reach. Out there only ambient remains, 255 × 0.2 = 51.
                if (lighting == 0) {
                    ASSERT_EQ(p, (rgb{ambient, ambient, ambient})) << i << " " << j;
                    ++dark;
                } else {
                    ASSERT_NEAR(p.r, lit(1, 1, 1, 0, lighting, 0), 1) << i << " " << j;
                    ++bright;
                }
            }
        EXPECT_GT(dark, 100);
        EXPECT_GT(bright, 50);
        RwDestroyClump(clump);
        RwDestroyLight(light);
        RwDestroyCamera(camera);
    }
}

TEST_F(RwRender, LightOffAddsNothing) {
    make_camera(20, 20, rwPARALLEL, 2, 2);
    RwSetLightState(view_light(), rwOFF);
    RwAddClumpToScene(scene, make_square(square_spec{-2, -2, 2, 2, 0}));
    render();
    int const ambient = lit(1, 1, 1, 0, 0, 0);
    EXPECT_EQ(pixel(10, 10), (rgb{ambient, ambient, ambient}));
}

TEST_F(RwRender, TextureQuadrantsReplaceOrModulate) {
    // Rows from the top: red and green, then blue and yellow. With four different texels a flipped
    // or transposed texture shows up in at least two quadrants.
    std::vector<unsigned char> const texels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    _RwTexture *texture = RwCreateTexture(renderware_fixture::make_raster(2, 2, texels));
    ASSERT_NE(texture, nullptr);
    view_light();
    for (bool lit_mode : {false, true}) {
        make_camera(40, 40, rwPARALLEL, 2, 2);
        _rwmaterial *material = RwCreateMaterial();
        RwSetMaterialTexture(material, texture);
        ASSERT_NE(RwModelBegin(), 0);
        ASSERT_NE(RwClumpBegin(), 0);
        RwSetTextureModes(lit_mode ? rwLIT : 0);
        // v = 0 at the top row of the texture: the square's top.
        long const a = RwAddVertexExt(-1.2f, -1.2f, 0, 0, 1, 0, 0, 1);
        long const b = RwAddVertexExt(1.2f, -1.2f, 0, 1, 1, 0, 0, 1);
        long const c = RwAddVertexExt(1.2f, 1.2f, 0, 1, 0, 0, 0, 1);
        long const d = RwAddVertexExt(-1.2f, 1.2f, 0, 0, 0, 0, 0, 1);
        long const ix[4] = {a, b, c, d};
        _rwpolygon *polygon = RwAddPolygon(4, ix, 1);
        RwSetPolygonMaterial(polygon, material);
        // Dropped before the render on purpose of the check: the polygon has to keep the material
        // usable by itself, or the texture would be missing below.
        RwDestroyMaterial(material);
        _clump *clump = RwClumpEnd(nullptr);
        RwModelEnd();
        RwAddClumpToScene(scene, clump);
        render();
        // The material's surface (0.2, 0.6, 0.2), white: lit = 0.2 × 0.2 + 0.6 + 0.2 (n · h = 1).
        double const shade = 0.2 * 0.2 + 0.6 * 1 + 0.2 * 1;
        // Screen 8 ... 32, halves split at 20.
        for (int j = 8; j < 32; ++j)
            for (int i = 8; i < 32; ++i) {
                int const tx = i < 20 ? 0 : 1, ty = j < 20 ? 0 : 1;
                // Three bytes to a texel, two texels to a row: tx = 0, ty = 1 is texel 2, bytes 6
                // to 8, which is blue. Unlit the texel is expected unchanged, lit it is scaled by
                // 0.84, so 255 becomes 214.
                unsigned char const *t = &texels[size_t(ty * 2 + tx) * 3];
                rgb want;
                int *w[3] = {&want.r, &want.g, &want.b};
                for (int k = 0; k < 3; ++k)
                    *w[k] = lit_mode ? int(lround(255 * (shade * (t[k] / 255.0)))) : t[k];
                ASSERT_EQ(pixel(i, j), want) << lit_mode << ": " << i << " " << j;
            }
        RwDestroyClump(clump);
        RwDestroyCamera(camera);
    }
}

TEST_F(RwRender, TranslucentSquareBlendsOverWhatIsDrawn) {
    make_camera(20, 20, rwPARALLEL, 2, 2);
    view_light();
    square_spec s{-1, -1, 1, 1, 0};
    s.colour[1] = s.colour[2] = 0;
    s.opacity = 0.25f;
    RwAddClumpToScene(scene, make_square(s));
    render();
    // The lit red, 1.2, is clamped to 1 before blending: 63.75 + 96 = 159.75, so 160. Blending
    // first would give about 172. Green and blue keep only the background's share, 96.
    int const red = int(lround(255 * (0.25 * 1.0 + 0.75 * (128 / 255.0))));
    int const rest = int(lround(255 * (0.75 * (128 / 255.0))));
    EXPECT_EQ(pixel(10, 10), (rgb{red, rest, rest}));
    EXPECT_EQ(pixel(1, 1), grey);
}

TEST_F(RwRender, TransformsOfClumpAndParentMoveTheSquare) {
    make_camera(40, 40, rwPARALLEL, 2, 2);
    view_light();
    // A parent without polygons moved by x + 1, holding a square moved by y + 0.5 (scaled by 0.5).
    ASSERT_NE(RwModelBegin(), 0);
    ASSERT_NE(RwClumpBegin(), 0);
    ASSERT_NE(RwClumpBegin(), 0);
    // A braced list is evaluated left to right, so the vertices are added in the order written,
    // which an ordinary argument list would not promise.
    long const ix[4] = {RwAddVertex(-1, -1, 0), RwAddVertex(1, -1, 0), RwAddVertex(1, 1, 0), RwAddVertex(-1, 1, 0)};
    RwAddPolygon(4, ix, 1);
    // Clumps nest: the first end closes the inner one, the second its parent.
    _clump *child = RwClumpEnd(nullptr);
    _clump *parent = RwClumpEnd(nullptr);
    RwModelEnd();
    RwMatrix4d *m = RwObtainScratchMatrix();
    RwSetMatrixElement(m, 3, 0, 1);
    RwTransformClump(parent, m);
    // The same matrix is rewritten for the child, so the x shift is cleared first. The parent must
    // keep the values it was given, not follow the matrix, or the expected shift by 1 would be
    // lost.
    RwSetMatrixElement(m, 3, 0, 0);
    RwSetMatrixElement(m, 0, 0, 0.5f);
    RwSetMatrixElement(m, 1, 1, 0.5f);
    RwSetMatrixElement(m, 2, 2, 0.5f);
    RwSetMatrixElement(m, 3, 1, 0.5f);
    RwTransformClump(child, m);
    RwReleaseScratchMatrix(m);
    RwAddClumpToScene(scene, parent);
    render();
    // The square spans x 0.5 ... 1.5, y 0 ... 1: columns 25 ... 35, rows 10 ... 20.
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(pixel(i, j) != grey, i >= 25 && i < 35 && j >= 10 && j < 20) << i << " " << j;
}

TEST_F(RwRender, NearCrossingFloorIsClippedNotInverted) {
    // A floor y = -1 from behind the eye (z 20) to before it (z -20), one corner at the eye's
    // depth exactly; the traps are on, so a division by a zero depth would fault.
    make_camera(40, 40, rwPERSPECTIVE, 0.5f, 0.5f);
    RwSetCameraNearClipping(camera, 0.5f);
    view_light();
    ASSERT_NE(RwModelBegin(), 0);
    ASSERT_NE(RwClumpBegin(), 0);
    long const ix[4] = {RwAddVertex(-100, -1, 20), RwAddVertex(100, -1, 5), RwAddVertex(100, -1, -20),
                        RwAddVertex(-100, -1, -20)};
    RwAddPolygon(4, ix, 1);
    RwAddClumpToScene(scene, RwClumpEnd(nullptr));
    RwModelEnd();
    render();
    int drawn = 0;
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            double const ny = 1 - (j + 0.5) / 20;  // -1 ... 1 upward
            // The ray of a row meets the floor at depth -1 / (ny × 0.5), and the floor ends at
            // depth 25. Row 22 meets it at 16 and must be drawn, row 21 at 26.7 and must stay
            // grey. Testing the sign of ny first keeps the division to rows below the horizon.
            // Depths within 0.5 of the end are not judged.
            bool const in_front = ny < 0 && -1 / (ny * 0.5) < 25 - 0.5;
            bool const beyond = ny >= 0 || -1 / (ny * 0.5) > 25 + 0.5;
            if (in_front) {
                ASSERT_NE(pixel(i, j), grey) << i << " " << j;
                ++drawn;
            } else if (beyond) {
                ASSERT_EQ(pixel(i, j), grey) << i << " " << j;
            }
        }
    EXPECT_GT(drawn, 100);
}

TEST_F(RwRender, DegeneratePolygonsDrawNothing) {
    make_camera(20, 20, rwPERSPECTIVE, 0.5f, 0.5f);
    view_light();
    ASSERT_NE(RwModelBegin(), 0);
    ASSERT_NE(RwClumpBegin(), 0);
    // Three points on a line, a polygon seen edge on, and a vertex at the eye itself.
    long const line[3] = {RwAddVertex(0, 0, 0), RwAddVertex(1, 1, 0), RwAddVertex(2, 2, 0)};
    // All three points have x = 0, as has the eye, so in perspective the triangle projects to a
    // line. The other two have no area, and normalising their zero normals would divide by zero.
    long const edge_on[3] = {RwAddVertex(0, -1, 0), RwAddVertex(0, 1, 0), RwAddVertex(0, 0, -3)};
    long const at_eye[3] = {RwAddVertex(0, 0, 5), RwAddVertex(0, 0, 5), RwAddVertex(0, 0, 5)};
    RwAddPolygon(3, line, 1);
    RwAddPolygon(3, edge_on, 2);
    RwAddPolygon(3, at_eye, 3);
    RwAddClumpToScene(scene, RwClumpEnd(nullptr));
    RwModelEnd();
    render();
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(pixel(i, j), grey) << i << " " << j;
}

TEST_F(RwRender, NothingOutsideAnUpdateAndNothingOfARemovedClump) {
    make_camera(20, 20, rwPARALLEL, 2, 2);
    view_light();
    _clump *clump = make_square(square_spec{-1, -1, 1, 1, 0});
    RwAddClumpToScene(scene, clump);
    // A copy of the image, so the comparison after the refused call is with the old contents and
    // not with the same buffer.
    std::vector<unsigned char> const before = camera->rgb;
    EXPECT_EQ(RwRenderScene(scene), nullptr);
    EXPECT_EQ(camera->rgb, before);
    render();
    EXPECT_NE(pixel(10, 10), grey);
    EXPECT_EQ(RwRemoveClumpFromScene(clump), scene);
    // Removal does not repaint by itself; the next render has to start from the background for the
    // old square to vanish.
    render();
    EXPECT_EQ(pixel(10, 10), grey);
    // A clump destroyed leaves its scene.
    RwAddClumpToScene(scene, clump);
    RwDestroyClump(clump);
    EXPECT_TRUE(scene->clumps.empty());
    render();
    EXPECT_EQ(pixel(10, 10), grey);
}

}  // namespace
