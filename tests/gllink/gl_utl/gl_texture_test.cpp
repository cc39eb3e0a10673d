/*
 * Checks bitmap decoding, the rounding of sizes to powers of two, and the reference-counted
 * texture list built on them. Bitmaps made in memory go either straight to the decoder or through
 * a temporary file to the list's load, and the pixels are compared with those expected for the
 * same width and height. The decoding tests need no OpenGL and use plain TEST, while the list
 * tests run in a fixture with a current context. In those the reference count carries the state:
 * loads raise it, the display-data callbacks lower it, and remove_unused acts on what it has
 * become.
 */
#include "gllink/gl_utl/gl_texture.h"

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/gllink/gllink_fixture.h"
#include "tests/support/gl_bitmaps.h"

namespace {

using namespace gllink_test;

using namespace gl_bitmaps;

// A file in the test's own temporary directory, removed at the end.
struct temp_file {
    std::string path;
    // Two live objects in one test need different names, because the path depends only on the
    // process id and the name: with process 4242 the default gives gl_texture_4242_t.bmp.
    explicit temp_file(bytes const &b, char const *name = "t.bmp") {
        path = std::string(::testing::TempDir()) + "gl_texture_" + std::to_string(getpid()) + "_" + name;
        write(b);
    }
    // Opening with "wb" truncates, so a second call replaces the whole content under the same
    // path. ASSERT_NE needs a function returning void, which a constructor is not, and on failure
    // it leaves only this function.
    void write(bytes const &b) const {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
    ~temp_file() { remove(path.c_str()); }
    // A copy would share the path, and whichever object died first would remove the file under the
    // other.
    temp_file(temp_file const &) = delete;
    temp_file &operator=(temp_file const &) = delete;
};

TEST(GlBitmap, EveryDepthDecodesToTheSameRows) {
    struct depth_case {
        int bits;
        bool core;
        // Whether the 14-byte file header comes first. Without it no pixel offset is stored, so
        // the start of the rows has to follow from the info header and the colour table.
        bool file;
    } const cases[] = {{1, false, true}, {4, false, true},  {8, false, true}, {16, false, true},
                       {24, false, true}, {32, false, true}, {8, true, true},  {24, true, true},
                       {4, false, false}, {8, true, false}};
    for (depth_case const &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, core " << c.core << ", file " << c.file);
        // A width of 5 makes row padding matter: at 24 bits a row has 15 bytes of pixels and takes
        // 16 in the file, as BMP rows are padded to a multiple of 4.
        bytes const b = make_bmp(5, 3, c.bits, c.core, c.file);
        gl_bitmap out;
        ASSERT_EQ(gl_decode_bitmap(b.data(), b.size(), out), 1);
        EXPECT_EQ(out.width, 5);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.rgb, expected_rgb(5, 3));
    }
}

TEST(GlBitmap, PixelsAreReadAtTheFilesOffset) {
    // 54 + 256 × 4 = 1078: the table starts at 54 and the pixels at 1078.
    bytes const plain = make_bmp(4, 2, 8);
    // The offset is stored low byte first at byte 10; 1078 is 0x436, so byte 10 holds 0x36 and
    // byte 11 holds 0x04.
    ASSERT_EQ(plain[10] | plain[11] << 8, 1078);
    gl_bitmap out;
    ASSERT_EQ(gl_decode_bitmap(plain.data(), plain.size(), out), 1);
    EXPECT_EQ(out.rgb, expected_rgb(4, 2));
    // Bytes between the table and the pixels are skipped by the offset.
    bytes const gapped = make_bmp(4, 2, 8, false, true, 37);
    // The output still holds the first picture here, so decoding must replace the old rows and not
    // append to them.
    ASSERT_EQ(gl_decode_bitmap(gapped.data(), gapped.size(), out), 1);
    EXPECT_EQ(out.rgb, expected_rgb(4, 2));
}

// Overwrites four bytes at the given offset, low byte first. The vector is taken by value, so the
// good bitmap stays intact for the next case; at + 3 must lie inside it. The offsets used below
// are 10 for the pixel offset, 14 for the header size, 18 for the width, 22 for the height and 46
// for the colour count.
bytes with32(bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + (size_t)i] = (unsigned char)(v >> (8 * i));
    return b;
}

TEST(GlBitmap, UntrustworthyHeadersReadNothing) {
    bytes const good = make_bmp(5, 3, 8);
    bytes const good24 = make_bmp(5, 3, 24);
    // Each case spoils one thing in a bitmap. The width 0x7fffffff passes a plain sign check, yet
    // at 3 bytes a pixel one row needs 6442450941 bytes, more than 32 bits can hold. Cutting at
    // 100 bytes leaves 46 of the 1024 bytes of the colour table.
    struct bad_case {
        char const *what;
        bytes b;
    } const cases[] = {
        {"top-down", with32(good24, 22, (uint32_t)-3)},
        {"compressed", make_bmp(5, 3, 8, false, true, 0, 1)},
        {"bit fields", make_bmp(5, 3, 32, false, true, 0, 3)},
        {"zero width", with32(good24, 18, 0)},
        {"too wide", with32(good24, 18, 16385)},
        {"width past 32 bits of bytes", with32(good24, 18, 0x7fffffff)},
        {"257 colours", with32(good, 14 + 32, 257)},
        {"offset past the end", with32(good, 10, 0xfffffff0u)},
        {"rows cut short", bytes(good.begin(), good.end() - 1)},
        {"table cut short", bytes(good.begin(), good.begin() + 100)},
        {"header size 64", with32(good, 14, 64)},
        {"header cut short", bytes(good.begin(), good.begin() + 30)},
        {"two bytes", bytes{'B', 'M'}},
        {"2 bits", make_bmp(5, 3, 2)},
        {"empty", bytes()},
    };
    for (bad_case const &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh output for each case, so that the emptiness check below cannot be met or broken
        // by an earlier one.
        gl_bitmap out;
        EXPECT_EQ(gl_decode_bitmap(c.b.data(), c.b.size(), out), 0);
        EXPECT_TRUE(out.rgb.empty());
    }
}

TEST(GlBitmap, PowersOfTwoByIntegers) {
    // Exact powers stay as they are and other sizes go up, never down: 33 gives 64. Zero, negative
    // sizes and sizes above 16384 give 0.
    int const cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {33, 64}, {100, 128}, {256, 256}, {257, 512},
                            {16384, 16384}, {0, 0}, {-4, 0}, {16385, 0}};
    for (auto const &c : cases)
        EXPECT_EQ(gl_power_of_two(c[0]), c[1]) << c[0];
}

class GlTexture : public GllinkTest {};

TEST_F(GlTexture, SizesBecomePowersOfTwo) {
    // Width and height are rounded separately, so 100 × 33 becomes 128 × 64 and not a square.
    struct size_case {
        int w, h, tw, th;
    } const cases[] = {{100, 33, 128, 64}, {256, 256, 256, 256}, {1, 1, 1, 1}};
    for (size_case const &c : cases) {
        temp_file const f(make_bmp(c.w, c.h, 24));
        gl_texture_list list;
        texture_list_object *t = list.load(f.path.c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.tw);
        EXPECT_EQ(t->height, c.th);
        EXPECT_EQ(t->target, (unsigned)GL_TEXTURE_2D);
        EXPECT_EQ(t->components, 3);
        EXPECT_EQ(t->format, (unsigned)GL_RGB);
        EXPECT_EQ(t->type, (unsigned)GL_UNSIGNED_BYTE);
        EXPECT_EQ(t->border, 0);
    }
}

TEST_F(GlTexture, ASizeAlreadyAPowerKeepsItsPixels) {
    temp_file const f(make_bmp(4, 2, 24));
    gl_texture_list list;
    texture_list_object *t = list.load(f.path.c_str());
    ASSERT_NE(t, nullptr);
    bytes const e = expected_rgb(4, 2);
    auto const *p = static_cast<unsigned char const *>(t->pixels);
    EXPECT_EQ(bytes(p, p + e.size()), e);
}

TEST_F(GlTexture, OneObjectPerNameByteForByte) {
    temp_file const f(make_bmp(8, 8, 24), "Same.bmp");
    gl_texture_list list;
    texture_list_object *a = list.load(f.path.c_str());
    texture_list_object *b = list.load(f.path.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->get_references(), 2);
    EXPECT_EQ(list.count(), 1);
    std::string other = f.path;
    // "Same.bmp" has 8 characters, so this index is its capital S.
    other[other.size() - 8] = 's';  // "same.bmp": another name, and no such file
    EXPECT_EQ(list.find_texture(other.c_str()), nullptr);
    EXPECT_EQ(list.find_texture(f.path.c_str()), a);
    // Through the driver's own entry point the same object answers.
    texture_list &as_base = list;
    EXPECT_EQ(as_base.load_texture(f.path.c_str()), static_cast<gl_texture_image const *>(a));
    // The two loads gave 2 and load_texture makes it 3; the find_texture calls in between added
    // nothing.
    EXPECT_EQ(a->get_references(), 3);
}

TEST_F(GlTexture, AFailedFileIsNotKeptAndIsTriedAgain) {
    temp_file const f(make_bmp(8, 8, 24, false, true, 0, 1));  // compressed: not read
    gl_texture_list list;
    EXPECT_EQ(list.load(f.path.c_str()), nullptr);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.load((f.path + ".missing").c_str()), nullptr);
    EXPECT_EQ(list.count(), 0);
    // The same path now holds a readable bitmap, so a remembered failure would show up as a null
    // result.
    f.write(make_bmp(8, 8, 24));
    texture_list_object *t = list.load(f.path.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->get_references(), 1);
}

TEST_F(GlTexture, UnusedTexturesAreRemoved) {
    temp_file const a(make_bmp(2, 2, 24), "a.bmp"), b(make_bmp(2, 2, 24), "b.bmp");
    gl_texture_list list;
    texture_list_object *ta = list.load(a.path.c_str());
    texture_list_object *tb = list.load(b.path.c_str());
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    // Takes back the single reference from loading, leaving a at 0 and b at 1.
    ta->dec_references();
    list.remove_unused();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.find_texture(a.path.c_str()), nullptr);
    EXPECT_EQ(list.find_texture(b.path.c_str()), tb);
}

TEST_F(GlTexture, ACopyOwnsItsOwnPixelsAndName) {
    temp_file const f(make_bmp(2, 2, 24));
    gl_texture_list list;
    texture_list_object *t = list.load(f.path.c_str());
    ASSERT_NE(t, nullptr);
    texture_list_object copy(*t);
    EXPECT_STREQ(copy.file_name, t->file_name);
    // Equal text at a different address shows that the name was duplicated, not shared.
    EXPECT_NE(copy.file_name, t->file_name);
    EXPECT_NE(copy.pixels, t->pixels);
    EXPECT_EQ(copy.width, t->width);
    EXPECT_EQ(copy.get_references(), 1);
    texture_list_object other("x");
    other = copy;
    EXPECT_STREQ(other.file_name, t->file_name);
    // 2 × 2 pixels of 3 one-byte components make 12 bytes.
    EXPECT_EQ(memcmp(other.pixels, t->pixels, 12), 0);
}

TEST_F(GlTexture, DeletingDisplayDataLowersEachFacesCountOnce) {
    temp_file const f(make_bmp(2, 2, 24));
    gl_texture_list list;
    texture_list_object *t = list.load(f.path.c_str());
    ASSERT_NE(t, nullptr);
    // One reference from the load and these four make 5, enough for every lowering below to be
    // seen as a separate step.
    t->add_references(4);
    render_sketch_props named;
    named.texture_name = f.path.c_str();
    render_sketch_props none;
    gl_decrease_texture_counts dec(&list);
    // Without new properties the face lowers nothing.
    EXPECT_EQ(dec.face_notification(nullptr, named, nullptr), RH_SKETCH_STOP);
    EXPECT_EQ(t->get_references(), 5);
    dec.new_props_notification(named);
    dec.face_notification(nullptr, named, nullptr);
    // The call before used up the flag set by new_props_notification, so this one changes nothing:
    // 5 goes to 4, not 3.
    dec.face_notification(nullptr, named, nullptr);
    EXPECT_EQ(t->get_references(), 4);
    dec.restore_props_notification(named);
    dec.face_notification(nullptr, named, nullptr);
    EXPECT_EQ(t->get_references(), 3);
    // A face without a texture clears the flag and lowers nothing.
    dec.new_props_notification(none);
    dec.face_notification(nullptr, none, nullptr);
    dec.face_notification(nullptr, named, nullptr);
    EXPECT_EQ(t->get_references(), 3);
    // Anything but a face or an edge sets the flag and goes on.
    EXPECT_EQ(dec.entity_notification(nullptr, named, nullptr), RH_SKETCH_CONTINUE);
    dec.face_notification(nullptr, named, nullptr);
    EXPECT_EQ(t->get_references(), 2);
    gl_decrease_texture_counts copy(dec);
    copy.new_props_notification(named);
    // The copy works on the same list as the object it was made from, so the count of t falls from
    // 2 to 1.
    copy.face_notification(nullptr, named, nullptr);
    EXPECT_EQ(t->get_references(), 1);
    // Without a list nothing is lowered.
    gl_decrease_texture_counts nolist(nullptr);
    nolist.new_props_notification(named);
    EXPECT_EQ(nolist.face_notification(nullptr, named, nullptr), RH_SKETCH_STOP);
    EXPECT_EQ(t->get_references(), 1);
}

}  // namespace
