/*
 * Tests how render entities keep their renderer data through saving, restoring, copying, history
 * rolls and loss, along with the argument debug lines, the rh_check functions and the environment
 * descriptors. The fixture starts the modeller and then rendering, and its helpers turn entities
 * into file text and back. Entities are made and changed inside operation() and lost before
 * TearDown stops rendering. Many expectations are exact record texts, so a new default or argument
 * changes them.
 */
#include "renderkit/entities/rh_entity.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_errors.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "renderkit/entities/rh_readers.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using entity_test::captured_file;
using entity_test::operation;

class RenderEntities : public ModellerTest {
protected:
    // The base fixture comes up first, since rendering is started on top of it; the hooks are
    // cleared because they are static and outlive a test.
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
        RH_ENTITY::set_external_funcs(nullptr, nullptr);
    }
    // Selections are emptied while rendering still runs, so no background, foreground or light
    // list carries over into the next test. The base TearDown comes last, mirroring SetUp.
    void TearDown() override {
        RH_ENTITY::set_external_funcs(nullptr, nullptr);
        rh_set_background(nullptr);
        rh_set_foreground(nullptr);
        ENTITY_LIST none;
        rh_save_light_list(none);
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    static std::string saved(ENTITY_LIST const &list) {
        captured_file out;
        EXPECT_TRUE(api_save_entity_list(out.fp(), 1, list).ok());
        return out.text();
    }
    static std::string saved(ENTITY *e) {
        ENTITY_LIST list;
        list.add(e);
        return saved(list);
    }
    // The records after the header.
    static std::string records(std::string const &text) {
        // Steps past three newlines, the three header lines: with a, b, c, d on separate lines, at
        // goes 1, 3, 5 and the result starts at 6, with d. Fewer than three newlines give an empty
        // string.
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i)
            at = text.find('\n', at + 1);
        return at == std::string::npos ? std::string() : text.substr(at + 1);
    }
    // Returns the error number, 0 on success. The rewind is needed because writing leaves the
    // position at the end of the file.
    static int restored(std::string const &text, ENTITY_LIST &back) {
        captured_file in;
        fwrite(text.data(), 1, text.size(), in.fp());
        rewind(in.fp());
        return api_restore_entity_list(in.fp(), 1, back).error_number();
    }
    // Skips null and deleted entries, so index i counts the remaining entities and may differ from
    // the position in the list.
    static std::vector<ENTITY *> live(ENTITY_LIST const &list) {
        std::vector<ENTITY *> v;
        for (int i = 0; i < list.count(); ++i)
            if (list[i] && list[i] != LIST_ENTRY_DELETED)
                v.push_back(list[i]);
        return v;
    }
    static void lose(ENTITY *e) {
        operation([&] { e->lose(); });
    }
    // Asks the entity's current handle for its arguments and fills in count; the shader name and
    // argument names are dropped.
    static Render_Arg *args_of(RH_ENTITY *e, Shader_Type kind, int &count) {
        char const *name = nullptr, **names = nullptr;
        Render_Arg *args = nullptr;
        pi_get_husk_shader_arguments(e->handle(), kind, name, count, names, args);
        return args;
    }
    // Looks through the warnings gathered so far; tests call init_warnings() beforehand so that
    // earlier ones cannot satisfy the check.
    static bool warned(int error) {
        int *w = nullptr;
        int const n = get_warnings(w);
        for (int i = 0; i < n; ++i)
            if (w[i] == error)
                return true;
        return false;
    }
};

TEST_F(RenderEntities, ALightSavesItsShaderAndEveryArgumentInTableOrder) {
    RH_LIGHT *spot = nullptr;
    operation([&] { spot = new RH_LIGHT("spot"); });
    std::string const r = records(saved(spot));
    // After $-1 comes the form number, 4 for full shader data. Then the shader name and its
    // arguments follow, each name led by its length and each value by its tag: 9 intensity -2 1 is
    // a nine-character name with the real 1. The text holds no argument count for the twelve
    // arguments.
    std::string const expected = "rh_light-rh_entity $-1 4 4 spot 9 intensity -2 1 5 color -4 1 1 1 8 location "
                                 "-5 0 0 1 2 to -5 0 0 0 8 fall off -7 0 10 cone angle -2 60 16 cone delta angle -2 "
                                 "5 17 beam distribution -2 2 7 shadows -6 0 17 shadow resolution -1 256 14 shadow "
                                 "quality -1 4 15 shadow softness -2 1 #";
    EXPECT_EQ(r.substr(0, r.find('\n')), expected);
    lose(spot);
}

TEST_F(RenderEntities, AMaterialSavesItsFourBlocksColourReflectanceDisplacementTransparency) {
    RH_MATERIAL *m = nullptr;
    operation([&] { m = new RH_MATERIAL(pi_create_state()); });
    std::string const r = records(saved(m));
    // Four blocks, each a shader name and its arguments: plain with a colour, phong with five
    // arguments, and twice none, which has no arguments.
    std::string const expected = "rh_material-rh_entity $-1 4 5 plain 5 color -4 1 1 1 5 phong 14 ambient factor "
                                 "-2 1 14 diffuse factor -2 0.75 15 specular factor -2 0.5 8 exponent -2 10 14 "
                                 "specular color -4 1 1 1 4 none 4 none #";
    EXPECT_EQ(r.substr(0, r.find('\n')), expected);
    lose(m);
}

TEST_F(RenderEntities, EveryKindRestoresWhatItSaved) {
    std::vector<RH_ENTITY *> made;
    operation([&] {
        auto *light = new RH_LIGHT("point");
        // Changed arguments make a restore that merely rebuilt each shader by name fail the text
        // comparison.
        Render_Arg colour(Render_Color(0.25, 0.5, 1));
        pi_set_husk_shader_argument(light->handle(), LIGHT_SHADER, "color", &colour);
        auto *m = new RH_MATERIAL(pi_create_state());
        pi_set_component(m->handle(), COLOR_SHADER, "wrapped image");
        Render_Arg file("oak.lwi");
        pi_set_husk_shader_argument(m->handle(), COLOR_SHADER, "file name", &file);
        made = {light, m, new RH_BACKGROUND("graduated"), new RH_FOREGROUND("fog"),
                new RH_TEXTURE_SPACE("cylindrical")};
    });
    ENTITY_LIST list;
    for (RH_ENTITY *e : made)
        list.add(e);
    std::string const text = saved(list);
    ENTITY_LIST back;
    ASSERT_EQ(restored(text, back), 0);
    ASSERT_EQ(live(back).size(), made.size());
    // Saving the restored list must give the same records again; the header is cut off because it
    // holds a timestamp.
    EXPECT_EQ(records(saved(back)), records(text));
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(live(back)[i]->identity(), made[i]->identity());
        // Each restored entity has a handle of its own, which is why both sets are lost separately
        // below.
        EXPECT_NE(static_cast<RH_ENTITY *>(live(back)[i])->handle(), made[i]->handle());
    }
    for (ENTITY *e : live(back))
        lose(e);
    for (RH_ENTITY *e : made)
        lose(e);
}

TEST_F(RenderEntities, EntitiesWithoutRendererDataAndEnvironmentMapsRoundTrip) {
    RH_LIGHT *nothing = nullptr;
    RH_ENVIRONMENT_MAP *map = nullptr;
    operation([&] {
        // An unknown shader name still makes an entity, one without a handle. It saves as form 0
        // with nothing behind it.
        nothing = new RH_LIGHT("no such light");
        map = new RH_ENVIRONMENT_MAP(nullptr, 0);
    });
    ASSERT_FALSE(nothing->check_handle());
    ENTITY_LIST list;
    list.add(nothing);
    list.add(map);
    testing::internal::CaptureStderr();
    std::string const text = saved(list);
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("<RENDER ENTITY ENVIRONMENT MAP not supported>\n"), std::string::npos);
    EXPECT_NE(records(text).find("rh_light-rh_entity $-1 0 #"), std::string::npos) << text;
    // Cleared after the save, so RH_IE_EMAP_SAVRES below must come from the restore.
    init_warnings();
    ENTITY_LIST back;
    ASSERT_EQ(restored(text, back), 0);
    ASSERT_EQ(live(back).size(), 2u);
    EXPECT_FALSE(static_cast<RH_ENTITY *>(live(back)[0])->check_handle());
    EXPECT_FALSE(static_cast<RH_ENTITY *>(live(back)[1])->check_handle());
    EXPECT_TRUE(warned(RH_IE_EMAP_SAVRES));
    for (ENTITY *e : live(back))
        lose(e);
    lose(nothing);
    lose(map);
}

TEST_F(RenderEntities, OlderFormsRestoreWithDefaultsThroughTheStandardSetters) {
    // A handwritten file: the third number of the first line equals the number of records, 2 here
    // and 1 in the hook test. Form 2 is the older layout, with bare values and no argument names.
    std::string const head = "300 0 2 0           \n7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 21 21:00:00 2026 \n"
                             "-1 9.999999999999999547e-07 1.000000000000000036e-10 \n";
    std::string const file = head + "rh_light-rh_entity $-1 2 5 point 0.5 1 0 0 0 0 9 #\n" +
                             "rh_material-rh_entity $-1 2 1 0 0 1 1 0.5 7 #\nEnd-of-OBRI-data\n";
    ENTITY_LIST back;
    testing::internal::CaptureStdout();
    int const error = restored(file, back);
    std::string const out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(error, 0);
    EXPECT_EQ(out, "STD!  called pi_set_standard_light\nSTD!  called pi_set_standard_state\n");
    ASSERT_EQ(live(back).size(), 2u);
    auto *light = static_cast<RH_ENTITY *>(live(back)[0]);
    int count = 0;
    Render_Arg *args = args_of(light, LIGHT_SHADER, count);
    ASSERT_EQ(count, 8);
    EXPECT_EQ((double)args[0], 1.0);  // the default, not the saved 0.5
    auto const *state = static_cast<PdbMaterial *>(static_cast<RH_ENTITY *>(live(back)[1])->handle());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->exponent, 10.0);
    for (ENTITY *e : live(back))
        lose(e);
}

TEST_F(RenderEntities, AnUnknownMaterialComponentWarnsAndTheNextRecordStillReads) {
    RH_MATERIAL *m = nullptr;
    RH_LIGHT *light = nullptr;
    operation([&] {
        m = new RH_MATERIAL(pi_create_state());
        light = new RH_LIGHT("ambient");
    });
    ENTITY_LIST list;
    list.add(m);
    list.add(light);
    std::string text = saved(list);
    // The search text includes the following argument name to hit the colour block; replacing
    // seven characters by seven keeps the length prefix 5 right for zebra, so the file still
    // parses and just the name is unknown.
    size_t const at = text.find("5 plain 5 color");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "5 zebra");
    init_warnings();
    ENTITY_LIST back;
    ASSERT_EQ(restored(text, back), 0);
    EXPECT_TRUE(warned(UNKNOWN_COLOR_MATERIAL));
    ASSERT_EQ(live(back).size(), 2u);
    // The light after the changed material must come back with its two ambient arguments, which
    // shows that the reader kept its place.
    ASSERT_TRUE(is_RH_LIGHT(live(back)[1]));
    int count = 0;
    args_of(static_cast<RH_ENTITY *>(live(back)[1]), LIGHT_SHADER, count);
    EXPECT_EQ(count, 2);
    char const *name = nullptr;
    pi_get_shader_name(static_cast<RH_ENTITY *>(live(back)[0])->handle(), REFLECTANCE_SHADER, name);
    EXPECT_STREQ(name, "phong");
    for (ENTITY *e : live(back))
        lose(e);
    lose(m);
    lose(light);
}

// ---- the external hooks

RH_ENTITY *hook_source = nullptr;
int saves_seen = 0;
int count_save(RH_ENTITY *) { return ++saves_seen; }
RH_ENTITY *give_source(RH_ENTITY *) { return hook_source; }

TEST_F(RenderEntities, WithBothHooksOnlyTheIdIsSavedAndTheHandleComesFromTheHook) {
    RH_LIGHT *light = nullptr;
    operation([&] { light = new RH_LIGHT("eye"); });
    // One hook alone: the render data is saved.
    RH_ENTITY::set_external_funcs(count_save, nullptr);
    EXPECT_NE(records(saved(light)).find(" 4 3 eye "), std::string::npos);
    EXPECT_EQ(saves_seen, 0);
    RH_ENTITY::set_external_funcs(count_save, give_source);
    std::string const head = "300 0 1 0           \n7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 21 21:00:00 2026 \n"
                             "-1 9.999999999999999547e-07 1.000000000000000036e-10 \n";
    std::string const text = saved(light);
    // Form 1 holds just the id, -1 for a light that was given none.
    EXPECT_NE(records(text).find("rh_light-rh_entity $-1 1 -1 #"), std::string::npos) << text;
    EXPECT_EQ(saves_seen, 1);
    // A positive id on restore takes the handle of the entity the hook gives, and loses it.
    operation([&] { hook_source = new RH_LIGHT("distant"); });
    void *const taken = hook_source->handle();
    ENTITY_LIST back;
    ASSERT_EQ(restored(head + "rh_light-rh_entity $-1 1 7 #\nEnd-of-OBRI-data\n", back), 0);
    ASSERT_EQ(live(back).size(), 1u);
    auto *restored_light = static_cast<RH_ENTITY *>(live(back)[0]);
    // The handle moves rather than being copied: the restored light has the same pointer and the
    // source is left with null, so one owner remains.
    EXPECT_EQ(restored_light->handle(), taken);
    EXPECT_EQ(restored_light->id(), 7);
    EXPECT_EQ(hook_source->handle(), nullptr);
    RH_ENTITY::set_external_funcs(nullptr, nullptr);
    lose(restored_light);
    lose(light);
    hook_source = nullptr;
}

// ---- copies and history

TEST_F(RenderEntities, EachRecordedStateOwnsItsDataAndRollsWithIt) {
    RH_LIGHT *light = nullptr;
    operation([&] { light = new RH_LIGHT("point"); });
    // Closes the state holding the new light, so the roll back undoes the change and not the
    // creation.
    note_state();
    operation([&] {
        // backup() comes before the change: it leaves the old state with its own data, and the
        // setter then writes to the current handle. Without it the roll back could not bring 1.0
        // back.
        light->backup();
        Render_Arg brighter(3.0);
        pi_set_husk_shader_argument(light->handle(), LIGHT_SHADER, "intensity", &brighter);
    });
    note_state();
    int count = 0;
    EXPECT_EQ((double)args_of(light, LIGHT_SHADER, count)[0], 3.0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    // args_of() asks again after each roll, since an array fetched earlier belongs to another
    // state's data.
    EXPECT_EQ((double)args_of(light, LIGHT_SHADER, count)[0], 1.0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    EXPECT_EQ((double)args_of(light, LIGHT_SHADER, count)[0], 3.0);
    lose(light);
}

TEST_F(RenderEntities, AListCopyHasNoIdAndIsInactive) {
    RH_LIGHT *light = nullptr;
    operation([&] {
        light = new RH_LIGHT("spot");
        // Set so that the 0 in the copies is a reset and not the starting value.
        light->active(1);
    });
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(light, copy).ok());
    ASSERT_TRUE(is_RH_LIGHT(copy));
    auto *c = static_cast<RH_LIGHT *>(copy);
    EXPECT_EQ(c->id(), -1);
    EXPECT_EQ(c->active_state(), 0);
    EXPECT_NE(c->handle(), light->handle());
    int count = 0;
    args_of(c, LIGHT_SHADER, count);
    EXPECT_EQ(count, 12);
    RH_LIGHT *from_pointer = nullptr;
    operation([&] { from_pointer = new RH_LIGHT(light); });
    EXPECT_EQ(from_pointer->active_state(), 0);
    EXPECT_NE(from_pointer->handle(), light->handle());
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (ENTITY *e : {copy, (ENTITY *)from_pointer, (ENTITY *)light})
        lose(e);
}

TEST_F(RenderEntities, SelectionsFollowRollsAndDeletions) {
    RH_LIGHT *light = nullptr;
    RH_BACKGROUND *background = nullptr;
    operation([&] {
        light = new RH_LIGHT("ambient");
        background = new RH_BACKGROUND("plain");
    });
    // Creation and selection are separate states; one roll back therefore removes the selection
    // while both entities still exist.
    note_state();
    operation([&] {
        ENTITY_LIST lights;
        lights.add(light);
        rh_set_light_list(lights);
        rh_set_background(background);
    });
    note_state();
    ENTITY_LIST now;
    rh_get_light_list(now);
    EXPECT_EQ(now.lookup(light), 0);
    EXPECT_EQ(current_background, background);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    ENTITY_LIST after_back;
    rh_get_light_list(after_back);
    EXPECT_EQ(live(after_back).size(), 0u);
    EXPECT_EQ(current_background, nullptr);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    ENTITY_LIST again;
    rh_get_light_list(again);
    EXPECT_EQ(again.lookup(light), 0);
    EXPECT_EQ(current_background, background);
    // Losing the current background makes none current; losing a light takes it off the list.
    lose(background);
    EXPECT_EQ(current_background, nullptr);
    lose(light);
    ENTITY_LIST last;
    rh_get_light_list(last);
    EXPECT_EQ(live(last).size(), 0u);
}

// ---- debug output

TEST_F(RenderEntities, DebugLinesNameTheShaderAndEachArgument) {
    RH_LIGHT *spot = nullptr;
    operation([&] {
        spot = new RH_LIGHT("spot");
        // A fall-off value for which no line is printed; the search for fall off at the end must
        // come up empty.
        Render_Arg two((Fall_Off_Type)2);
        pi_set_husk_shader_argument(spot->handle(), LIGHT_SHADER, "fall off", &two);
    });
    captured_file out;
    spot->debug_ent(out.fp());
    std::string const text = out.text();
    // Names are cut or padded to 16 characters: shadow resolution has 17 and loses its n.
    for (char const *line : {"\tExternal Id     : -1\n", "\tShader          : spot\n",
                             "\tcolor           : red = 1 green = 1 blue = 1\n",
                             "\tlocation        : ( 0, 0, 1 )\n", "\tshadows         : Off\n",
                             "\tshadow resolutio: 256\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("fall off"), std::string::npos) << text;
    lose(spot);
}

TEST(RenderArgDebug, OneLinePerTag) {
    double const xyz[3] = {1, 2, 3};
    // Each row pairs an argument with its exact line. A null string prints as (null), and fall-off
    // 2 prints nothing, not even a newline.
    struct debug_case {
        Render_Arg arg;
        char const *line;
    } const cases[] = {
        {Render_Arg(7), " int 7\n"},
        {Render_Arg(0.5), " real 0.500000\n"},
        {Render_Arg("oak"), " string oak\n"},
        {Render_Arg(static_cast<char const *>(nullptr)), " string (null)\n"},
        {Render_Arg(Render_Color(0.25, 0.5, 1)), " color r 0.25 g 0.5 b 1 \n"},
        {Render_Arg(xyz), " vector 1.000000 2.000000 3.000000 \n"},
        {Render_Arg(Off), " on_off -> OFF\n"},
        {Render_Arg(On), " on_off -> ON\n"},
        {Render_Arg(FALL_OFF_INVERSE_SQUARED), " fall_off : inverse squared\n"},
        {Render_Arg((Fall_Off_Type)2), ""},
        {Render_Arg(), " undefined\n"},
    };
    for (debug_case const &k : cases) {
        captured_file out;
        k.arg.debug(out.fp());
        EXPECT_EQ(out.text(), k.line);
    }
}

}  // namespace

namespace {

// Reuses the fixture above: the unnamed namespaces of one source file are a single namespace, so
// RenderEntities and operation() are visible here.
class RenderChecks : public RenderEntities {};

int raised(std::function<void()> f) { return obri_test::trapped(f); }

TEST_F(RenderChecks, EachCheckRaisesItsError) {
    RH_LIGHT *light = nullptr;
    RH_MATERIAL *m = nullptr;
    operation([&] {
        light = new RH_LIGHT("point");
        m = new RH_MATERIAL(pi_create_state());
    });
    // A light has no colour shader, so the entity exists but does not suit the shader type; a null
    // entity is a different error.
    EXPECT_EQ(raised([&] { rh_check_shader(light, COLOR_SHADER); }), RH_IE_ENTITY_MISMATCH);
    EXPECT_EQ(raised([&] { rh_check_shader(nullptr, LIGHT_SHADER); }), RH_IE_BAD_HANDLE);
    EXPECT_EQ(raised([&] { rh_check_shader(light, LIGHT_SHADER); }), 0);
    EXPECT_EQ(raised([&] { rh_check_shader(m, REFLECTANCE_SHADER); }), 0);
    EXPECT_EQ(raised([&] { rh_check_shader_type(LIGHT_SHADER, "Point"); }), RH_IE_UNKN_SHADER);
    EXPECT_EQ(raised([&] { rh_check_shader_type(LIGHT_SHADER, "point"); }), 0);
    EXPECT_EQ(raised([&] { rh_check_shader_type(ENVIRONMENT_MAP_SHADER, "anything"); }), 0);
    Render_Arg out;
    // On success the argument is copied into out; 4 is the same default that the spot record
    // shows.
    EXPECT_EQ(raised([&] { rh_check_shader_arg(light, LIGHT_SHADER, "shadow quality", &out); }), 0);
    EXPECT_EQ((int)out, 4);
    // Cone angle belongs to the spot light, not to this point light.
    EXPECT_EQ(raised([&] { rh_check_shader_arg(light, LIGHT_SHADER, "cone angle", &out); }), RH_IE_UNKN_ARG);
    // The tag must match exactly: the integer 2 is not turned into the real that intensity takes,
    // whereas 2.0 passes.
    EXPECT_EQ(raised([&] { rh_check_shader_value(light, LIGHT_SHADER, "intensity", Render_Arg(2)); }),
              RH_IE_ARG_MISMATCH);
    EXPECT_EQ(raised([&] { rh_check_shader_value(light, LIGHT_SHADER, "intensity", Render_Arg(2.0)); }), 0);
    EXPECT_EQ(raised([&] { rh_check_material(nullptr); }), RH_IE_BAD_HANDLE);
    EXPECT_EQ(raised([&] { rh_check_material(m); }), 0);
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    EXPECT_EQ(raised([&] { rh_get_light_args(nullptr, name, count, names, args); }), RH_IE_BAD_HANDLE);
    EXPECT_EQ(rh_get_reflect_comp(m, name, count, names, args), 1);
    EXPECT_STREQ(name, "phong");
    EXPECT_EQ(rh_get_light_types(count, names), 1);
    EXPECT_STREQ(names[4], "spot");
    lose(light);
    lose(m);
}

}  // namespace

namespace {

// A copied pixmap descriptor must own duplicates of its six faces, so that both can be deleted.
TEST(EnvironmentDescriptors, APixmapCopyHasBlocksOfItsOwn) {
    unsigned char *faces[6];
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        widths[i] = 2;
        // Heights 1 to 6 and fill bytes 10 to 15 differ per face, so swapped faces or a wrong size
        // show up. Face 5 has 3 * 2 * 6 = 36 bytes.
        heights[i] = 1 + i;
        faces[i] = new unsigned char[(size_t)3 * widths[i] * heights[i]];
        memset(faces[i], 10 + i, (size_t)3 * widths[i] * heights[i]);
    }
    // The descriptor takes over the blocks in faces: the test never frees them itself.
    auto *pixmap = new RH_PIX_ENV_DESC(faces, 3, widths, heights);
    RH_ENV_DESC *copy = pixmap->new_copy();
    ASSERT_STREQ(copy->name(), "Pixmap Environment");
    auto *pixmap_copy = static_cast<RH_PIX_ENV_DESC *>(copy);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(pixmap_copy->face(i), pixmap->face(i));
        EXPECT_EQ(memcmp(pixmap_copy->face(i), pixmap->face(i), (size_t)3 * widths[i] * heights[i]), 0);
    }
    // Each frees its own blocks (the sanitizer build sees any double free).
    delete pixmap;
    delete copy;
    // The debug lines print the blocks' addresses as pointers.
    captured_file out;
    RH_APP_ENV_DESC app(faces, 3, widths, heights, nullptr);
    app.debug_details(out.fp());
    EXPECT_NE(out.text().find("\tType            : Application Environment\n"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find("0: width    2 height    1  data 0x"), std::string::npos) << out.text();
}

}  // namespace
