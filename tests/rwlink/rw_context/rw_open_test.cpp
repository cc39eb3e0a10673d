// A context made while the library cannot open, or cannot make a scene: the library's entry
// points are stood in for here, forwarding to the real ones unless a test refuses them.

#include <dlfcn.h>
#include <stdio.h>

#include <string>

#include "kernel/kernutil/callback/obri_io.h"
#include "viewkit/pick/pick_manager.h"
#include "tests/rwlink/rw_context/rw_context_fixture.h"

namespace {

bool refuse_open = false;
bool refuse_scene = false;

}  // namespace

extern "C" int RwOpen(char const *device) {
    if (refuse_open)
        return 0;
    static auto const real = (int (*)(char const *))dlsym(RTLD_NEXT, "RwOpen");
    return real(device);
}

extern "C" RwScene *RwCreateScene(void) {
    if (refuse_scene)
        return nullptr;
    static auto const real = (RwScene * (*)()) dlsym(RTLD_NEXT, "RwCreateScene");
    return real();
}

namespace {

using rwlink_test::RwContextTest;

TEST_F(RwContextTest, LibraryThatCannotOpenShowsTheMessageAndStaysInert) {
    size_t const boxes = win32_message_boxes().size();
    refuse_open = true;
    {
        renderware_context ctx;
        refuse_open = false;
        ASSERT_EQ(win32_message_boxes().size(), boxes + 1);
        win32_message_box const &m = win32_message_boxes().back();
        EXPECT_EQ(m.text, "Error opening the RenderWare(tm) library");
        EXPECT_EQ(m.caption, "Error");
        EXPECT_EQ(m.flags & MB_ICONERROR, MB_ICONERROR);
        EXPECT_EQ(renderware_context::m_nIsOpen, 0);
        EXPECT_EQ(ctx.get_scene(), nullptr);
        view3d *v = make_view(ctx, 32, 32);
        ctx.add(block.body, 0);
        ctx.display_all(v);
        EXPECT_EQ(renderware_context::m_pCamera, nullptr);
        EXPECT_EQ(ctx.GetClump(block.body), nullptr);
        pick_event const e(16, 16, 1, v);
        pick_manager pm(PICK_FIRST, &e);
        EXPECT_EQ(ctx.pick(&pm), 0);
    }
    refuse_open = false;
    EXPECT_FALSE(rw_is_open());
}

TEST_F(RwContextTest, SceneThatCannotBeMadeIsReportedAndNothingIsDrawn) {
    refuse_scene = true;
    testing::internal::CaptureStdout();
    {
        renderware_context ctx;
        refuse_scene = false;
        fflush(stdout);
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Error creating RW scene\n"), std::string::npos) << out;
        EXPECT_EQ(ctx.get_scene(), nullptr);
        view3d *v = make_view(ctx, 32, 32);
        ctx.display_all(v);
        EXPECT_EQ(renderware_context::m_pCamera, nullptr);
    }
    refuse_scene = false;
    EXPECT_FALSE(rw_is_open());
}

}  // namespace
