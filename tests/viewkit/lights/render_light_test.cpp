/*
 * Checks what the light queries answer for the renderer's light entities, and how display lights
 * wrapping those entities are managed and drawn. A render_light stands for one light entity; the
 * manager holds such lights and falls back on a default light when none is switched on. A display
 * list context makes the render_light itself when a light entity is added to it. The fixture
 * starts rendering before any light is created and loses the created entities before it stops
 * rendering again.
 */
#include "viewkit/lights/render_light.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/render_env.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/display/display_list_context.h"
#include "viewkit/view/view3d.h"

namespace {

using entity_test::operation;

class Lights : public ModellerTest {
protected:
    // Copied when the fixture is constructed, before SetUp starts rendering, and written back in
    // TearDown, so settings changed by a test do not leak into the next.
    RNDR_ENVIRONMENT saved_env = rndr_modal_environment();
    std::vector<RH_LIGHT *> made;
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
    }
    void TearDown() override {
        // The light entities must go while rendering is still running, so this loop comes before
        // terminate_rendering.
        for (RH_LIGHT *l : made)
            operation([&] { l->lose(); });
        rndr_modal_environment() = saved_env;
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    // Returns null when creation fails, having already recorded the failure. Lights that were
    // created are remembered for TearDown, so tests must not lose them themselves.
    RH_LIGHT *light(char const *shader) {
        RH_LIGHT *l = nullptr;
        operation([&] { EXPECT_TRUE(api_rh_create_light(shader, l).ok()) << shader; });
        if (l != nullptr)
            made.push_back(l);
        return l;
    }
    void set(RH_LIGHT *l, char const *name, Render_Arg const &v) {
        operation([&] { EXPECT_TRUE(api_rh_set_light_arg(l, name, v).ok()) << name; });
    }
};

// A spot answers both cone and direction, distant and eye lights just a direction, and point and
// ambient lights neither.
TEST_F(Lights, KindsAndTheirSpotAnswers) {
    struct kind_case {
        char const *shader;
        RHLType type;
        int cone_result;
        float cone;
        int direction_result;
    } const cases[] = {{"spot", RHL_SPOT, 1, 60, 1},   {"distant", RHL_DISTANT, 0, 0, 1}, {"point", RHL_POINT, 0, 0, 0},
                       {"ambient", RHL_AMBIENT, 0, 0, 0}, {"eye", RHL_EYE, 0, 0, 1}};
    for (kind_case const &c : cases) {
        SCOPED_TRACE(c.shader);
        RH_LIGHT *l = light(c.shader);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(RHLight_Type(l), c.type);
        // Starts at -1, a value no case expects, so a query that answers 0 without writing its
        // default is caught.
        float cone = -1;
        EXPECT_EQ(RHLight_ConeAngle(l, &cone), c.cone_result);
        EXPECT_FLOAT_EQ(cone, c.cone);
        unit_vector d;
        EXPECT_EQ(RHLight_Direction(l, &d), c.direction_result);
        float beam = -1;
        RHLight_BeamDistribution(l, &beam);
        EXPECT_FLOAT_EQ(beam, c.type == RHL_SPOT ? 2.0f : 0.0f);
    }
    // Without arguments: the defaults, answered 0.
    EXPECT_EQ(RHLight_Type(nullptr), RHL_NONE);
    // Begins as the x axis for the same reason: the default direction (0, 0, -1) has to be written
    // even though the answer is 0.
    unit_vector down(1, 0, 0);
    EXPECT_EQ(RHLight_Direction(nullptr, &down), 0);
    EXPECT_LT((down - unit_vector(0, 0, -1)).len(), 1e-12);
    rgb_color white;
    EXPECT_EQ(RHLight_Color(nullptr, &white), 0);
    EXPECT_EQ(white, rgb_color(1, 1, 1));
    float cone = -1;
    EXPECT_EQ(RHLight_ConeAngle(nullptr, &cone), 0);
    EXPECT_FLOAT_EQ(cone, 0);
}

TEST_F(Lights, DirectionLocationColourAndTheSpotCone) {
    RH_LIGHT *distant = light("distant");
    double const at[3] = {0, 5, 0}, origin[3] = {0, 0, 0};
    set(distant, "location", Render_Arg(at));
    set(distant, "to", Render_Arg(origin));
    unit_vector d;
    ASSERT_EQ(RHLight_Direction(distant, &d), 1);
    // Target minus location is (0, -5, 0), which normalises to (0, -1, 0).
    EXPECT_LT((d - unit_vector(0, -1, 0)).len(), 1e-12);
    // Location and target fall together: the direction stays the default.
    set(distant, "to", Render_Arg(at));
    // The answer is still 1: a zero-length direction falls back to the default but does not count
    // as a failed query.
    EXPECT_EQ(RHLight_Direction(distant, &d), 1);
    EXPECT_LT((d - unit_vector(0, 0, -1)).len(), 1e-12);

    RH_LIGHT *spot = light("spot");
    set(spot, "cone angle", Render_Arg(30.0));
    set(spot, "color", Render_Arg(Render_Color(2.0, -1.0, 0.5)));
    set(spot, "location", Render_Arg(at));
    float cone = 0;
    EXPECT_EQ(RHLight_ConeAngle(spot, &cone), 1);
    EXPECT_FLOAT_EQ(cone, 30.0f);
    rgb_color c;
    EXPECT_EQ(RHLight_Color(spot, &c), 1);
    // Colour components are clamped to the range 0 to 1, so 2.0 becomes 1, -1.0 becomes 0 and 0.5
    // is kept.
    EXPECT_EQ(c, rgb_color(1.0, 0.0, 0.5));
    position p;
    EXPECT_EQ(RHLight_Location(spot, &p), 1);
    EXPECT_LT((p - position(0, 5, 0)).len(), 1e-12);
    // A distant light answers 0 here although its location argument was set above. The position is
    // overwritten all the same, with (1, 0, 0) in place of the spot's (0, 5, 0).
    EXPECT_EQ(RHLight_Location(distant, &p), 0);
    EXPECT_LT((p - position(1, 0, 0)).len(), 1e-12);
    // No target was set on the spot, so this reads its default, the origin, and still answers 1.
    EXPECT_EQ(RHLight_Target(spot, &p), 1);
    EXPECT_LT((p - position(0, 0, 0)).len(), 1e-12);
    EXPECT_EQ(RHLight_Shadows(spot), 0);
    set(spot, "shadows", Render_Arg(On));
    EXPECT_EQ(RHLight_Shadows(spot), 1);
    float intensity = 0;
    EXPECT_EQ(RHLight_Intensity(spot, &intensity), 1);
    EXPECT_FLOAT_EQ(intensity, 1.0f);
}

// A manager with a default light, as a driver makes one.
class lit_manager : public render_light_manager {
public:
    explicit lit_manager(rendering_context *c) : render_light_manager(c) { set_default_light(new render_light()); }
};

// Logs the two calls the manager makes while drawing and does nothing else in them; on and off
// stay with the base class.
class drawn_light : public render_light {
public:
    std::vector<std::string> *log;
    drawn_light(RH_LIGHT *l, std::vector<std::string> *out) : render_light(l), log(out) {}
    void draw(view3d *) override { log->push_back("draw"); }
    void synch(position const &, position const &) override { log->push_back("synch"); }
};

TEST_F(Lights, TheManagerDrawsItsDefaultLightWhenNoneIsOn) {
    view3d *view = viewkit_test::view_with_driver(50, 50);
    lit_manager m(nullptr);
    std::vector<std::string> log;
    RH_LIGHT *e = light("eye");
    // Switched off before it is wrapped, because the display light takes its initial state from
    // the entity.
    operation([&] { EXPECT_TRUE(api_rh_set_light_state(e, 0).ok()); });
    auto *eye = new drawn_light(e, &log);
    EXPECT_FALSE(eye->is_displayed());
    int const first = m.add(eye);
    // Adding the same light again returns its existing index and a null light gives -1, so the
    // count stays 1.
    EXPECT_EQ(m.add(eye), first);
    EXPECT_EQ(m.add(nullptr), -1);
    EXPECT_EQ(m.count(), 1);
    // The one added light is off, so the manager skips it and turns on its default light.
    m.draw(view);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(m.get_default_light()->is_displayed());
    // Switched on: the default light goes off and the eye light follows the view, then draws.
    eye->on();
    m.draw(view);
    // The order matters: an eye light has to be moved to the view's position before it is drawn.
    EXPECT_EQ(log, (std::vector<std::string>{"synch", "draw"}));
    EXPECT_FALSE(m.get_default_light()->is_displayed());
    EXPECT_EQ(m.active_count(), 1);
    ENTITY_LIST on;
    EXPECT_EQ(m.get_lights(&on), 1);
    EXPECT_EQ(on[0], (ENTITY *)e);
    EXPECT_EQ(m.lookup(e), eye);
    // A null entity finds the default light, so callers cannot use lookup(nullptr) to test for
    // absence.
    EXPECT_EQ(m.lookup(nullptr), m.get_default_light());
    m.remove(eye);
    EXPECT_EQ(m.count(), 0);
    // The base has no default light.
    render_light_manager plain(nullptr);
    EXPECT_EQ(plain.get_default_light(), nullptr);
    delete view;
}

TEST_F(Lights, ALightEntityInAContextGetsADisplayLight) {
    auto *context = new display_list_context;
    view3d *view = viewkit_test::view_with_driver(50, 50);
    context->add_view(view);
    RH_LIGHT *e = light("point");
    operation([&] { context->add(e, 1); });
    render_light_manager *m = context->get_light_manager();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->count(), 1);
    render_light *l = m->lookup(e);
    ASSERT_NE(l, nullptr);
    // The context keeps the display light itself as the entity's data, in the slot where other
    // entities have a display tree. The rest of the test is about operations that could mistake
    // one for the other.
    EXPECT_EQ(context->find_data(e), l);
    EXPECT_EQ(l->get_type(), RHL_POINT);
    EXPECT_EQ(l->get_manager(), m);
    // Highlight and colour pass a light by.
    operation([&] {
        context->highlight(e, 1);
        context->set_color(e, rgb_color(1, 0, 0));
    });
    // The same pointer as before, so neither call replaced or rebuilt the display light.
    EXPECT_EQ(context->find_data(e), l);
    EXPECT_EQ(context->is_highlighted(e), 0);
    // A figure over the light does not take its display light for a tree.
    ENTITY_LIST list;
    list.add(e);
    delete context->make_figure(list, view);
    operation([&] { context->remove(e); });
    // Removing the entity clears both places: the manager's list and the context's record for the
    // entity.
    EXPECT_EQ(m->count(), 0);
    EXPECT_EQ(context->find_data(e), nullptr);
    delete context;
}

TEST_F(Lights, EveryOperationTracesItsName) {
    entity_test::captured_file file;
    // The trace levels are global to their modules, so they are saved here and put back before the
    // text is compared.
    uint32_t const a = lights_module_header.level, b = light_manager_module_header.level;
    lights_module_header.level = 10;
    light_manager_module_header.level = 10;
    {
        // Declared before the manager, so it is destroyed after it and the destructor's trace
        // still goes to the captured file. With the order swapped, the last four expected lines
        // would be lost.
        entity_test::debug_file_scope scope(file.fp());
        render_light_manager m(nullptr);
        // The light is constructed as the argument, so its line comes before that of add.
        m.add(new render_light());
        m.count();
    }
    lights_module_header.level = a;
    light_manager_module_header.level = b;
    // The last four lines show that the manager owns its lights: its destructor calls clear, which
    // calls remove for the one light, which destroys it.
    std::string const want = "calling render_light_manager::render_light_manager\n"
                             "calling render_light::render_light()\n"
                             "calling render_light_manager::add\n"
                             "calling render_light_manager::count\n"
                             "calling render_light_manager::~render_light_manager\n"
                             "calling render_light_manager::clear\n"
                             "calling render_light_manager::remove\n"
                             "calling render_light::~render_light()\n";
    EXPECT_EQ(file.text(), want);
}

}  // namespace
