/*
 * Exercises the render husk's operations: making, copying and deleting render entities, setting
 * their arguments, hanging materials on faces, converting arguments and working out transforms.
 * The fixture starts the renderer, registers a callback that counts notifications in the shared
 * variable told, and builds a unit block moved 5 along x, which is where the fives in the
 * transform tests come from. Most changes to entities run inside operation(); where an entity must
 * be freed at once, logging is switched off instead. Tear-down clears the current render settings
 * first, then removes the renderers, and shuts rendering down after the body is gone.
 */
#include "renderkit/entities/rh_operations.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/material_shortcuts.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/render_start.h"
#include "renderkit/intrface/rh_errors.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using entity_test::captured_file;
using entity_test::operation;

// Counts what the renderer is told, and makes environments it counts too.
struct counts {
    // Set back to zero by assigning a fresh counts(), in SetUp and again wherever a test wants to
    // count from a certain call on.
    int foreground = 0, background = 0, lights = 0, made = 0, deleted = 0;
};
counts told;

// The library calls these overrides when the current foreground, background or light list changes,
// or when it needs an environment. Just totals are kept, so made minus deleted is the number of
// environments still held.
class counting_renderer : public rbase_callback {
    // Used for its address alone: it serves as a non-null handle, the same one for every
    // environment this object makes.
    int environment_ = 0;

public:
    void update_current_foreground() override { ++told.foreground; }
    void update_current_background() override { ++told.background; }
    void update_active_light_list() override { ++told.lights; }
    void *create_cube_env(unsigned char **, int, int *, int *, cube_image_fn) override {
        ++told.made;
        return &environment_;
    }
    void delete_env(void *) override { ++told.deleted; }
};

class RenderOperations : public ModellerTest {
protected:
    obri_test::block_body block;
    // The library is started before a callback is added, and told is zeroed before the new
    // renderer can count. The block is built from 0 to 1 and then gets a body transform of 5 along
    // x, the value that rh_get_entity_transf finds again.
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
        told = counts();
        // The pointer is not kept; TearDown reaches the renderer again through rbase_renderers().
        add_rbase_cb(new counting_renderer);
        operation([&] { block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
        ASSERT_TRUE(api_apply_transf(block.body, translate_transf(vector(5, 0, 0))).ok());
    }
    // Lights, materials and foregrounds that a test has made are not dealt with here: each test
    // loses or deletes its own.
    void TearDown() override {
        rh_set_background(nullptr);
        rh_set_foreground(nullptr);
        rh_set_environment_map(nullptr);
        ENTITY_LIST none;
        rh_save_light_list(none);
        // Asks for the first renderer anew in each round, because removing one changes the list
        // being walked.
        while (toolkit_callback *cb = rbase_renderers().first())
            remove_rbase_cb(static_cast<rbase_callback *>(cb));
        outcome const gone = api_del_entity(block.body);
        EXPECT_TRUE(gone.ok()) << find_err_ident(gone.error_number());
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    static void lose(ENTITY *e) {
        operation([&] { e->lose(); });
    }
    // Takes args[0] as the intensity, which holds because each light shader listed in
    // shader_database_test.cpp has "intensity" as its first argument.
    static double intensity(RH_LIGHT *light) {
        char const *name = nullptr, **names = nullptr;
        int count = 0;
        Render_Arg *args = nullptr;
        rh_get_light_args(light, name, count, names, args);
        return args[0];
    }
};

// A copy keeps the id of its source but has a renderer handle of its own, so deleting the original
// leaves the copy usable and it has to be lost separately at the end.
TEST_F(RenderOperations, MakingCopyingAndDeleting) {
    RH_FOREGROUND *fog = nullptr;
    operation([&] { EXPECT_EQ(rh_create_foreground("fog", fog), 1); });
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->active_state(), 0);
    // A non-null address that is never read through. The null found afterwards must therefore have
    // been written by the failed call.
    RH_LIGHT *none = reinterpret_cast<RH_LIGHT *>(&told);
    int error = 0;
    // Names are matched with their case, so "Spot" is unknown while "spot" exists. The trap sits
    // inside the operation, so the raise is caught before it reaches operation().
    operation([&] { error = obri_test::trapped([&] { rh_create_light("Spot", none); }); });
    EXPECT_EQ(error, RH_IE_CRT_FAIL);
    EXPECT_EQ(none, nullptr);
    RH_LIGHT *copy = nullptr;
    EXPECT_EQ(obri_test::trapped([&] { rh_copy_light(nullptr, copy); }), RH_IE_BAD_HANDLE);
    RH_FOREGROUND *fog_copy = nullptr;
    operation([&] { EXPECT_EQ(rh_copy_foreground(fog, fog_copy), 1); });
    EXPECT_EQ(fog_copy->id(), fog->id());
    EXPECT_NE(fog_copy->handle(), fog->handle());
    // Deleting the current foreground makes none current, and says so once.
    operation([&] { rh_set_foreground(fog); });
    // Zeroed after the foreground is set, so that just the notification from the deletion is
    // counted.
    told = counts();
    operation([&] { rh_delete_foreground(fog); });
    EXPECT_EQ(current_foreground, nullptr);
    EXPECT_EQ(told.foreground, 1);
    // Null is accepted and gives 1.
    EXPECT_EQ(rh_delete_foreground(nullptr), 1);
    lose(fog_copy);
}

// The intensity starts at its default 1, is set to 0.5, survives a refused change and returns to 1
// when history is rolled back.
TEST_F(RenderOperations, ArgumentsAreSetByNameAndTypeAndRollBack) {
    RH_LIGHT *light = nullptr;
    operation([&] { rh_create_light("point", light); });
    // Closes a state after the creation. The change to 0.5 and the refused attempt get a state
    // each, so rolling back two undoes both and still leaves the light in existence.
    note_state();
    operation([&] { EXPECT_EQ(rh_set_light_arg(light, "intensity", Render_Arg(0.5)), 1); });
    note_state();
    EXPECT_EQ(intensity(light), 0.5);
    // The literal 2 makes an integer argument, while "intensity" is a real. It is not converted
    // but refused with 0.
    operation([&] { EXPECT_EQ(rh_set_light_arg(light, "intensity", Render_Arg(2)), 0); });
    EXPECT_EQ(intensity(light), 0.5);
    note_state();
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -2), -2);
    EXPECT_EQ(intensity(light), 1.0);
    // A component name the table lacks leaves the component; the result is still 1.
    RH_MATERIAL *m = nullptr;
    operation([&] { rh_create_material(m); });
    operation([&] { EXPECT_EQ(rh_set_color_comp(m, "no such shader"), 1); });
    char const *name = nullptr;
    pi_get_shader_name(m->handle(), COLOR_SHADER, name);
    EXPECT_STREQ(name, "plain");
    lose(light);
    lose(m);
}

// The given list ends up with a, the place of the removed c, b and the material m. Neither the
// removed entry nor the material may reach the light list, which leaves a and b in that order.
TEST_F(RenderOperations, TheLightListHoldsOnlyLiveLights) {
    RH_LIGHT *a = nullptr, *b = nullptr, *c = nullptr;
    RH_MATERIAL *m = nullptr;
    operation([&] {
        rh_create_light("ambient", a);
        rh_create_light("eye", b);
        rh_create_light("point", c);
        rh_create_material(m);
    });
    ENTITY_LIST given;
    given.add(a);
    given.add(c);
    given.add(b);
    given.remove(c);
    given.add(m);
    operation([&] { rh_set_light_list(given); });
    ENTITY_LIST got;
    // The output list already has an entry, which shows that rh_get_light_list does not clear it:
    // one old entry and two lights make 3.
    got.add(m);
    rh_get_light_list(got);
    ASSERT_EQ(got.count(), 3);
    EXPECT_EQ(got[0], m);  // appended after what was there
    EXPECT_EQ(got[1], a);
    EXPECT_EQ(got[2], b);
    EXPECT_EQ(a->active_state(), 1);
    EXPECT_EQ(c->active_state(), 0);
    // One call gives one notification, however many lights the list has.
    EXPECT_EQ(told.lights, 1);
    // A light left out keeps its flag.
    ENTITY_LIST only_b;
    only_b.add(b);
    operation([&] { rh_set_light_list(only_b); });
    // So the flag cannot be used to tell whether a light is in the current list.
    EXPECT_EQ(a->active_state(), 1);
    // The casts give the braced list a single element type; light and material pointers mixed
    // would not compile.
    for (ENTITY *e : {(ENTITY *)a, (ENTITY *)b, (ENTITY *)c, (ENTITY *)m})
        lose(e);
}

// With current_lights null, rh_roll_add_light has to make the list itself. The light then sits at
// index 0, its first place.
TEST_F(RenderOperations, ARollAddsALightBeforeAnyListExists) {
    // Deletes the list and also sets the global to null, so the call meets no list at all instead
    // of an empty one or a dangling pointer.
    delete current_lights;
    current_lights = nullptr;
    RH_LIGHT *light = nullptr;
    operation([&] { rh_create_light("ambient", light); });
    EXPECT_EQ(rh_roll_add_light(light), 1);
    ASSERT_NE(current_lights, nullptr);
    EXPECT_EQ(current_lights->lookup(light), 0);
    // Taken out before it is lost, so that the list does not go on pointing to a lost light.
    rh_roll_remove_light(light);
    lose(light);
}

// Sidedness first, then the three answers of rh_get_material: no material gives 1 and null, a
// material without renderer data gives 0 with the output set, and a freed material reads like none
// again.
TEST_F(RenderOperations, RenderPropertiesGoThroughTheAttribute) {
    FACE *f = block.faces[0];
    operation([&] { rh_set_sides(f, 7); });
    int sides = -1;
    rh_get_sidedness(f, sides);
    EXPECT_EQ(sides, 7);
    ENTITY_LIST faces;
    faces.add(f);
    faces.add(block.faces[1]);
    // The same 7 that the single-face call kept as it was ends up as 0 on face 1 when it goes
    // through the list call.
    operation([&] { rh_set_sidedness(faces, 7); });
    rh_get_sidedness(block.faces[1], sides);
    EXPECT_EQ(sides, 0);
    // Face 2 was in neither call and reads 0 as well.
    rh_get_sidedness(block.faces[2], sides);
    EXPECT_EQ(sides, 0);
    // Starts non-null so that the null below must come from the call. The result 1 does not mean
    // that there is a material.
    RH_MATERIAL *m = reinterpret_cast<RH_MATERIAL *>(&told);
    EXPECT_EQ(rh_get_material(f, m), 1);
    EXPECT_EQ(m, nullptr);
    // A material without renderer data: the output is set, the result 0.
    // Unrecorded, so that it can be freed at once below.
    RH_MATERIAL *empty = nullptr;
    {
        logging_off_scope unrecorded;
        // The cast turns nullptr into a void pointer, which picks the constructor that takes
        // renderer data.
        empty = new RH_MATERIAL(static_cast<void *>(nullptr));
    }
    operation([&] { rh_set_entity_material(f, empty); });
    EXPECT_EQ(rh_get_material(f, m), 0);
    EXPECT_EQ(m, empty);
    // A material that is freed (at once, unrecorded) reads as none.
    {
        logging_off_scope unrecorded;
        empty->lose();
    }
    EXPECT_EQ(rh_get_material(f, m), 1);
    EXPECT_EQ(m, nullptr);
}

// The shortcuts work on the arguments of whichever shader the material has, and change the shader
// when it cannot hold the value. The first values read are the defaults of "plain" and "phong":
// white, then 1, 0.75, 0.5 and 10.
TEST_F(RenderOperations, MaterialShortcuts) {
    RH_MATERIAL *m = nullptr;
    operation([&] { rh_create_material(m); });
    double r = 0, g = 0, b = 0, a = 0, d = 0, s = 0, e = 0, t = -1;
    ASSERT_EQ(rh_get_material_color(m, r, g, b), 1);
    EXPECT_EQ(r + g + b, 3.0);
    ASSERT_EQ(rh_get_material_reflection(m, a, d, s, e), 1);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(d, 0.75);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 10.0);
    // A new material has the transparency shader "none", so there is no value to give.
    EXPECT_EQ(rh_get_material_transparency(m, t), 0);
    char const *file = nullptr;
    EXPECT_EQ(rh_get_material_texture_name(m, file), 0);
    // Setting a value moves the component from "none" to "plain". That shader has just a colour
    // argument, so the 0.25 has to be carried by the colour.
    operation([&] { EXPECT_EQ(rh_set_material_transparency(m, 0.25), 1); });
    char const *name = nullptr;
    pi_get_shader_name(m->handle(), TRANSPARENCY_SHADER, name);
    EXPECT_STREQ(name, "plain");
    ASSERT_EQ(rh_get_material_transparency(m, t), 1);
    EXPECT_DOUBLE_EQ(t, 0.25);
    // Switching the status off is enough to make the getter give 0 and leave t alone.
    operation([&] { rh_set_transp_status(m, 0); });
    t = -1;
    EXPECT_EQ(rh_get_material_transparency(m, t), 0);
    EXPECT_EQ(t, -1);
    // "metal" has no diffuse factor and no exponent: it ends as "phong" with all four.
    operation([&] {
        rh_set_reflect_comp(m, "metal");
        EXPECT_EQ(rh_set_material_reflection(m, 0.1, 0.2, 0.3, 4), 1);
    });
    pi_get_shader_name(m->handle(), REFLECTANCE_SHADER, name);
    EXPECT_STREQ(name, "phong");
    ASSERT_EQ(rh_get_material_reflection(m, a, d, s, e), 1);
    EXPECT_EQ(d, 0.2);
    EXPECT_EQ(e, 4.0);
    // A writable array, so that it can be overwritten after the call. The material still reads
    // "oak.lwi" and so holds its own copy.
    char texture[] = "oak.lwi";
    operation([&] { EXPECT_EQ(rh_set_material_texture_name(m, texture), 1); });
    strcpy(texture, "xxx.lwi");
    ASSERT_EQ(rh_get_material_texture_name(m, file), 1);
    EXPECT_STREQ(file, "oak.lwi");
    // The file name needed a shader with such an argument, so the colour component is no longer
    // "plain".
    pi_get_shader_name(m->handle(), COLOR_SHADER, name);
    EXPECT_STREQ(name, "wrapped image");
    lose(m);
}

// Flattening writes one tag for each argument and a run of doubles: 1 for On, then 1, 2, 3 for the
// vector, then 5 for the fall-off. Rebuilding reads the tags to know how many doubles belong to
// each argument.
TEST(RenderConversions, ArgumentsFlattenAndRebuild) {
    double const xyz[3] = {1, 2, 3};
    Render_Arg args[3] = {Render_Arg(On), Render_Arg(xyz), Render_Arg(FALL_OFF_INVERSE_SQUARED)};
    int tags[3];
    // Room for three arguments of three doubles each; this case fills five.
    double values[9];
    int count = 0;
    rh_cvt_from_render_args(3, args, tags, count, values);
    EXPECT_EQ(std::vector<int>(tags, tags + 3), (std::vector<int>{-6, -5, -7}));
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::vector<double>(values, values + 5), (std::vector<double>{1, 1, 2, 3, 5}));
    Render_Arg back[3];
    rh_cvt_to_render_args(3, tags, values, back);
    EXPECT_EQ((int)back[0], 1);
    // The vector starts at values[1], after the one value for On, so its last component is
    // values[3].
    EXPECT_EQ(((double *)back[1])[2], 3.0);
    EXPECT_EQ((int)back[2], 5);
    // A string's whole address travels (a heap address needs more than 32 bits here).
    char *text = new char[4];
    strcpy(text, "abc");
    // With a lower address a pointer cut to 32 bits would pass unnoticed, so the test stops
    // instead.
    ASSERT_GT((uintptr_t)text, (uintptr_t)1 << 32);
    Render_Arg s(static_cast<char const *>(text));
    rh_cvt_from_render_args(1, &s, tags, count, values);
    Render_Arg s_back;
    rh_cvt_to_render_args(1, tags, values, &s_back);
    // Compares pointers: no text is copied on the way, and the buffer is freed once, by the test.
    EXPECT_EQ((char const *)s_back, text);
    delete[] text;
    // Integers out of range are clamped; a non-finite value gives 0.
    int int_tags[3] = {-1, -1, -1};
    double wild[3] = {1e300, -1e300, NAN};
    Render_Arg ints[3];
    rh_cvt_to_render_args(3, int_tags, wild, ints);
    EXPECT_EQ((int)ints[0], INT32_MAX);
    EXPECT_EQ((int)ints[1], INT32_MIN);
    EXPECT_EQ((int)ints[2], 0);
    // Length 4 from two characters gives "ab", two zero bytes and the terminator, five bytes in
    // all. The caller frees them with delete[].
    char *copy = rh_cvt_to_cstring(4, "ab");
    EXPECT_EQ(std::string(copy, 5), std::string("ab\0\0\0", 5));
    delete[] copy;
    EXPECT_EQ(rh_cvt_to_cstring(-1, "ab"), nullptr);
}

// A face leads to its body's transform. An edge gives 0, and so does a shell that belongs to no
// body.
TEST_F(RenderOperations, TheBodyTransformUnderAnEntity) {
    transf t;
    ASSERT_EQ(rh_get_entity_transf(block.faces[0], t), 1);
    EXPECT_EQ(t.translation().x(), 5.0);
    EXPECT_EQ(rh_get_entity_transf(block.edges[0], t), 0);
    SHELL *loose = nullptr;
    operation([&] { loose = new SHELL(nullptr, nullptr, nullptr); });
    EXPECT_EQ(rh_get_entity_transf(loose, t), 0);
    lose(loose);
}

// Takes the attribute through construction, a move of its owner, save and restore, split and
// merge. The steps build on each other: the attributes made on face 0, the body and face 2 are the
// ones saved, and face 0 later serves as the source for split and merge.
TEST_F(RenderOperations, TheRenderAttributeFollowsItsOwner) {
    RH_MATERIAL *m = nullptr;
    ATTRIB_RENDER *a = nullptr;
    operation([&] {
        rh_create_material(m);
        a = new ATTRIB_RENDER(block.faces[0], m, 1, nullptr);
    });
    // The constructor took the body's transform of that moment, 5 along x, as its local transform
    // and left it marked unmodified.
    ASSERT_NE(a->local_transf(), nullptr);
    EXPECT_EQ(a->local_transf()->translation().x(), 5.0);
    EXPECT_EQ(a->local_transf_modified(), 0);
    transf const move = translate_transf(vector(0, 2, 0));
    a->trans_owner(move);
    EXPECT_EQ(a->local_transf_modified(), 1);
    // The expected (-5, 2) is the inverse of the body's 5 along x combined with the move of 2
    // along y.
    EXPECT_NEAR(a->local_transf()->translation().x(), -5.0, 1e-15);
    EXPECT_NEAR(a->local_transf()->translation().y(), 2.0, 1e-15);
    // On a body nothing happens.
    ATTRIB_RENDER *on_body = nullptr;
    operation([&] { on_body = new ATTRIB_RENDER(block.body, m, 0, nullptr); });
    // A copy and not a pointer, since a change made in place would otherwise alter both sides of
    // the comparison.
    transf const before = *on_body->local_transf();
    on_body->trans_owner(move);
    EXPECT_EQ(on_body->local_transf_modified(), 0);
    EXPECT_TRUE(rh_equal_transf(before, *on_body->local_transf()));
    // Saved forms 0, 1 and 2 read back.
    ATTRIB_RENDER *plain = nullptr;
    operation([&] { plain = new ATTRIB_RENDER(block.faces[2], nullptr, 2, nullptr); });
    ENTITY_LIST list, back;
    list.add(block.body);
    captured_file out;
    ASSERT_TRUE(api_save_entity_list(out.fp(), 1, list).ok());
    std::string const text = out.text();
    EXPECT_NE(text.find("render-rbase-attrib"), std::string::npos);
    EXPECT_NE(text.find(" 2 0 #"), std::string::npos) << text;  // sides 2, no local transform
    captured_file in;
    fwrite(text.data(), 1, text.size(), in.fp());
    // Writing leaves the position at the end of the file, and the restore has to read from the
    // start.
    rewind(in.fp());
    ASSERT_TRUE(api_restore_entity_list(in.fp(), 1, back).ok());
    captured_file again;
    ASSERT_TRUE(api_save_entity_list(again.fp(), 1, back).ok());
    // The inner find gives the first line end and the outer one the second, so the first two lines
    // are left out and the rest must be the same in both saves.
    EXPECT_EQ(again.text().substr(again.text().find('\n', again.text().find('\n') + 1)),
              text.substr(text.find('\n', text.find('\n') + 1)));
    // The old name restores as the organisation attribute.
    std::string lwd = text;
    // Ends because the new name does not contain the old one. 19 is the length of
    // "render-rbase-attrib".
    for (size_t at; (at = lwd.find("render-rbase-attrib")) != std::string::npos;)
        lwd.replace(at, 19, "render-lwd-attrib");
    ENTITY_LIST old;
    captured_file old_in;
    fwrite(lwd.data(), 1, lwd.size(), old_in.fp());
    rewind(old_in.fp());
    ASSERT_TRUE(api_restore_entity_list(old_in.fp(), 1, old).ok());
    BODY *old_body = static_cast<BODY *>(old[0]);
    FACE *old_face = old_body->lump()->shell()->first_face();
    EXPECT_NE(find_attrib(old_face, ATTRIB_RH_TYPE, ATTRIB_RENDER_TYPE), nullptr);
    // Split: the new piece gets an attribute on the same material; merge moves only to an
    // entity without one.
    operation([&] { split_attrib(block.faces[0], block.faces[3]); });
    RH_MATERIAL *got = nullptr;
    rh_get_material(block.faces[3], got);
    EXPECT_EQ(got, m);
    // Face 4 is the one that stays, and the attribute comes to it from face 0.
    operation([&] { merge_attrib(block.faces[4], block.faces[0]); });
    rh_get_material(block.faces[4], got);
    EXPECT_EQ(got, m);
    // TearDown deletes just block.body, so the two restored bodies are deleted here.
    for (ENTITY *e : {back[0], old[0]})
        EXPECT_TRUE(api_del_entity(e).ok());
    lose(m);
}

// The output starts at -7, so -7 in a row with result 0 means that it was left alone. A modified
// local transform is added to the body's, 5 + 1 = 6; an unmodified one is taken out of it, 5 - 1 =
// 4. Without a body transform the local one is given as it is, 1.
TEST_F(RenderOperations, ThePrimitiveTransform) {
    transf const body = translate_transf(vector(5, 0, 0));
    transf const local = translate_transf(vector(1, 0, 0));
    // Off by less than resabs, so it counts as equal to the body's transform.
    transf const near_body = translate_transf(vector(5 + 0.4 * resabs, 0, 0));
    // A scale that differs between axes counts as shear, and then no transform is given.
    transf const sheared = scale_transf(1, 2, 1);
    struct primitive_case {
        char const *name;
        ENTITY *e;
        transf const *local;
        int modified;
        int result;
        double x;  // of the translation given out
    } const cases[] = {
        {"no body transform, no local", block.edges[0], nullptr, 0, 0, -7},
        {"no local", block.faces[0], nullptr, 0, 1, 5},
        {"no body transform", block.edges[0], &local, 0, 1, 1},
        {"modified", block.faces[0], &local, 1, 1, 6},
        {"equal to the body's", block.faces[0], &near_body, 0, 0, -7},
        {"sheared", block.faces[0], &sheared, 0, 0, -7},
        {"unmodified", block.faces[0], &local, 0, 1, 4},
    };
    for (primitive_case const &k : cases) {
        SCOPED_TRACE(k.name);
        RH_ENTITY_PROPS props;
        props.local_transf = k.local;
        props.local_transf_modified = k.modified;
        transf out = translate_transf(vector(-7, 0, 0));
        init_warnings();
        EXPECT_EQ(rh_calc_primitive_transf(k.e, props, out), k.result);
        EXPECT_NEAR(out.translation().x(), k.x, 1e-12);
    }
    EXPECT_TRUE(rh_equal_transf(body, near_body));
}

// Creating the map makes two environments and deletes one, so one is still held; deleting the map
// brings both counts to 2. Logging is off so that the lost map is released at once and not kept
// for a roll back.
TEST_F(RenderOperations, ACubeEnvironmentMadeAndDeletedBalances) {
    unsigned char *faces[6];
    int widths[6], heights[6];
    for (int i = 0; i < 6; ++i) {
        // Three bytes for a face of one pixel, matching the 3 passed to the create call.
        faces[i] = new unsigned char[3];
        widths[i] = heights[i] = 1;
    }
    RH_ENVIRONMENT_MAP *map = nullptr;
    logging_off_scope unrecorded;
    EXPECT_EQ(rh_create_cube_environment(faces, 3, widths, heights, nullptr, map), 1);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->check_handle());
    EXPECT_EQ(told.made, 2);
    EXPECT_EQ(told.deleted, 1);
    // Made current first, so that the deletion also has to clear current_env_map.
    rh_set_environment_map(map);
    rh_delete_environment_map(map);
    EXPECT_EQ(current_env_map, nullptr);
    EXPECT_EQ(told.deleted, 2);
}

}  // namespace
