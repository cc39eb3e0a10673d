// The binding: doubles reach the library as floats, values come back widened, and the clump
// builder's transform replaces the clump's.

#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/vector.h"
#include "tests/rwlink/rwlink_fixture.h"

namespace {

using RwBinding = rwlink_test::RwlinkTest;

TEST_F(RwBinding, ModellingValuesArriveInSinglePrecision) {
    ASSERT_NE(rwl_clump_begin(), 0);
    // Values such as 0.1 have no exact binary form, so their float and double versions differ. The
    // exact comparisons with 0.1f below therefore hold only for single precision.
    rwl_set_color(0.1, 0.2, 0.3);
    rwl_set_surface(0.15, 0.35, 0.55);
    rwl_set_opacity(0.45);
    long const a = rwl_add_vertex(0.1, 0, 0);
    long const b = rwl_add_vertex_ext(0, 1, 0, 0.3, 0.7, 0, 0, 1);
    long const c = rwl_add_vertex(0, 0, 1);
    long const ix[3] = {a, b, c};
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 3);
    _rwpolygon *p = rwl_add_polygon(3, ix, 12);
    _clump *clump = rwl_clump_end(nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(p->state.colour[0], 0.1f);
    EXPECT_EQ(p->state.diffuse, 0.35f);
    EXPECT_EQ(p->state.opacity, 0.45f);
    EXPECT_EQ(rwl_polygon_tag(p), 12);
    double u = 0, v = 0;
    // Vertex 2 is the one added with (u, v). Widening 0.3f gives about 0.300000012, so the
    // expected value is the cast float and not 0.3.
    EXPECT_NE(rwl_get_clump_vertex_uv(clump, 2, u, v), 0);
    EXPECT_EQ(u, (double)0.3f);
    EXPECT_EQ(v, (double)0.7f);
    // A plain vertex has no (u, v), and the call says so with 0.
    EXPECT_EQ(rwl_get_clump_vertex_uv(clump, 1, u, v), 0);
    rwl_destroy_clump(clump);
}

TEST_F(RwBinding, LightDirectionComesBackWidened) {
    _rwlight *light = rwl_create_light(rwDIRECTIONAL, 0, 0, -1, 1.0);
    ASSERT_NE(light, nullptr);
    // Filled with 9 so that a direction that was never written cannot pass.
    double d[3] = {9, 9, 9};
    EXPECT_EQ(rwl_get_light_direction(light, d), 1);
    EXPECT_NEAR(d[2], -1.0, 1e-6);
    EXPECT_EQ(rwl_get_light_direction(nullptr, d), 0);
    rwl_destroy_light(light);
}

TEST_F(RwBinding, TransformClumpReplacesTheClumpsTransform) {
    CRwInterface lib;
    // The rotation comes first and the translation second, so the offset (1, 2, 3) stays unrotated
    // and lands in row 3 of the clump's matrix.
    transf const t = rotate_transf(0.5, vector(0, 0, 1)) * translate_transf(vector(1, 2, 3));
    EXPECT_EQ(lib.TransformClump(nullptr, &t), nullptr);
    rwl_clump_begin();
    _clump *clump = rwl_clump_end(nullptr);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(lib.TransformClump(clump, &t), clump);
    matrix const a = t.affine();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(clump->transform[i][j], (float)a.element(i, j));
    EXPECT_EQ(clump->transform[3][0], 1.0f);
    EXPECT_EQ(clump->transform[3][2], 3.0f);
    // Any scratch matrix taken for the conversion must have been given back, also after the call
    // with a null clump.
    EXPECT_EQ(rw_scratch_matrices_in_use(), 0);
    rwl_destroy_clump(clump);
}

}  // namespace
