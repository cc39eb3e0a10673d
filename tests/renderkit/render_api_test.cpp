/*
 * Drives the api_rh calls against a real block body and a renderer with scripted answers, and
 * compares the error identifier of each outcome. The tests cover which renderer answers become
 * errors, what is verified with argument checking on and off, when the interrupt checker and the
 * update hook run, and what a roll back undoes. Much of the state is global: the renderer list,
 * the modal environment, the current map, background and lights, and the two hooks. The fixture
 * therefore starts rendering before it builds the block, and on the way out clears those settings
 * before it gives up the entities they may point to.
 */
#include "renderkit/intrface/render_api.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/material_shortcuts.h"
#include "renderkit/entities/rh_operations.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_entity_api.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"

namespace {

using entity_test::captured_file;
using entity_test::operation;

// Answers what it is told, notes the entity a shadow is made for, and runs a piece of work
// when asked for the render mode.
struct answering_renderer : rbase_callback {
    // The value given back by the overridden requests that return an int: 1 accepts, 0 refuses.
    int answer;
    ENTITY *shadowed = nullptr;
    std::function<void()> on_mode_query;
    explicit answering_renderer(int a) : answer(a) {}
    int render_entities(ENTITY_LIST const &, int) override { return answer; }
    int set_output_mode(Output_Mode) override { return answer; }
    int get_render_mode(Render_Mode &mode) override {
        // The mode is written before the answer is given, so 5 reaches the caller even from a
        // renderer that answers 0.
        mode = Render_Mode(5);
        if (on_mode_query)
            on_mode_query();
        return answer;
    }
    int create_light_shadow(RH_LIGHT *light, ENTITY_LIST const &) override {
        // The pointer is noted and not followed, since with checking off it may really be a
        // material cast to a light.
        shadowed = (ENTITY *)light;
        return answer;
    }
};

std::vector<std::string> &polls() {
    static std::vector<std::string> texts;
    return texts;
}
// Nonzero makes the checker raise API_FAILED. It is global, so SetUp puts it back to 0.
int raise_on_poll = 0;
void recording_checker(char const *text) {
    // The text is noted before the error is raised, so a poll that fails is recorded as well.
    polls().push_back(text);
    if (raise_on_poll)
        sys_error(API_FAILED);
}
int updates = 0;
void counting_update() { ++updates; }

// Turns an outcome into text, so that a table can hold success and failures in one column and a
// mismatch prints a readable name.
std::string ident(outcome const &r) { return r.ok() ? "ok" : find_err_ident(r.error_number()); }

class RenderApi : public ModellerTest {
protected:
    // Copied while the fixture is constructed, before SetUp and the test body run, so it holds the
    // environment from before any change of view.
    RNDR_ENVIRONMENT saved_env = rndr_modal_environment();
    obri_test::block_body block;
    // The entities that TearDown loses one by one. An entity may be entered once only, because
    // there is no check for duplicates and a second entry would lose it twice.
    std::vector<ENTITY *> made;
    void SetUp() override {
        ModellerTest::SetUp();
        // Must come before the block and any rendering entity is made; a failure here ends SetUp.
        ASSERT_TRUE(initialize_rendering());
        operation([&] { block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        polls().clear();
        raise_on_poll = 0;
        updates = 0;
    }
    void TearDown() override {
        // The hooks go first, since the calls below would otherwise still run with them and
        // raise_on_poll may have been left at 1.
        set_obri_interrupt_checker(nullptr);
        update_func = nullptr;
        // The current background, foreground, map and lights may be entities of this test, so
        // these references are dropped before the entities are lost.
        rh_set_background(nullptr);
        rh_set_foreground(nullptr);
        rh_set_environment_map(nullptr);
        ENTITY_LIST none;
        rh_save_light_list(none);
        while (toolkit_callback *cb = rbase_renderers().first())
            remove_rbase_cb(static_cast<rbase_callback *>(cb));
        // The body goes before the kept entities, because its faces may still carry attributes
        // that refer to those materials.
        EXPECT_TRUE(api_del_entity(block.body).ok());
        for (ENTITY *e : made)
            operation([&] { e->lose(); });
        rndr_modal_environment() = saved_env;
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    // Registers an entity for TearDown and passes it through, so a creation can be wrapped in one
    // expression. Null is let through without being registered.
    template <class X>
    X *keep(X *e) {
        if (e)
            made.push_back(e);
        return e;
    }
    RH_MATERIAL *material() {
        RH_MATERIAL *m = nullptr;
        EXPECT_TRUE(api_rh_create_material(m).ok());
        return keep(m);
    }
    RH_LIGHT *light(char const *shader) {
        RH_LIGHT *l = nullptr;
        EXPECT_TRUE(api_rh_create_light(shader, l).ok());
        return keep(l);
    }
    // Finds the exponent by name, since names and args run in parallel and the position depends on
    // the shader. The result is -1 if no argument has that name, which a caller can tell from a
    // real exponent.
    static double exponent(RH_MATERIAL *m) {
        char const *name = nullptr, **names = nullptr;
        int count = 0;
        Render_Arg *args = nullptr;
        rh_get_reflect_comp(m, name, count, names, args);
        for (int i = 0; i < count; ++i)
            if (strcmp(names[i], "exponent") == 0)
                return args[i];
        return -1;
    }
};

TEST_F(RenderApi, ControlCallsTakeOrDropTheRenderersAnswers) {
    ENTITY_LIST faces;
    faces.add(block.faces[0]);
    EXPECT_EQ(ident(api_rh_render_entities(faces, 0)), "ok");  // no renderer: the list answers 1
    Render_Mode mode = Render_Mode(0);
    // With no renderer listed the call still succeeds and gives the default mode, 2.
    EXPECT_EQ(ident(api_rh_get_render_mode(mode)), "ok");
    EXPECT_EQ(mode, 2);
    // This renderer answers 0 to everything it overrides. The table shows where that counts:
    // render_entities turns the 0 into API_FAILED, while set_output_mode and get_render_mode drop
    // it and succeed. The two null rows fail on their argument and not on an answer.
    auto *refusing = new answering_renderer(0);
    add_rbase_cb(refusing);
    struct row {
        char const *what;
        std::function<outcome()> call;
        char const *ident;
    } const rows[] = {
        {"set_output_mode", [] { return api_rh_set_output_mode(Output_Mode(1)); }, "ok"},
        {"set_render_mode", [] { return api_rh_set_render_mode(Render_Mode(1)); }, "ok"},
        {"get_render_mode", [&] { return api_rh_get_render_mode(mode); }, "ok"},
        {"render_entities", [&] { return api_rh_render_entities(faces, 0); }, "API_FAILED"},
        {"delete_light_shadow", [] { return api_rh_delete_light_shadow(nullptr); }, "NULL_ENTITY"},
        {"get_std_light", [] {
             char const *type = nullptr;
             double intensity = 0;
             Render_Color c;
             position p;
             return api_rh_get_std_light(nullptr, type, intensity, c, p);
         }, "NULL_ENTITY"},
    };
    for (row const &r : rows)
        EXPECT_EQ(ident(r.call()), r.ident) << r.what;
    // The refusal was dropped but the mode the renderer wrote was kept: 5 and not the earlier 2.
    EXPECT_EQ(mode, 5);
}

TEST_F(RenderApi, AShadowForAMaterialIsRefusedOnlyWhileChecking) {
    auto *renderer = new answering_renderer(1);
    add_rbase_cb(renderer);
    // A real entity of the wrong class, so the refusal below comes from the class check and not
    // from a null check.
    RH_MATERIAL *m = material();
    ENTITY_LIST none;
    EXPECT_EQ(ident(api_rh_create_light_shadow((RH_LIGHT *)m, none)), "RH_IE_ENTITY_MISMATCH");
    EXPECT_EQ(renderer->shadowed, nullptr);
    // The option is a stack. Each push needs its pop, or the tests that follow would run
    // unchecked.
    api_checking_option.push(0);
    EXPECT_EQ(ident(api_rh_create_light_shadow((RH_LIGHT *)m, none)), "ok");
    api_checking_option.pop();
    // With checking off the wrong entity goes straight through to the renderer.
    EXPECT_EQ(renderer->shadowed, m);
}

TEST_F(RenderApi, TheViewOutlivesTheRollBackOfAnEnclosingCall) {
    ENTITY_LIST faces;
    faces.add(block.faces[0]);
    RH_MATERIAL *m = nullptr;
    // The 0 passed as the last argument makes the enclosing operation roll back. The view is kept
    // in the modal environment and not in an entity, so it stays, while the material and its
    // attribute go.
    operation(
        [&] {
            EXPECT_TRUE(api_rh_set_view(position(0, 0, 9), position(0, 0, 0), vector(0, 1, 0), Projection_Type(0), 0)
                            .ok());
            EXPECT_TRUE(api_rh_set_material_color(faces, 0.5, 0.5, 0.5).ok());
            // Has to be read in here, as the material no longer exists once the operation has gone
            // back. For the same reason it is not registered with keep.
            rh_get_material(block.faces[0], m);
            EXPECT_NE(m, nullptr);
        },
        0);
    position eye, target;
    vector up;
    // Projection and field start at 1, so the zeros expected below can only have come from the
    // call.
    Projection_Type projection = Projection_Type(1);
    double field = 1;
    ASSERT_TRUE(api_rh_get_view(eye, target, up, projection, field).ok());
    EXPECT_EQ(eye.z(), 9.0);
    EXPECT_EQ(projection, 0);
    EXPECT_EQ(field, 0.0);
    // The entity work of the enclosing call went back.
    EXPECT_EQ(block.faces[0]->attrib(), nullptr);
}

TEST_F(RenderApi, CallsTraceUnderTheirNames) {
    captured_file trace;
    // Tracing goes to a global stream, which is remembered here and put back before the captured
    // file is destroyed.
    FILE *const was = get_debug_file_ptr();
    set_debug_file_ptr(trace.fp());
    api_module_header.level = 20;
    int w = 0, h = 0;
    double p1 = 0, p2 = 0;
    api_rh_get_resolution(w, h, p1, p2);
    api_rh_terminate();
    // A call that fails on purpose, to show that the leaving line carries the error's identifier
    // in place of SUCCESS.
    api_rh_get_light_state(nullptr, nullptr);
    api_module_header.level = 0;
    set_debug_file_ptr(was);
    // The traced text is not simply the function's name: api_rh_get_resolution appears without
    // "rh_", and api_rh_terminate appears with parentheses. The comparison is exact, so a change
    // to either string shows here.
    EXPECT_EQ(trace.text(),
              "calling api_get_resolution\nleaving api_get_resolution: SUCCESS\n"
              "calling api_rh_terminate()\nleaving api_rh_terminate(): SUCCESS\n"
              "calling api_rh_get_light_state\nleaving api_rh_get_light_state: API_FAILED\n");
}

TEST_F(RenderApi, AChangingFramePollsFirstAndUpdatesOnceOutermost) {
    set_obri_interrupt_checker(recording_checker);
    update_func = counting_update;
    // No renderer is listed, yet the call succeeds, polls once with the text "API" and updates
    // once.
    EXPECT_TRUE(api_rh_set_render_mode(Render_Mode(1)).ok());
    EXPECT_EQ(polls(), std::vector<std::string>{"API"});
    EXPECT_EQ(updates, 1);
    // Inside another call: no update of its own.
    operation([&] { EXPECT_TRUE(api_rh_set_render_mode(Render_Mode(1)).ok()); });
    EXPECT_EQ(updates, 1);
    // A failed call updates nothing.
    EXPECT_EQ(ident(api_rh_delete_material(nullptr)), "NULL_ENTITY");
    EXPECT_EQ(updates, 1);
    // The poll comes before the checks: its error wins over theirs.
    raise_on_poll = 1;
    EXPECT_EQ(ident(api_rh_delete_material(nullptr)), "API_FAILED");
}

TEST_F(RenderApi, AnEnquiryFrameDiscardsItsWorkWithoutPollOrUpdate) {
    RH_MATERIAL *m = material();
    operation([&] { rh_set_material_color(m, 0.1, 0.2, 0.3); });
    auto *renderer = new answering_renderer(1);
    // The hook changes a material in the middle of an enquiry, which gives the frame some entity
    // work to discard.
    renderer->on_mode_query = [m] { rh_set_material_color(m, 0.9, 0.9, 0.9); };
    add_rbase_cb(renderer);
    // Installed after the material is made and coloured, so that none of those preparing calls are
    // counted.
    set_obri_interrupt_checker(recording_checker);
    update_func = counting_update;
    Render_Mode mode = Render_Mode(0);
    EXPECT_TRUE(api_rh_get_render_mode(mode).ok());
    // The mode is an ordinary variable of the caller and not entity data, so it survives the
    // discarding.
    EXPECT_EQ(mode, 5);
    double r = 0, g = 0, b = 0;
    // Reads the colour directly and finds the one set before the enquiry: the 0.9 that the hook
    // stored is gone.
    ASSERT_EQ(rh_get_material_color(m, r, g, b), 1);
    EXPECT_EQ(r, 0.1);
    EXPECT_EQ(g, 0.2);
    EXPECT_EQ(b, 0.3);
    EXPECT_TRUE(polls().empty());
    EXPECT_EQ(updates, 0);
}

TEST_F(RenderApi, EntityCallsCheckWhatTheirRowsSay) {
    RH_MATERIAL *m = material();
    RH_LIGHT *spot = light("spot");
    RH_BACKGROUND *made_off = nullptr;
    // Remembered because the rows try to change the exponent four times, two attempts in each
    // pass, and all of them must fail without touching it.
    double const before = exponent(m);
    int status = -1;
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // Each call has two expected identifiers, one for each setting of argument checking. The
    // exponent is a real number, so Render_Arg(50), an integer, is reported as RH_IE_ARG_MISMATCH
    // when checked and as a plain API_FAILED when not. The row with the unknown name passes 50.0,
    // so that the name is the sole reason to refuse.
    struct row {
        char const *what;
        std::function<outcome()> call;
        char const *checking_on, *checking_off;
    } const rows[] = {
        {"create_background", [&] { return api_rh_create_background("no such", made_off); }, "RH_IE_UNKN_SHADER",
         "RH_IE_CRT_FAIL"},
        {"set_reflect_arg", [&] { return api_rh_set_reflect_arg(m, "exponent", Render_Arg(50)); },
         "RH_IE_ARG_MISMATCH", "API_FAILED"},
        {"set_reflect_arg unknown", [&] { return api_rh_set_reflect_arg(m, "no such", Render_Arg(50.0)); },
         "RH_IE_UNKN_ARG", "API_FAILED"},
        // A light's handle is no material state: readers refuse it whether checked or not.
        {"get_color_comp", [&] { return api_rh_get_color_comp((RH_MATERIAL *)spot, name, count, names, args); },
         "RH_IE_BAD_HANDLE", "RH_IE_BAD_HANDLE"},
        {"get_reflect_comp", [&] { return api_rh_get_reflect_comp((RH_MATERIAL *)spot, name, count, names, args); },
         "RH_IE_ENTITY_MISMATCH", "RH_IE_BAD_HANDLE"},
        {"get_transp_status null", [&] { return api_rh_get_transp_status(nullptr, status); }, "NULL_ENTITY",
         "RH_IE_BAD_HANDLE"},
        {"get_displace_status null", [&] { return api_rh_get_displace_status(nullptr, status); }, "NULL_ENTITY",
         "RH_IE_BAD_HANDLE"},
        // Class first, null second.
        {"set_transp_status null", [&] { return api_rh_set_transp_status(nullptr, 1); }, "RH_IE_BAD_HANDLE",
         "RH_IE_BAD_HANDLE"},
        {"set_displace_status light", [&] { return api_rh_set_displace_status((RH_MATERIAL *)spot, 1); },
         "RH_IE_ENTITY_MISMATCH", "RH_IE_BAD_HANDLE"},
        {"set_environment_map material", [&] { return api_rh_set_environment_map((RH_ENVIRONMENT_MAP *)m); },
         "RH_IE_ENTITY_MISMATCH", "ok"},
        {"delete_material null", [&] { return api_rh_delete_material(nullptr); }, "NULL_ENTITY", "ok"},
        {"set_light_list material", [&] {
             // The list holds a material in place of a light: it is refused while checking and
             // accepted otherwise.
             ENTITY_LIST l;
             l.add(m);
             return api_rh_set_light_list(l);
         }, "RH_IE_ENTITY_MISMATCH", "ok"},
        {"get_light_state null", [&] { return api_rh_get_light_state(spot, nullptr); }, "API_FAILED", "API_FAILED"},
    };
    // The checked pass runs first and the option is pushed once, in the second pass. The single
    // pop after the loop therefore matches it.
    for (int on : {1, 0}) {
        if (!on)
            api_checking_option.push(0);
        for (row const &r : rows)
            EXPECT_EQ(ident(r.call()), on ? r.checking_on : r.checking_off) << r.what << " checking " << on;
    }
    api_checking_option.pop();
    // Neither failed creation wrote a background through the reference.
    EXPECT_EQ(made_off, nullptr);
    EXPECT_EQ(exponent(m), before);
    // The unchecked pass really made a material the current environment map, so that is undone
    // while the material still exists.
    rh_set_environment_map(nullptr);
}

TEST_F(RenderApi, ResultsAreUsedOrIgnoredByRow) {
    // A material and a texture space without renderer data: their readers answer 0 unraised.
    RH_MATERIAL *empty = nullptr;
    RH_TEXTURE_SPACE *space = nullptr;
    // The attribute ties both entities to the face. It is not kept separately because it belongs
    // to the face and goes with the block.
    operation([&] {
        empty = new RH_MATERIAL();
        space = new RH_TEXTURE_SPACE();
        new ATTRIB_RENDER(block.faces[0], empty, 1, space);
    });
    keep(empty);
    keep(space);
    RH_MATERIAL *m = nullptr;
    RH_TEXTURE_SPACE *t = nullptr;
    // The two readers meet the same attribute. The material reader's 0 becomes an error, while the
    // texture space reader's 0 is ignored and the pointer is still delivered.
    EXPECT_EQ(ident(api_rh_get_material(block.faces[0], m)), "API_FAILED");  // R
    EXPECT_EQ(ident(api_rh_get_texture_space(block.faces[0], t)), "ok");     // I
    EXPECT_EQ(t, space);
    RH_MATERIAL *real = material();
    // -1 is no status, so the 1 found afterwards was written by the call. A newly created material
    // has both its transparency and its displacement switched on.
    int status = -1;
    EXPECT_EQ(ident(api_rh_get_transp_status(real, status)), "ok");
    EXPECT_EQ(status, 1);
    status = -1;
    EXPECT_EQ(ident(api_rh_get_displace_status(real, status)), "ok");
    EXPECT_EQ(status, 1);
    // Light state through the pointer; activated by the list.
    RH_LIGHT *l = light("point");
    ENTITY_LIST lights;
    lights.add(l);
    ASSERT_TRUE(api_rh_set_light_list(lights).ok());
    int state = -1;
    EXPECT_TRUE(api_rh_get_light_state(l, &state).ok());
    // The light was not switched on by hand: being in the list passed to api_rh_set_light_list is
    // what makes its state 1.
    EXPECT_EQ(state, 1);
}

TEST_F(RenderApi, ANullEnvironmentMapClearsTheCurrentOneWhileChecking) {
    unsigned char *images[6] = {};
    int widths[6] = {1, 1, 1, 1, 1, 1}, heights[6] = {1, 1, 1, 1, 1, 1};
    // Creating a map needs a renderer that returns a non-null handle. The address of its own
    // member serves as one, and stays valid for as long as the renderer is listed.
    struct env_renderer : rbase_callback {
        int env = 0;
        void *create_cube_env(unsigned char **, int, int *, int *, cube_image_fn) override { return &env; }
    };
    add_rbase_cb(new env_renderer);
    // Six faces of one pixel with three components each, matching the widths and heights of 1 and
    // the 3 passed below.
    static unsigned char pixels[6][3];
    for (int i = 0; i < 6; ++i)
        images[i] = pixels[i];
    RH_ENVIRONMENT_MAP *map = nullptr;
    ASSERT_TRUE(api_rh_create_cube_environment(images, 3, widths, heights, [](unsigned char *, void *, int, int) {},
                                               map)
                    .ok());
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(api_rh_set_environment_map(map).ok());
    RH_ENVIRONMENT_MAP *got = nullptr;
    ASSERT_TRUE(api_rh_get_environment_map(got).ok());
    EXPECT_EQ(got, map);
    // Null means "no map" here and is accepted with checking on, unlike in api_rh_delete_material,
    // where it is refused as NULL_ENTITY.
    EXPECT_TRUE(api_rh_set_environment_map(nullptr).ok());
    EXPECT_EQ(current_env_map, nullptr);
    // The map is deleted by the test itself and must not also be registered with keep.
    EXPECT_TRUE(api_rh_delete_environment_map(map).ok());
}

TEST_F(RenderApi, AValueOutOfRangeTouchesNoEntity) {
    ENTITY_LIST faces;
    faces.add(block.faces[0]);
    // Each comparison with NaN is false, so a check that looks just for values below 0 or above 1
    // would let it pass. The NaN rows hold the checks to refusing it.
    double const nan = std::nan("");
    struct row {
        char const *what;
        std::function<outcome()> call;
        char const *ident;
    } const rows[] = {
        {"transparency 1.2", [&] { return api_rh_set_material_transp(faces, 1.2); }, "RH_UE_BAD_TRANSP_VAL"},
        {"transparency NaN", [&] { return api_rh_set_material_transp(faces, nan); }, "RH_UE_BAD_TRANSP_VAL"},
        {"red 1.5", [&] { return api_rh_set_material_color(faces, 1.5, 0, 0); }, "RH_UE_BAD_COLOR_VAL"},
        {"blue NaN", [&] { return api_rh_set_material_color(faces, 0, 0, nan); }, "RH_UE_BAD_COLOR_VAL"},
        {"diffuse -0.1", [&] { return api_rh_set_material_reflection(faces, 0, -0.1, 0, 5); },
         "RH_UE_BAD_REFLECT_VAL"},
        {"specular NaN", [&] { return api_rh_set_material_reflection(faces, 0, 0, nan, 5); },
         "RH_UE_BAD_REFLECT_VAL"},
    };
    for (row const &r : rows) {
        EXPECT_EQ(ident(r.call()), r.ident) << r.what;
        // Still no attribute on the face, so the value was refused before a material was made for
        // it.
        EXPECT_EQ(block.faces[0]->attrib(), nullptr) << r.what;
    }
    // The exponent is not range-checked; with checking off an out-of-range colour is stored.
    EXPECT_TRUE(api_rh_set_material_reflection(faces, 0.1, 0.2, 0.3, 50).ok());
    api_checking_option.push(0);
    EXPECT_TRUE(api_rh_set_material_color(faces, 1.5, 0, 0).ok());
    api_checking_option.pop();
    double red = 0, green = -1, blue = -1;
    EXPECT_TRUE(api_rh_get_material_color(block.faces[0], red, green, blue).ok());
    EXPECT_EQ(red, 1.5);
    // The setter made this material for the face, so the test has to register it for TearDown.
    RH_MATERIAL *m = nullptr;
    rh_get_material(block.faces[0], m);
    keep(m);
}

TEST_F(RenderApi, ValueSettersGiveEachEntryAMaterial) {
    RH_MATERIAL *shared = material();
    ENTITY_LIST one;
    // Just the first face gets the shared material. The setter below thus meets one face that has
    // a material, which it changes in place, and one that has none, for which it makes a new one.
    one.add(block.faces[0]);
    ASSERT_TRUE(api_rh_set_material(one, shared).ok());
    ENTITY_LIST both;
    both.add(block.faces[0]);
    both.add(block.faces[1]);
    // A state is noted on both sides of the colour call, so that rolling back by one state undoes
    // that call and nothing before it.
    note_state();
    ASSERT_TRUE(api_rh_set_material_color(both, 0.25, 0.5, 0.75).ok());
    note_state();
    // The second material is not registered with keep, because the roll back at the end removes
    // it.
    RH_MATERIAL *first = nullptr, *second = nullptr;
    rh_get_material(block.faces[0], first);
    rh_get_material(block.faces[1], second);
    EXPECT_EQ(first, shared);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, shared);
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    rh_get_color_comp(second, name, count, names, args);
    // A material made by the setter starts with the "plain" colour shader.
    EXPECT_STREQ(name, "plain");
    for (ENTITY *face : {(ENTITY *)block.faces[0], (ENTITY *)block.faces[1]}) {
        double r = 0, g = 0, b = 0;
        EXPECT_TRUE(api_rh_get_material_color(face, r, g, b).ok());
        EXPECT_EQ(r, 0.25);
        EXPECT_EQ(g, 0.5);
        EXPECT_EQ(b, 0.75);
    }
    // Rolling the call back takes the new material and its attribute away again.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(block.faces[1]->attrib(), nullptr);
    // Reading a colour needs a material: the second face has lost its own through the roll back
    // and the third had none to begin with, so both reads fail.
    double r = 0, g = 0, b = 0;
    EXPECT_EQ(ident(api_rh_get_material_color(block.faces[1], r, g, b)), "API_FAILED");
    EXPECT_EQ(ident(api_rh_get_material_color(block.faces[2], r, g, b)), "API_FAILED");
}

TEST_F(RenderApi, AFailingEntryFailsTheCallAfterTheRestAreSet) {
    // A material without renderer data: reading it fails, without an error.
    RH_MATERIAL *empty = nullptr;
    operation([&] {
        empty = new RH_MATERIAL();
        new ATTRIB_RENDER(block.faces[2], empty, 1, nullptr);
    });
    keep(empty);
    ENTITY_LIST entries;
    // The entry that fails stands in the middle. The value found on faces[1], which comes after
    // it, shows that the loop goes on and reports the failure at the end.
    entries.add(block.faces[0]);
    entries.add(block.faces[2]);
    entries.add(block.faces[1]);
    // The faces are read inside an enclosing call, before the failed call's work can go back.
    operation([&] {
        EXPECT_EQ(ident(api_rh_set_material_transp(entries, 0.5)), "API_FAILED");
        for (FACE *face : {block.faces[0], block.faces[1]}) {
            double t = -1;
            EXPECT_TRUE(api_rh_get_material_transp(face, t).ok());
            EXPECT_EQ(t, 0.5);
        }
        double t = -1;
        EXPECT_EQ(ident(api_rh_get_material_transp(block.faces[2], t)), "API_FAILED");
        // The two faces had no material, so the setter made one for each, and both have to be
        // registered for TearDown.
        RH_MATERIAL *m = nullptr;
        rh_get_material(block.faces[0], m);
        keep(m);
        rh_get_material(block.faces[1], m);
        keep(m);
    });
}

// The unknown names are near misses: a different case, a trailing space, part of a longer name, or
// a name that is known for another kind, such as "phong", which is a reflectance and not a
// transparency.
TEST_F(RenderApi, ShaderNamesAreKnownExactlyByKind) {
    struct row {
        int (*test)(char const *);
        char const *known, *unknown;
    } const rows[] = {
        {is_Background_Type, "clouds", "Clouds"},   {is_Foreground_Type, "fog", "fog "},
        {is_Color_Type, "wrapped brick", "brick"},  {is_Reflect_Type, "phong", "plain"},
        {is_Transp_Type, "eroded", "phong"},        {is_Displace_Type, "rough", "eroded"},
        {is_Light_Type, "spot", "Spot"},            {is_Texture_Space_Type, "uv", "u"},
    };
    for (row const &r : rows) {
        EXPECT_EQ(r.test(r.known), 1) << r.known;
        EXPECT_EQ(r.test(r.unknown), 0) << r.unknown;
        // Null is a legal question and is answered with 0.
        EXPECT_EQ(r.test(nullptr), 0);
    }
}

}  // namespace
