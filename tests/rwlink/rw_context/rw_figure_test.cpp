// Lights, figures and deformable figures in a RenderWare context, the update twins' guards, and
// the driver's start-up.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/renderware/rw_objects.h"
#include "outside/tesskit/indexed_mesh.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "tests/rwlink/rw_context/rw_context_fixture.h"
#include "tests/rwlink/rwlink_fixture.h"
#include "tests/support/modeller_fixture.h"

namespace {

using obri_test::in_board;
using rwlink_test::RwContextTest;

class RwLights : public RwContextTest {
protected:
    std::vector<RH_LIGHT *> made;
    void SetUp() override {
        RwContextTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
    }
    void TearDown() override {
        for (RH_LIGHT *l : made)
            in_board([&] { l->lose(); });
        EXPECT_TRUE(terminate_rendering());
        RwContextTest::TearDown();
    }
    RH_LIGHT *light(char const *shader) {
        RH_LIGHT *l = nullptr;
        in_board([&] {
            EXPECT_TRUE(api_rh_create_light(shader, l).ok());
            // Each shader takes the arguments it has; the others are refused and left out.
            double const from[3] = {3, 0, 4}, to[3] = {0, 0, 0};
            api_rh_set_light_arg(l, "location", Render_Arg(from));
            api_rh_set_light_arg(l, "to", Render_Arg(to));
            EXPECT_TRUE(api_rh_set_light_arg(l, "intensity", 0.5).ok());
            EXPECT_TRUE(api_rh_set_light_arg(l, "color", Render_Color(1, 0.5, 0.25)).ok());
            api_rh_set_light_arg(l, "cone angle", 40.0);
        });
        made.push_back(l);
        return l;
    }
};

TEST_F(RwLights, EachKindReadBackFromTheLibrary) {
    struct light_case {
        char const *shader;
        int made, kind;
        double x, y, z;  // direction (directional) or position
        double radius, cone;
        uintptr_t tag;
    } const cases[] = {
        {"distant", 1, rwDIRECTIONAL, -0.6, 0, -0.8, 0, 45, 0},
        // An eye light has no location: its direction is from (1, 0, 0) to the origin, reversed.
        {"eye", 1, rwDIRECTIONAL, 1, 0, 0, 0, 45, 0xaaaa5555},
        {"point", 1, rwPOINT, 3, 0, 4, 5, 45, 0},
        {"spot", 1, rwCONE, 3, 0, 4, 5, 40, 0},
        {"ambient", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (light_case const &c : cases) {
        SCOPED_TRACE(c.shader);
        renderware_context ctx;
        RH_LIGHT *l = light(c.shader);
        ctx.add(l, 0);
        auto *rl = (rw_light *)ctx.find_data(l);
        ASSERT_NE(rl, nullptr);
        _rwlight *w = rl->get_rw_light();
        if (!c.made) {
            EXPECT_EQ(w, nullptr);
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->kind, c.kind);
        RwReal const *v = c.kind == rwDIRECTIONAL ? w->direction : w->position;
        EXPECT_NEAR(v[0], c.x, 1e-6);
        EXPECT_NEAR(v[1], c.y, 1e-6);
        EXPECT_NEAR(v[2], c.z, 1e-6);
        EXPECT_NEAR(w->radius, c.radius, 1e-6);
        EXPECT_NEAR(w->cone_angle, c.cone, 1e-6);
        if (c.kind == rwCONE) {
            EXPECT_NEAR(w->direction[0], -0.6, 1e-6);
            EXPECT_NEAR(w->direction[2], -0.8, 1e-6);
        }
        EXPECT_EQ((uintptr_t)w->data, c.tag);
        EXPECT_FLOAT_EQ(w->brightness, 0.5f);
        EXPECT_FLOAT_EQ(w->colour[0], 0.5f);
        EXPECT_FLOAT_EQ(w->colour[1], 0.25f);
        EXPECT_FLOAT_EQ(w->colour[2], 0.125f);
        EXPECT_EQ(w->scene, ctx.get_scene());
        // Switching changes the library state and the displayed flag together.
        rl->off();
        EXPECT_EQ(w->state, 1);
        EXPECT_EQ(rl->is_displayed(), 0);
        rl->on();
        EXPECT_EQ(w->state, 2);
        EXPECT_EQ(rl->is_displayed(), 1);
        // Erasing switches it off and redraws the view: the camera exists afterwards.
        view3d *view = make_view(ctx, 16, 16);
        rl->erase(view);
        EXPECT_EQ(w->state, 1);
        EXPECT_EQ(rl->is_displayed(), 0);
        EXPECT_NE(renderware_context::m_pCamera, nullptr);
        // Removed: no light of its own is left in the library.
        long const before = rw_live_objects().lights;
        ctx.remove(l);
        EXPECT_EQ(rw_live_objects().lights, before - 1);
    }
}

TEST_F(RwLights, ManagersDefaultLightStandsInAndFollowsTheEye) {
    renderware_context ctx;
    view3d *v = make_view(ctx, 32, 32);
    auto *lights = ctx.get_light_manager();
    auto *fallback = (rw_light *)lights->get_default_light();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->kind(), RHL_EYE);
    ctx.display_all(v);
    // An eye light pointing from the eye to the target.
    _rwlight *w = fallback->get_rw_light();
    EXPECT_EQ(w->state, 2);
    EXPECT_NEAR(w->direction[2], -1, 1e-6);
    EXPECT_EQ((uintptr_t)w->data, (uintptr_t)0xaaaa5555);
    // A displayed light switches the stand-in off and itself on.
    RH_LIGHT *l = light("distant");
    in_board([&] { api_rh_set_light_state(l, 1); });
    ctx.add(l, 0);
    auto *rl = (rw_light *)ctx.find_data(l);
    EXPECT_EQ(rl->get_rw_light()->state, 2);
    ctx.display_all(v);
    EXPECT_EQ(fallback->is_displayed(), 0);
    EXPECT_EQ(w->state, 1);
    EXPECT_EQ(rl->get_rw_light()->state, 2);
    // With the context's own default light on, the manager's stays off even with no light shown.
    rl->off();
    ctx.enable_default_light(v);
    ctx.display_all(v);
    EXPECT_EQ(fallback->is_displayed(), 0);
    ctx.disable_default_light();
    ctx.display_all(v);
    EXPECT_EQ(fallback->is_displayed(), 1);
    ctx.remove(l);
}

TEST_F(RwContextTest, PlainFigureOfTwoBodiesDrawnUnderATransformAndErased) {
    obri_test::block_body other;
    in_board([&] { other = obri_test::make_block_body(position(5, 0, 0), position(6, 1, 1)); });
    renderware_context ctx;
    view3d *v = make_view(ctx, 96, 96);
    ENTITY_LIST list;
    list.add(block.body);
    list.add(other.body);
    long const clumps = rw_live_objects().clumps;
    rendering_figure *f = ctx.make_figure(list, v);
    auto *rf = dynamic_cast<renderware_figure *>(f);
    ASSERT_NE(rf, nullptr);
    _clump *c = rf->get_clump();
    ASSERT_NE(c, nullptr);
    int children = 0;
    for (_clump *k = RwGetFirstChildClump(c); k != nullptr; k = RwGetNextClump(k)) {
        ++children;
        auto *entries = (EntityData *)RwGetClumpData(k);
        ASSERT_NE(entries, nullptr);
        EXPECT_EQ(entries[0].entity, children == 1 ? block.body : other.body);
    }
    EXPECT_EQ(children, 2);
    EXPECT_EQ(c->scene, ctx.get_scene());
    // Moved 2 to the left: x 0..4 becomes −2..2 in a view spanning −2..6, so pixel 12 shows it.
    f->set_transform(translate_transf(vector(-2, 0, 0)));
    f->draw(v);
    EXPECT_EQ(rf->is_drawn(), 1);
    EXPECT_FLOAT_EQ(c->transform[3][0], -2.0f);
    EXPECT_NE(win32_pixel(windows[0], 12, 48), (win32_rgb{0, 0, 128}));
    f->erase(v, 0);
    EXPECT_EQ(rf->is_drawn(), 0);
    EXPECT_EQ(c->scene, nullptr);
    EXPECT_EQ(win32_pixel(windows[0], 12, 48), (win32_rgb{0, 0, 128}));
    delete f;
    EXPECT_EQ(rw_live_objects().clumps, clumps);
}

INDEXED_MESH *triangle_mesh(double z) {
    polygon_vertex const v[3] = {polygon_vertex(position(0, 0, z), unit_vector(0, 0, 1), par_pos(0, 0)),
                                 polygon_vertex(position(1, 0, z), unit_vector(0, 0, 1), par_pos(1, 0)),
                                 polygon_vertex(position(0, 1, z), unit_vector(0, 0, 1), par_pos(0, 1))};
    int const sizes[1] = {3};
    int const indices[3] = {0, 1, 2};
    return new INDEXED_MESH(3, v, 1, sizes, indices);
}

TEST_F(RwContextTest, DeformableFigureAddsChangesAndLeaves) {
    auto *ctx = new renderware_context;
    view3d *v = make_view(*ctx, 32, 32);
    ENTITY_LIST none;
    deformable_figure *d = ctx->make_deformable(none, v);
    auto *rd = dynamic_cast<renderware_deformable *>(d);
    ASSERT_NE(rd, nullptr);
    EXPECT_EQ(d->capabilities(), 1u);
    INDEXED_MESH *mesh = triangle_mesh(0);
    position p(1, 1, 1);
    position line[3] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
    EXPECT_EQ((intptr_t)d->add_mesh(mesh, rgb_color(1, 0, 0), 0, 0, 0), 1);
    EXPECT_EQ((intptr_t)d->add_marker(p, MARKER_POINT, rgb_color(0, 1, 0), 0.5f), 4);
    EXPECT_EQ((intptr_t)d->add_marker(p, (marker_type)7, rgb_color(0, 1, 0), 0.5f), 8);
    // A mesh, then two markers of one colour: the state was set twice.
    EXPECT_EQ(rd->states_set(), 2);
    EXPECT_EQ((intptr_t)d->add_polyline(3, line, rgb_color(0, 1, 0), 0.1f), 12);
    EXPECT_EQ(rd->states_set(), 2);
    EXPECT_EQ(rd->next_vertex(), 21);
    EXPECT_EQ(rd->get_clump(), nullptr);
    d->add_done();
    _clump *c = rd->get_clump();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->state, 4);
    EXPECT_EQ(c->scene, ctx->get_scene());
    EXPECT_EQ(ctx->deformable_count(), 1);
    EXPECT_EQ(RwGetClumpNumVertices(c), 20);
    // Changes move the vertices in place.
    INDEXED_MESH *up = triangle_mesh(2);
    d->change_mesh_vertices((void *)1, up);
    EXPECT_FLOAT_EQ(c->vertices[1].position[2], 2.0f);
    position q(5, 5, 5);
    d->change_marker_vertices((void *)4, q, 0.5f);
    EXPECT_FLOAT_EQ(c->vertices[3].position[0], 5.0f);
    EXPECT_FLOAT_EQ(c->vertices[3].position[1], 5.0f);
    EXPECT_EQ(RwGetClumpNumVertices(c), 20);
    d->draw(v);
    EXPECT_EQ(rd->is_drawn(), 1);
    d->erase(v, 0);
    EXPECT_EQ(rd->is_drawn(), 0);
    // A context destroyed first leaves the figure without one, and without a clump.
    delete ctx;
    EXPECT_EQ(rd->get_context(), nullptr);
    EXPECT_EQ(rd->get_clump(), nullptr);
    delete d;
    mesh->remove_ref();
    up->remove_ref();
}

TEST_F(RwContextTest, DeformableLeavesItsContextsListWhenDestroyed) {
    renderware_context ctx;
    ENTITY_LIST none;
    deformable_figure *d = ctx.make_deformable(none, nullptr);
    position p(0, 0, 0);
    d->add_marker(p, MARKER_POINT, rgb_color(1, 1, 1), 0);
    d->add_done();
    EXPECT_EQ(ctx.deformable_count(), 1);
    long const clumps = rw_live_objects().clumps;
    delete d;
    EXPECT_EQ(ctx.deformable_count(), 0);
    EXPECT_EQ(rw_live_objects().clumps, clumps - 1);
}

// ---- the update twins' guards

class RwUpdateDeath : public rwlink_test::RwlinkTest {};

_clump *tetra_clump() {
    rwl_clump_begin();
    position p(0, 0, 0);
    RwDrawTetraPt(&p, 1, 0);
    return rwl_clump_end(nullptr);
}

TEST_F(RwUpdateDeath, StopsWithTheExpressionText) {
    _clump *c = tetra_clump();
    position p(1, 1, 1), p2(2, 2, 2);
    position pts[2] = {p, p2};
    EXPECT_EQ(RwUpdateTetraPt(c, &p, 1, 1), 4);
    EXPECT_DEATH(RwUpdateTetraPt(c, &p, 1, 2), "index <= \\(RwGetClumpNumVertices\\(clump\\)\\+1\\)-4");
    EXPECT_DEATH(RwUpdateLineSeg(c, &p, &p2, 1, 1), "index <= \\(RwGetClumpNumVertices\\(clump\\)\\+1\\)-6");
    EXPECT_DEATH(RwUpdatePolyLine(c, 2, pts, 1, 1),
                 "index <= \\(RwGetClumpNumVertices\\(clump\\)\\+1\\)-\\(3\\*pt_count\\)");
    EXPECT_DEATH(RwUpdateBoxPt(c, &p, 1, 1), "rwlink/rw_draw");
    DestroyEntityClump(c);
}

TEST_F(RwUpdateDeath, TwinsWriteTheVerticesTheSolidsMade) {
    struct solid_case {
        char const *name;
        int count;
    } const cases[] = {{"tetra", 4}, {"box", 8}, {"segment", 6}, {"polyline", 9}};
    position const a(0, 0, 0), b(1, 0, 0), c3(1, 1, 0);
    position const moved_a(3, 0, 1), moved_b(4, 0, 1), moved_c(4, 1, 1);
    for (solid_case const &s : cases) {
        SCOPED_TRACE(s.name);
        auto make = [&](position const &x, position const &y, position const &z) {
            position pts[3] = {x, y, z};
            std::string const n = s.name;
            if (n == "tetra")
                return RwDrawTetraPt(pts, 0.5, 0);
            if (n == "box")
                return RwDrawBoxPt(pts, 0.5, 0);
            if (n == "segment")
                return RwDrawLineSeg(pts, pts + 1, 0.5, 0);
            return RwDrawPolyLine(3, pts, 0.5, 0);
        };
        rwl_clump_begin();
        EXPECT_EQ(make(moved_a, moved_b, moved_c), s.count);
        _clump *want = rwl_clump_end(nullptr);
        rwl_clump_begin();
        make(a, b, c3);
        _clump *got = rwl_clump_end(nullptr);
        position pts[3] = {moved_a, moved_b, moved_c};
        std::string const n = s.name;
        int const moved = n == "tetra"     ? RwUpdateTetraPt(got, pts, 0.5, 1)
                          : n == "box"     ? RwUpdateBoxPt(got, pts, 0.5, 1)
                          : n == "segment" ? RwUpdateLineSeg(got, pts, pts + 1, 0.5, 1)
                                           : RwUpdatePolyLine(got, 3, pts, 0.5, 1);
        EXPECT_EQ(moved, s.count);
        EXPECT_EQ(RwGetClumpNumPolygons(got), RwGetClumpNumPolygons(want));
        for (int i = 0; i < s.count; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(got->vertices[i].position[k], want->vertices[i].position[k]) << i;
        DestroyEntityClump(want);
        DestroyEntityClump(got);
    }
}

// ---- start-up

// The modeller's fixture clears what the api frames leave (delta states, debug lists).
class RwStart : public ModellerTest {};

TEST_F(RwStart, CountedStartsAndStops) {
    EXPECT_EQ(terminate_renderware_rendering(), 0);
    EXPECT_EQ(initialize_renderware_rendering(), 1);
    EXPECT_EQ(initialize_renderware_rendering(), 1);
    // The first of two stops stops nothing: the part manager is still started.
    EXPECT_EQ(terminate_renderware_rendering(), 1);
    EXPECT_EQ(terminate_renderware_rendering(), 1);
    EXPECT_EQ(terminate_renderware_rendering(), 0);
    EXPECT_FALSE(api_terminate_renderware_rendering().ok());
}

TEST_F(RwStart, ApiDefaultsAndTraceNames) {
    ASSERT_TRUE(api_initialize_renderware_rendering().ok());
    double was = 0;
    ASSERT_TRUE(api_rw_get_default_opacity(was).ok());
    EXPECT_TRUE(api_rw_set_default_opacity(1.5).ok());
    double now = 0;
    api_rw_get_default_opacity(now);
    EXPECT_EQ(now, was);
    double a = 0, d = 0, s = 0;
    api_rw_get_default_reflection(a, d, s);
    EXPECT_TRUE(api_rw_set_default_reflection(0.3, 2.0, 0.1).ok());
    double a2 = 0, d2 = 0, s2 = 0;
    api_rw_get_default_reflection(a2, d2, s2);
    EXPECT_DOUBLE_EQ(a2, 0.3);
    EXPECT_DOUBLE_EQ(d2, d);
    EXPECT_DOUBLE_EQ(s2, 0.1);
    api_rw_set_default_reflection(a, d, s);
    int on = -1;
    api_rw_set_texture_dithering(1);
    api_rw_get_texture_dithering(on);
    EXPECT_EQ(on, 1);
    api_rw_set_texture_dithering(0);
    api_rw_set_texture_gamma_correction(1);
    api_rw_get_texture_gamma_correction(on);
    EXPECT_EQ(on, 1);
    api_rw_set_texture_gamma_correction(0);

    rwlink_test::script out;
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(out.file());
    api_module_header.level = 20;
    api_rw_get_default_opacity(now);
    api_rw_set_default_opacity(now);
    api_rw_get_default_reflection(a, d, s);
    api_rw_set_default_reflection(a, d, s);
    api_rw_get_texture_dithering(on);
    api_rw_set_texture_dithering(0);
    api_rw_get_texture_gamma_correction(on);
    api_rw_set_texture_gamma_correction(0);
    api_terminate_renderware_rendering();
    api_initialize_renderware_rendering();
    api_module_header.level = 0;
    set_debug_file_ptr(saved);
    std::string const text = out.text();
    for (char const *name :
         {"api_rw_get_default_opacity", "api_rw_set_default_opacity", "api_rw_get_default_reflection",
          "api_rw_set_default_reflection", "api_rw_get_texture_dithering", "api_rw_set_texture_dithering",
          "api_rw_get_texture_gamma_correction", "api_rw_set_texture_gamma_correction",
          "api_terminate_renderware_rendering", "api_initialize_renderware_rendering"}) {
        EXPECT_NE(text.find(std::string("calling ") + name + "\n"), std::string::npos) << name;
        EXPECT_NE(text.find(std::string("leaving ") + name + ": "), std::string::npos) << name;
    }
    EXPECT_TRUE(api_terminate_renderware_rendering().ok());
}

}  // namespace

namespace {

class RwApiClump : public RwContextTest {};

TEST_F(RwApiClump, ClumpForTheCallerOrNullWithoutGeometry) {
    _clump *c = nullptr;
    ASSERT_TRUE(api_rw_create_clump_from_entity(block.body, c).ok());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->scene, nullptr);
    auto *entries = (EntityData *)RwGetClumpData(c);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0].entity, block.body);
    DestroyEntityClump(c);
    BODY *empty = nullptr;
    in_board([&] { empty = new BODY(); });
    c = reinterpret_cast<_clump *>(1);
    EXPECT_TRUE(api_rw_create_clump_from_entity(empty, c).ok());
    EXPECT_EQ(c, nullptr);
    in_board([&] { empty->lose(); });
    // The builder opened the library itself, with no context: closed here.
    rw_set_current_material(nullptr);
    RwClose();
}

}  // namespace
