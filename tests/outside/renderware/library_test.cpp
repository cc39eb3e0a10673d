// Opening and closing the library, its search path, message prefix and settings.

#include <gtest/gtest.h>

#include <string>

#include "tests/outside/renderware/renderware_fixture.h"

namespace {

using renderware_fixture::open_library;

// Follows the library's global state from opening to closing: what opens it, what survives a
// second open, and what closing must wipe out. Tests of opening itself start from a closed library
// and call RwOpen and RwClose themselves; the others get an open one from the fixture. Several
// close it early to look at the state left behind.
class RwLibrary : public open_library {};

// The name must match exactly: a different case, a trailing space, an empty string and null all
// fail.
TEST(RwLibraryOpen, OnlyTheWindowsDeviceOpens) {
    struct {
        char const *device;
        bool opens;
    } const cases[] = {{"MSWindows", true}, {"mswindows", false}, {"X11", false},
                       {"", false},         {"MSWindows ", false}, {nullptr, false}};
    for (auto const &c : cases) {
        EXPECT_EQ(RwOpen(c.device) != 0, c.opens) << (c.device ? c.device : "null");
        EXPECT_EQ(rw_is_open(), c.opens);
        // Closing also follows a failed open, so every case starts from a closed library.
        RwClose();
    }
}

TEST(RwLibraryOpen, OpeningAnOpenLibraryChangesNothing) {
    ASSERT_NE(RwOpen("MSWindows"), 0);
    _rwmaterial *m = RwCreateMaterial();
    EXPECT_NE(RwOpen("MSWindows"), 0);
    // The device name is checked even when the library is already open, and the refusal does not
    // close it.
    EXPECT_EQ(RwOpen("other"), 0);
    EXPECT_TRUE(rw_is_open());
    EXPECT_EQ(m->uses, 1);
    EXPECT_EQ(rw_live_objects().materials, 1);
    RwClose();
    // A second close in a row has nothing to do and must be harmless.
    RwClose();
    EXPECT_EQ(rw_live_objects().total(), 0);
}

TEST_F(RwLibrary, CloseDestroysEverythingStillAlive) {
    RwModelBegin();
    RwClumpBegin();
    RwAddVertex(0, 0, 0);
    long const one[] = {1};
    _rwpolygon *p = RwAddPolygon(1, one, 0);
    RwClumpBegin();  // a child left open
    RwAddVertex(0, 0, 0);
    _rwmaterial *m = RwCreateMaterial();
    RwSetPolygonMaterial(p, m);
    // Gives up the creator's use only. The polygon still holds the material, so it stays alive
    // and, with the one created next, makes the two counted below.
    RwDestroyMaterial(m);
    RwCreateMaterial();
    RwCreateLight(rwPOINT, 0, 0, 0, 1);
    // A binary PPM image: width 1, height 1, greatest value 255, then the three bytes of its
    // single pixel.
    unsigned char const file[] = {'P', '6', ' ', '1', ' ', '1', ' ', '2', '5', '5', ' ', 1, 2, 3};
    RwCreateTexture(rw_raster_from_bytes(file, sizeof file, 0));
    RwObtainScratchMatrix();
    rw_live_counts const alive = rw_live_objects();
    EXPECT_EQ(alive.clumps, 2);
    EXPECT_EQ(alive.polygons, 1);
    EXPECT_EQ(alive.materials, 2);
    EXPECT_EQ(alive.lights, 1);
    EXPECT_EQ(alive.rasters, 1);
    EXPECT_EQ(alive.textures, 1);
    EXPECT_EQ(alive.matrices, 1);
    RwClose();
    EXPECT_EQ(rw_live_objects().total(), 0);
    // Open again, nothing of the last run is being built on.
    ASSERT_NE(RwOpen("MSWindows"), 0);
    // The clumps and the model left open before the close must be forgotten: there is nothing to
    // add a vertex to and no model to end.
    EXPECT_EQ(RwAddVertex(0, 0, 0), 0);
    EXPECT_EQ(RwModelEnd(), 0);
}

TEST_F(RwLibrary, SearchPathIsSetAppendedAndRead) {
    char buffer[64] = "junk";
    EXPECT_EQ(RwGetSearchPath(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "");
    // Flag 1 replaces the path, even with an empty one. Flag 0 appends after a semicolon, which is
    // left out when the path was empty, as in the first step.
    struct {
        char const *path;
        int flag;
        char const *after;
    } const steps[] = {{"/a", 0, "/a"},          {"/b;/c", 1, "/b;/c"}, {"/d", 0, "/b;/c;/d"},
                       {"", 2, "/b;/c;/d"},      {"/e", 1, "/e"},       {"", 1, ""}};
    for (auto const &s : steps) {
        EXPECT_EQ(RwSetSearchPath(s.path, s.flag), 1);
        EXPECT_STREQ(RwGetSearchPath(buffer, sizeof buffer), s.after) << s.path << " " << s.flag;
    }
    EXPECT_EQ(RwSetSearchPath(nullptr, 1), 0);
    RwSetSearchPath("/long/folder", 1);
    // Five bytes hold four characters and the terminator, so a long path is cut to fit.
    char small[5];
    EXPECT_STREQ(RwGetSearchPath(small, sizeof small), "/lon");
    EXPECT_EQ(RwGetSearchPath(small, 0), nullptr);
    EXPECT_EQ(RwGetSearchPath(nullptr, 10), nullptr);
    RwClose();
    EXPECT_STREQ(RwGetSearchPath(buffer, sizeof buffer), "");
}

TEST_F(RwLibrary, DiagnosticsCarryTheMessagePrefix) {
    RwClumpBegin();
    // The open clump has no vertices, so index 5 cannot exist and the polygon is refused with a
    // message.
    long const bad[] = {5};
    ::testing::internal::CaptureStderr();
    RwAddPolygon(1, bad, 0);
    std::string const plain = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(plain.rfind("polygon refused", 0), 0u) << plain;
    ASSERT_EQ(RwSetMessagePrefix("DEBUG:"), 1);
    EXPECT_STREQ(rw_message_prefix(), "DEBUG:");
    ::testing::internal::CaptureStderr();
    RwAddPolygon(1, bad, 0);
    std::string const prefixed = ::testing::internal::GetCapturedStderr();
    // One space is put between the prefix and the otherwise unchanged message.
    EXPECT_EQ(prefixed, "DEBUG: " + plain) << prefixed;
    // Null is refused and does not clear the prefix; closing the library does.
    EXPECT_EQ(RwSetMessagePrefix(nullptr), 0);
    EXPECT_STREQ(rw_message_prefix(), "DEBUG:");
    RwClumpEnd(nullptr);
    RwClose();
    EXPECT_STREQ(rw_message_prefix(), "");
}

TEST_F(RwLibrary, SettingsAreKept) {
    EXPECT_EQ(rw_first_library_setting(), 0);
    EXPECT_EQ(rw_second_library_setting(), 0);
    // Different values show that the two settings are stored apart; closing puts both back to 0.
    EXPECT_EQ(RwSetFirstLibrarySetting(2), 1);
    EXPECT_EQ(RwSetSecondLibrarySetting(3), 1);
    EXPECT_EQ(rw_first_library_setting(), 2);
    EXPECT_EQ(rw_second_library_setting(), 3);
    RwClose();
    EXPECT_EQ(rw_first_library_setting(), 0);
    EXPECT_EQ(rw_second_library_setting(), 0);
}

}  // namespace
