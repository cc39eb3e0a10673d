/*
 * Compiles light entities into OpenGL lists, runs the lists and reads the state of the lights back
 * from OpenGL. A GLLight is switched with on() or off(), and the change takes effect when its list
 * is displayed, directly or through the draw of a GLLightList. That list also hands out the slots
 * and keeps a default light that shines while no other is on. OpenGL stores light positions
 * already multiplied by the modelview matrix, so tests that compare positions load the identity
 * first.
 */
#include "gllink/gl_utl/gl_lights.h"

#include <vector>

#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "tests/gllink/gllink_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "viewkit/view/view3d.h"

namespace {

using namespace gllink_test;
using entity_test::operation;

struct light_state {
    float position[4], diffuse[4], specular[4], ambient[4], direction[4] = {}, cutoff = 0;
    bool enabled;
};

// OpenGL numbers its light constants consecutively, so GL_LIGHT0 + 3 names light 3.
light_state read_light(int number) {
    light_state s{};
    mesa_calls const mesa;
    GLenum const l = GL_LIGHT0 + (GLenum)number;
    glGetLightfv(l, GL_POSITION, s.position);
    glGetLightfv(l, GL_DIFFUSE, s.diffuse);
    glGetLightfv(l, GL_SPECULAR, s.specular);
    glGetLightfv(l, GL_AMBIENT, s.ambient);
    glGetLightfv(l, GL_SPOT_DIRECTION, s.direction);
    glGetLightfv(l, GL_SPOT_CUTOFF, &s.cutoff);
    s.enabled = glIsEnabled(l) != 0;
    return s;
}

void expect4(float const *got, float a, float b, float c, float d) {
    EXPECT_NEAR(got[0], a, 1e-5);
    EXPECT_NEAR(got[1], b, 1e-5);
    EXPECT_NEAR(got[2], c, 1e-5);
    EXPECT_NEAR(got[3], d, 1e-5);
}

class GlLights : public GllinkTest {
protected:
    std::vector<RH_LIGHT *> made;
    // Ends the lights that light() entered in made, then loads the identity, because the modelview
    // matrix is OpenGL state and would carry over.
    void TearDown() override {
        for (RH_LIGHT *l : made)
            operation([&] { l->lose(); });
        {
            mesa_calls const mesa;
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        GllinkTest::TearDown();
    }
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
    void identity() {
        mesa_calls const mesa;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

TEST_F(GlLights, EachKindIsCompiledIntoItsList) {
    identity();
    // Light at (0, 0, 4) aimed at (0, 0, 0): direction (0, 0, −1); colour (0.5, 1, 0.25) at 0.8.
    struct kind_case {
        char const *shader;
        int position_w;  // −1: no position check
        bool lit;        // diffuse and specular k, ambient black
    } const cases[] = {{"ambient", 1, false}, {"distant", 0, true}, {"eye", 0, true}, {"point", 1, true},
                       {"spot", 1, true}};
    for (kind_case const &c : cases) {
        SCOPED_TRACE(c.shader);
        RH_LIGHT *e = light(c.shader);
        ASSERT_NE(e, nullptr);
        // Ambient and eye lights are given no location. Of the others a point light gets no
        // target, as it shines in all directions.
        bool const placed = strcmp(c.shader, "ambient") != 0 && strcmp(c.shader, "eye") != 0;
        double const from[3] = {0, 0, 4}, to[3] = {0, 0, 0};
        if (placed) {
            set(e, "location", Render_Arg(from));
            if (strcmp(c.shader, "point") != 0)
                set(e, "to", Render_Arg(to));
        }
        set(e, "color", Render_Arg(Render_Color(0.5, 1, 0.25)));
        set(e, "intensity", Render_Arg(0.8));
        if (strcmp(c.shader, "spot") == 0)
            set(e, "cone angle", Render_Arg(25.0));
        GLLight l(3, e);
        {
            mesa_calls const mesa;
            // Disabled first, so that the enabled state read below can come only from the list.
            glDisable(GL_LIGHT3);
        }
        l.on();
        l.display_list();
        light_state const s = read_light(3);
        EXPECT_TRUE(s.enabled);
        // Colour times intensity: 0.5 × 0.8 = 0.4, 1 × 0.8 = 0.8 and 0.25 × 0.8 = 0.2. An ambient
        // light puts it in the ambient term, the other kinds in diffuse and specular.
        float const k[3] = {0.4f, 0.8f, 0.2f};
        if (c.lit) {
            expect4(s.diffuse, k[0], k[1], k[2], 1);
            expect4(s.specular, k[0], k[1], k[2], 1);
            expect4(s.ambient, 0, 0, 0, 1);
        } else {
            expect4(s.diffuse, 0, 0, 0, 1);
            expect4(s.specular, 0, 0, 0, 1);
            expect4(s.ambient, k[0], k[1], k[2], 1);
        }
        if (c.position_w == 0 && !placed) {
            // An eye light's direction until it is synchronised: the reader's.
            unit_vector d;
            RHLight_Direction(e, &d);
            // A fourth coordinate of 0 marks a direction instead of a place. OpenGL wants it
            // pointing towards the light, hence the negated direction of shining.
            expect4(s.position, (float)-d.x(), (float)-d.y(), (float)-d.z(), 0);
        } else if (c.position_w == 0)
            expect4(s.position, 0, 0, 1, 0);  // shining along (0, 0, −1)
        else if (strcmp(c.shader, "ambient") == 0)
            expect4(s.position, 0, 0, 0, 1);
        else
            expect4(s.position, 0, 0, 4, 1);
        if (strcmp(c.shader, "spot") == 0) {
            // The cone angle arrives unchanged as the cutoff; 180 is OpenGL's value for a light
            // without a cone.
            EXPECT_NEAR(s.direction[2], -1, 1e-5);
            EXPECT_FLOAT_EQ(s.cutoff, 25.0f);
        } else {
            EXPECT_FLOAT_EQ(s.cutoff, 180.0f);
        }
        l.off();
        l.display_list();
        EXPECT_FALSE(read_light(3).enabled);
    }
}

TEST_F(GlLights, TheDefaultLightFollowsTheEyeWhileNoOtherIsOn) {
    identity();
    GLLightList m(nullptr);
    auto *d = static_cast<GLLight *>(m.get_default_light());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Id(), 0);
    EXPECT_EQ(d->get_type(), RHL_EYE);
    view3d view;
    // The camera looks from the origin towards (3, 0, 0), along +x. A light that shines the same
    // way has the position (−1, 0, 0) with a fourth coordinate of 0.
    view.get_camera().SetOrientation(position(0, 0, 0), position(3, 0, 0), unit_vector(0, 0, 1));
    m.draw(&view);
    EXPECT_TRUE(d->is_displayed());
    light_state s = read_light(0);
    EXPECT_TRUE(s.enabled);
    expect4(s.position, -1, 0, 0, 0);
    // A light switched on takes over; the default light goes off and takes no slot.
    RH_LIGHT *e = light("point");
    double const at[3] = {1, 2, 3};
    set(e, "location", Render_Arg(at));
    // GetLightID finds a free slot and SetID marks it as taken. The answer is 0 although the
    // default light's Id is 0 too.
    int const slot = m.GetLightID();
    EXPECT_EQ(slot, 0);
    m.SetID(slot, 1);
    auto *p = new GLLight(slot, e);
    p->on();
    m.add(p);
    m.draw(&view);
    EXPECT_FALSE(d->is_displayed());
    s = read_light(0);
    EXPECT_TRUE(s.enabled);
    expect4(s.position, 1, 2, 3, 1);
    // Off again: the default light comes back.
    p->off();
    m.draw(&view);
    EXPECT_TRUE(d->is_displayed());
    expect4(read_light(0).position, -1, 0, 0, 0);
}

TEST_F(GlLights, SlotsComeFromTheContextAndAreFreedOnRemoval) {
    identity();
    GLLightList m(nullptr);
    GLint max = 0;
    {
        mesa_calls const mesa;
        glGetIntegerv(GL_MAX_LIGHTS, &max);
    }
    ASSERT_GT(max, 2);
    EXPECT_EQ(m.slot_count(), max);
    char const *kinds[] = {"spot", "spot", "point"};
    std::vector<GLLight *> lights;
    for (char const *k : kinds) {
        int const slot = m.GetLightID();
        // Marked before the next GetLightID, which would otherwise find the same slot again.
        m.SetID(slot, 1);
        auto *l = new GLLight(slot, light(k));
        l->on();
        m.add(l);
        lights.push_back(l);
    }
    EXPECT_EQ(lights[0]->Id(), 0);
    EXPECT_EQ(lights[1]->Id(), 1);
    EXPECT_EQ(lights[2]->Id(), 2);
    view3d view;
    m.draw(&view);
    EXPECT_FALSE(m.get_default_light()->is_displayed());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(read_light(i).enabled) << i;
    EXPECT_FLOAT_EQ(read_light(0).cutoff, 60.0f);  // the spot's default cone
    m.remove(lights[0]);
    // Removal frees the slot and disables its OpenGL light at once, with no draw in between.
    EXPECT_EQ(m.GetLightID(), 0);
    EXPECT_FALSE(read_light(0).enabled);
    // Every slot taken: none is free; out-of-range slots are ignored.
    for (int i = 0; i < max; ++i)
        m.SetID(i, 1);
    EXPECT_EQ(m.GetLightID(), -1);
    // Valid slots run from 0 to max − 1. Had either call freed one, the next GetLightID would no
    // longer answer −1.
    m.SetID(-1, 0);
    m.SetID(max, 0);
    EXPECT_EQ(m.GetLightID(), -1);
}

TEST_F(GlLights, ALightWithoutAnEntityHasNoList) {
    GLLight l(2, nullptr);
    EXPECT_EQ(l.light_list(), nullptr);
    {
        mesa_calls const mesa;
        // Enabled beforehand, so the disabled state at the end shows that display_list() switches
        // the slot off even when there is no list to run.
        glEnable(GL_LIGHT2);
    }
    l.display_list();
    EXPECT_FALSE(read_light(2).enabled);
}

}  // namespace
