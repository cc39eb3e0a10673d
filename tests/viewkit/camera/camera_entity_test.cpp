/*
 * Checks the camera entity from the outside: what a save writes for it, what a restore makes of
 * that text, how a change of camera rolls back, and what its type enquiries and debug print
 * answer. Entities are made, changed and lost inside operation, while the camera values are read
 * straight from the entity. The save tests go through the text given by saved and hand it,
 * sometimes edited, to restored, which builds a second entity beside the first. Each test loses
 * what it made before it ends.
 */
#include "viewkit/camera/camera_entity.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"
#include "tests/viewkit/saved_entity.h"

namespace {

using viewkit_test::restored;
using viewkit_test::saved;

using entity_test::captured_file;
using entity_test::operation;

class CameraEntity : public ModellerTest {
protected:
    static void lose(ENTITY *e) {
        operation([&] { e->lose(); });
    }
    // Every value differs from its default, so an item dropped or swapped on the way shows up.
    // After the up vector come width 30, height 20, perspective 1, near 2, far 900, image scale
    // 0.5 and the offsets 0.25 and -0.75.
    static obri_camera sample() {
        obri_camera c(position(1, 2, 3), position(4, 5, 6), unit_vector(0, 0, 1), 30, 20, 1, 2, 900, 0.5, 0.25,
                      -0.75);
        return c;
    }
};

TEST_F(CameraEntity, SavedAsTheElevenItemsInOrder) {
    OBRI_CAMERA *plain = nullptr, *custom = nullptr;
    operation([&] {
        plain = new OBRI_CAMERA;
        custom = new OBRI_CAMERA(sample());
    });
    std::string const a = saved(plain);
    EXPECT_NE(a.find("camera $-1 0 0 500 0 0 0 0 1 0 100 100 0.02500000000000000139 10000 0 0 1 F #"), std::string::npos) << a;
    std::string const b = saved(custom);
    // The saved order is not the constructor's: the offsets come before the image scale, and
    // perspective goes last as T or F. The up vector is written as it was given, not made
    // perpendicular to the view.
    EXPECT_NE(b.find("camera $-1 1 2 3 4 5 6 0 0 1 30 20 2 900 0.25 -0.75 0.5 T #"), std::string::npos) << b;
    lose(plain);
    lose(custom);
}

TEST_F(CameraEntity, SaveRestoreSaveGivesTheSameBytes) {
    OBRI_CAMERA *cam = nullptr;
    operation([&] { cam = new OBRI_CAMERA(sample()); });
    std::string const first = saved(cam);
    ENTITY *back = restored(first);
    ASSERT_TRUE(is_OBRI_CAMERA(back));
    // The date is taken out of both texts, so saves made at different moments can still compare
    // equal.
    EXPECT_EQ(obri_test::without_date(saved(back)), obri_test::without_date(first));
    obri_camera const &c = static_cast<OBRI_CAMERA *>(back)->camera();
    EXPECT_EQ(c.GetFar(), 900);
    EXPECT_EQ(c.GetImageScale(), 0.5);
    EXPECT_EQ(c.GetPerspective(), 1);
    // A copy holds an equal camera.
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(cam, copy).ok());
    EXPECT_EQ(obri_test::without_date(saved(copy)), obri_test::without_date(first));
    lose(cam);
    lose(back);
    lose(copy);
}

TEST_F(CameraEntity, ARecordBreakingTheInvariantsIsRepairedAsItIsRead) {
    OBRI_CAMERA *cam = nullptr;
    operation([&] { cam = new OBRI_CAMERA; });
    std::string text = saved(cam);
    std::string const good = "camera $-1 0 0 500 0 0 0 0 1 0 100 100 0.02500000000000000139 10000 0 0 1 F #";
    size_t const at = text.find(good);
    ASSERT_NE(at, std::string::npos) << text;
    // Eye at the target, no width, a tiny near.
    text.replace(at, good.size(), "camera $-1 7 7 7 7 7 7 1 0 0 -4 50 0.001 10000 0 0 1 F #");
    // Each bad item is dealt with by itself. An eye at the target rejects the whole orientation,
    // so the valid up (1, 0, 0) is lost with it, and width -4 leaves 100, yet height 50 is kept.
    ENTITY *back = restored(text);
    ASSERT_TRUE(is_OBRI_CAMERA(back));
    obri_camera c = static_cast<OBRI_CAMERA *>(back)->camera();
    EXPECT_EQ(c.GetPosition().z(), 500) << "the default orientation stays";
    EXPECT_EQ(c.GetTarget().x(), 0);
    EXPECT_EQ(c.GetUp().y(), 1);
    EXPECT_EQ(c.GetWidth(), 100);
    EXPECT_EQ(c.GetHeight(), 50);
    EXPECT_EQ(c.GetNear(), 0.025);
    lose(cam);
    lose(back);
}

TEST_F(CameraEntity, SetCameraIsRolledBack) {
    OBRI_CAMERA *cam = nullptr;
    operation([&] { cam = new OBRI_CAMERA; });
    // Closes the creation into a state of its own; without it the roll back would undo the making
    // of the camera together with the change.
    note_state();
    operation([&] { cam->set_camera(sample()); });
    note_state();
    EXPECT_EQ(cam->camera().GetWidth(), 30);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(cam->camera().GetWidth(), 100);
    EXPECT_EQ(cam->camera().GetPosition().z(), 500);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    EXPECT_EQ(cam->camera().GetWidth(), 30);
    lose(cam);
}

TEST_F(CameraEntity, IdentityAndDebugLines) {
    OBRI_CAMERA *cam = nullptr;
    operation([&] { cam = new OBRI_CAMERA; });
    EXPECT_EQ(cam->identity(0), OBRI_CAMERA_TYPE);
    EXPECT_EQ(cam->identity(1), OBRI_CAMERA_TYPE);
    // Level 1 is the camera's own level and 0 means the type itself; a level deeper than the class
    // gives -1.
    EXPECT_EQ(cam->identity(2), -1);
    EXPECT_STREQ(cam->type_name(), "camera");
    EXPECT_EQ(cam->size(), (int)sizeof(OBRI_CAMERA));
    captured_file out;
    cam->debug_ent(out.fp());
    std::string const t = out.text();
    for (char const *line : {"\tcamera position : ", "\ttarget position : ", "\tup direction    : ",
                             "\twidth           : 100\n", "\tnear            : 0.025\n",
                             "\tcenter offset x : 0\n", "\tprojection      : parallel\n",
                             "\timage scale     : 1\n"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
    lose(cam);
}

}  // namespace
