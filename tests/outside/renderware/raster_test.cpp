// Raster files: both formats read to the same rows, damaged or unsupported files give null, the
// search path is walked in order and the flags are kept.

#include <gtest/gtest.h>

#include <string>

#include "tests/outside/renderware/renderware_fixture.h"
#include "tests/support/raster_pictures.h"

namespace {

using raster_pictures::bytes;
using renderware_fixture::open_library;
using renderware_fixture::scratch_folder;
using renderware_fixture::write_file;

// Writes small pictures to scratch folders or passes their bytes straight to the reader, then
// checks size, pixels and flags of the raster. Whatever the format, pixels come out as red, green,
// blue with the top row first and no padding. A bad file gives null and leaves no raster alive.
// For a bare name the folders of the search path are tried in turn, and the first file of that
// name settles the answer, good or bad.
class RwRasters : public open_library {};

TEST_F(RwRasters, PnmAndBmpReadToTheSameRows) {
    std::string const folder = scratch_folder("pictures");
    bytes const rgb = raster_pictures::sample_rgb();
    struct {
        char const *name;
        bytes file;
    } const cases[] = {{"picture.ppm", raster_pictures::p6(3, 2, rgb)},
                       {"picture24.bmp", raster_pictures::bmp(3, 2, 24, rgb)},
                       {"picture32.bmp", raster_pictures::bmp(3, 2, 32, rgb)}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(folder + "/" + c.name, c.file);
        _RwRaster *raster = RwReadRaster((folder + "/" + c.name).c_str(), 18);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->width, 3);
        EXPECT_EQ(raster->height, 2);
        // One expected array serves all three files, so row order, byte order, padding and the
        // fourth byte of 32-bit pixels must all be gone by now.
        EXPECT_EQ(raster->rgb, rgb);
        EXPECT_EQ(raster->flags, 18u);
        EXPECT_EQ(RwDestroyRaster(raster), 1);
    }
    EXPECT_EQ(rw_live_objects().rasters, 0);
}

TEST_F(RwRasters, BmpRowsAreStoredFromTheBottomInBlueGreenRed) {
    // Written out by hand: 2 x 2, 24 bits, each row of 6 bytes padded to 8.
    bytes const file = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
                        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,          // size, width, height, planes, bits
                        0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        255, 0, 0, 0, 255, 0, 0, 0,                                // bottom: blue, green
                        0, 0, 255, 1, 2, 3, 0, 0};                                 // top: red, (3, 2, 1)
    // The sizes agree: 54 bytes of headers and two rows of 8 make the 70 given in the file header.
    _RwRaster *raster = rw_raster_from_bytes(file.data(), file.size(), 0);
    ASSERT_NE(raster, nullptr);
    // The rows are turned over, so red comes first although its row is stored last. Within a pixel
    // the order is turned too: the stored 1, 2, 3 becomes 3, 2, 1.
    EXPECT_EQ(raster->rgb, (bytes{255, 0, 0, 3, 2, 1, 0, 0, 255, 0, 255, 0}));
    RwDestroyRaster(raster);
}

TEST_F(RwRasters, AWideBmpPadsItsRows) {
    // 5 pixels of 3 bytes: each row padded by one byte to 16.
    bytes rgb;
    // All fifteen pixels differ, so a padding byte taken for a sample would shift the later rows
    // visibly.
    for (int i = 0; i < 5 * 3; ++i)
        rgb.insert(rgb.end(), {(unsigned char)(i * 16), (unsigned char)(255 - i), (unsigned char)(i)});
    bytes const file = raster_pictures::bmp(5, 3, 24, rgb);
    EXPECT_EQ(file.size(), 54u + 16u * 3u);
    _RwRaster *raster = rw_raster_from_bytes(file.data(), file.size(), 5);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->rgb, rgb);
    EXPECT_EQ(raster->flags, 5u);
    RwDestroyRaster(raster);
}

// Takes the file by value, so the caller's good picture stays as it was for the next case. Four
// bytes are always written, low byte first, which also covers a neighbouring 16-bit field: at
// offset 26 the value 0x00180002 sets the planes to 2 and keeps the bits at 24.
bytes with_field(bytes file, size_t at, uint32_t value) {
    raster_pictures::put32(file, at, value);
    return file;
}

TEST_F(RwRasters, FilesThatAreNotReadablePicturesGiveNull) {
    bytes const rgb = raster_pictures::sample_rgb();
    bytes const p6 = raster_pictures::p6(3, 2, rgb);
    bytes const bmp = raster_pictures::bmp(3, 2, 24, rgb);
    // The broken pictures come close to good ones on purpose. The 65535 file carries all 36 bytes
    // that two-byte samples need, so only its maxval is against it. The BMP cut by one byte loses
    // just padding, yet is refused. A side of 16384 by 16384 claims 805306368 bytes where 18 are
    // held, so the claim must be checked against the file's length. The offset 0xfffffff0 would
    // wrap round if the pixel size were added in 32 bits.
    struct {
        char const *what;
        bytes file;
    } const cases[] = {
        {"empty", {}},
        {"not a picture", {'G', 'I', 'F', '8'}},
        {"truncated P6 samples", bytes(p6.begin(), p6.end() - 1)},
        {"truncated P6 header", bytes(p6.begin(), p6.begin() + 8)},
        {"P6 maxval 65535", raster_pictures::p6(3, 2, bytes(36, 0), "65535")},
        {"P6 maxval 15", raster_pictures::p6(3, 2, rgb, "15")},
        {"P6 of width 0", raster_pictures::p6(0, 2, rgb)},
        {"P6 wider than the cap", raster_pictures::p6(16385, 1, rgb)},
        {"P6 claiming more than it holds", raster_pictures::p6(16384, 16384, rgb)},
        {"P3 text", {'P', '3', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', '1', ' ', '2', ' ', '3', '\n'}},
        {"truncated BMP pixels", bytes(bmp.begin(), bmp.end() - 1)},
        {"truncated BMP header", bytes(bmp.begin(), bmp.begin() + 40)},
        {"BMP with run-length compression", raster_pictures::bmp(3, 2, 24, rgb, 1)},
        {"BMP with bit fields", raster_pictures::bmp(3, 2, 32, rgb, 3)},
        {"top-down BMP", raster_pictures::bmp(3, 2, 24, rgb, 0, true)},
        {"BMP of 8 bits", with_field(bmp, 28, 8)},
        {"BMP of 2 planes", with_field(bmp, 26, 0x00180002)},
        {"BMP of width 0", with_field(bmp, 18, 0)},
        {"BMP taller than the cap", with_field(bmp, 22, 16385)},
        {"BMP claiming more rows than it holds", with_field(bmp, 22, 16384)},
        {"BMP pixels past the end", with_field(bmp, 10, uint32_t(bmp.size()))},
        {"BMP pixels offset far past the end", with_field(bmp, 10, 0xfffffff0u)},
        {"BMP pixels inside the header", with_field(bmp, 10, 20)},
        {"BMP information header too short", with_field(bmp, 14, 12)},
        {"BMP information header past the end", with_field(bmp, 14, 0xffffff00u)},
    };
    std::string const folder = scratch_folder("bad");
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case goes through memory and through a real file, and both ways must refuse it.
        EXPECT_EQ(rw_raster_from_bytes(c.file.data(), c.file.size(), 0), nullptr);
        std::string const path = folder + "/picture";
        write_file(path, c.file);
        EXPECT_EQ(RwReadRaster(path.c_str(), 0), nullptr);
    }
    EXPECT_EQ(RwReadRaster((folder + "/missing.ppm").c_str(), 0), nullptr);
    // A folder can exist under the given name and still not be a picture.
    EXPECT_EQ(RwReadRaster(folder.c_str(), 0), nullptr);
    EXPECT_EQ(RwReadRaster(nullptr, 0), nullptr);
    EXPECT_EQ(RwReadRaster("", 0), nullptr);
    EXPECT_EQ(rw_live_objects().rasters, 0);
}

TEST_F(RwRasters, TheSearchPathIsWalkedInOrder) {
    std::string const a = scratch_folder("a"), b = scratch_folder("b"), c = scratch_folder("c");
    bytes const red = raster_pictures::p6(1, 1, {255, 0, 0});
    bytes const green = raster_pictures::bmp(1, 1, 24, {0, 255, 0});
    write_file(b + "/picture", red);
    write_file(c + "/picture", green);
    // The second folder is given with a slash at its end and the others without; both forms must
    // work.
    ASSERT_EQ(RwSetSearchPath((a + ";" + b + "/;" + c).c_str(), 1), 1);
    _RwRaster *first = RwReadRaster("picture", 0);
    // The first folder holds no picture, so the search goes on to the second and never reaches the
    // green one in the third.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rgb, (bytes{255, 0, 0}));
    // Put in front of the others, a folder is tried first.
    ASSERT_EQ(RwSetSearchPath((";" + c + ";" + b).c_str(), 1), 1);
    // The entry before the leading semicolon is empty and yields no picture, so the green folder
    // is the first to match.
    _RwRaster *second = RwReadRaster("picture", 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->rgb, (bytes{0, 255, 0}));
    // An appended folder comes last.
    ASSERT_EQ(RwSetSearchPath(a.c_str(), 1), 1);
    // Passing 1 replaces the whole path. Only the folder without a picture is left, so nothing is
    // found.
    EXPECT_EQ(RwReadRaster("picture", 0), nullptr);
    ASSERT_EQ(RwSetSearchPath(b.c_str(), 0), 1);
    // With the red folder added by 0, the name can be found again.
    _RwRaster *third = RwReadRaster("picture", 0);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->rgb, (bytes{255, 0, 0}));
    // A name from the root is read as it is, whatever the path.
    _RwRaster *whole = RwReadRaster((c + "/picture").c_str(), 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->rgb, (bytes{0, 255, 0}));
    // These are the three found by name and the one read by its full path. The failed read added
    // none.
    EXPECT_EQ(rw_live_objects().rasters, 4);
}

TEST_F(RwRasters, TheFirstFileFoundDecides) {
    std::string const a = scratch_folder("a"), b = scratch_folder("b");
    // This file has the right first bytes but ends before its size. It is found first, so the read
    // fails there and does not fall back to the good picture in the second folder.
    write_file(a + "/picture", {'P', '6', '\n'});
    write_file(b + "/picture", raster_pictures::p6(1, 1, {1, 2, 3}));
    RwSetSearchPath((a + ";" + b).c_str(), 1);
    EXPECT_EQ(RwReadRaster("picture", 0), nullptr);
}

TEST_F(RwRasters, TheFlagsAreKept) {
    bytes const file = raster_pictures::p6(3, 2, raster_pictures::sample_rgb());
    // The flags are carried along without being acted on, including 0xffff, where many bits are
    // set at once.
    for (unsigned long flags : {0ul, 1ul, 5ul, 6ul, 18ul, 20ul, 0xfffful}) {
        _RwRaster *raster = rw_raster_from_bytes(file.data(), file.size(), flags);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->flags, flags);
        // Gamma and dithering leave the pixels as they are.
        EXPECT_EQ(raster->rgb, raster_pictures::sample_rgb());
        RwDestroyRaster(raster);
    }
}

TEST_F(RwRasters, ATextureOutlivesItsRasterUntilClose) {
    bytes const file = raster_pictures::bmp(3, 2, 32, raster_pictures::sample_rgb());
    _RwRaster *raster = rw_raster_from_bytes(file.data(), file.size(), 0);
    _RwTexture *texture = RwCreateTexture(raster);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RwDestroyRaster(raster), 1);
    // The raster is already gone, so a second destroy answers 0, and the texture's own pixels are
    // unaffected.
    EXPECT_EQ(RwDestroyRaster(raster), 0);
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->rgb, raster_pictures::sample_rgb());
    EXPECT_EQ(RwCreateTexture(nullptr), nullptr);
    EXPECT_EQ(RwDestroyRaster(nullptr), 0);
    EXPECT_EQ(rw_live_objects().textures, 1);
}

TEST(RastersClosed, NoFileIsReadWhileTheLibraryIsClosed) {
    std::string const folder = scratch_folder("closed");
    // The picture itself is good, so the null below can only come from the closed library.
    write_file(folder + "/picture.ppm", raster_pictures::p6(1, 1, {1, 2, 3}));
    EXPECT_EQ(RwReadRaster((folder + "/picture.ppm").c_str(), 0), nullptr);
    EXPECT_EQ(rw_live_objects().rasters, 0);
}

}  // namespace
