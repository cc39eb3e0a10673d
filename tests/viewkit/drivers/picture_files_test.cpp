/*
 * Puts the PNM, Targa, PostScript and Interleaf drivers through the same two checks: what happens
 * when the file cannot be opened, and what a copied or assigned driver may do. A table of
 * factories serves the first and a template the second. Files are read back only after their
 * drivers are destroyed, when the output is complete.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/viewkit/drivers/picture_files.h"
#include "viewkit/drivers/driver_ileaf.h"
#include "viewkit/drivers/driver_pnm.h"
#include "viewkit/drivers/driver_ps.h"
#include "viewkit/drivers/driver_targa.h"

namespace {

using viewkit_test::temp_picture;
using viewkit_test::unwritable_path;

// The expected message without its end, since the path and a newline follow it, and a factory that
// hides the differing constructor arguments.
struct kind {
    char const *message;
    std::function<driver_context *(char const *path)> make;
};

kind const kinds[] = {
    {"Unable to open PNM file ", [](char const *p) { return new driver_pnm(p, 1, 1); }},
    {"Unable to open TARGA file ", [](char const *p) { return new driver_targa(p, 1, 1); }},
    {"Unable to open Postscript file ", [](char const *p) { return new driver_ps(p, 1, 0, 0); }},
    {"Unable to open Interleaf file ", [](char const *p) { return new driver_ileaf(p, 1, 0, 0); }},
};

TEST(PictureFiles, AFileThatCannotBeOpenedLeavesTheDriverInvalid) {
    for (kind const &k : kinds) {
        // Captures only the construction, because the message must be written there and not at the
        // first drawing call.
        testing::internal::CaptureStderr();
        std::unique_ptr<driver_context> d(k.make(unwritable_path()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(k.message) + unwritable_path() + "\n");
        EXPECT_EQ(d->is_valid(), 0) << k.message;
        EXPECT_EQ(d->get_window_handle(), nullptr);
        // Drawing into it is harmless.
        float const xy[] = {0, 0, 10, 10};
        d->draw_polyline_2d(2, xy, 1);
        d->draw_text_2d(1, 1, "x");
        // One row of two pixels, matching the 2 by 1 image started below.
        int row[2] = {1, 2};
        d->image_start(0, 0, 2, 1);
        d->draw_scanline(0, 0, 2, row);
        d->image_end();
        d->clear();
        d->flush();
    }
}

// Copies of each driver: the copy writes nowhere, the original goes on writing and closes its
// file once; font names belong to each copy.
template <class Driver>
void copy_and_assign(temp_picture const &file, Driver &original) {
    {
        // The copies live in an inner block so that their destructors run before the original is
        // checked; one that closed the shared file would show up there.
        Driver copy(original);
        EXPECT_EQ(copy.is_valid(), 0);
        EXPECT_EQ(copy.get_window_handle(), nullptr);
        // Changes the font on the copy only. The original must still write with its own, which the
        // caller checks in the PostScript and Interleaf output.
        copy.set_text_font("Courier");
        Driver assigned;
        assigned = original;
        EXPECT_EQ(assigned.is_valid(), 0) << "an assigned driver keeps its own (absent) file";
        assigned = copy;
        int row[1] = {0};
        copy.image_start(0, 0, 1, 1);
        copy.draw_scanline(0, 0, 1, row);
        copy.image_end();
    }
    EXPECT_EQ(original.is_valid(), 1);
    EXPECT_EQ((void *)original.get_window_handle() != nullptr, true);
    (void)file;
}

TEST(PictureFiles, CopiesGetNoFileAndTheirOwnFonts) {
    // Declared outside the block, so the files are removed only after the drivers have closed them
    // and the contents have been read.
    temp_picture pnm("copy.pnm"), tga("copy.tga"), ps("copy.ps"), doc("copy.doc");
    {
        driver_pnm a(pnm.c_str(), 1, 1);
        copy_and_assign(pnm, a);
        driver_targa b(tga.c_str(), 1, 1);
        copy_and_assign(tga, b);
        driver_ps c(ps.c_str(), 0, 0, 0);
        c.set_text_font("Times-Roman");
        copy_and_assign(ps, c);
        c.draw_text_2d(250, 250, "after");
        driver_ileaf d(doc.c_str(), 0, 0, 0);
        d.set_text_font("wst:timsps");
        copy_and_assign(doc, d);
        d.draw_text_2d(0, 0, "after");
        // Assigning a copy to the original keeps the original's file.
        driver_ps copy(c);
        // The source has no file. Taking over that absence would lose the text drawn next.
        c = copy;
        EXPECT_EQ(c.is_valid(), 1);
        c.draw_text_2d(250, 250, "again");
    }
    EXPECT_EQ(pnm.bytes(), "") << "nothing reached the file through a copy";
    EXPECT_EQ(tga.bytes(), "");
    std::string const s = ps.bytes();
    EXPECT_NE(s.find("/Times-Roman findfont"), std::string::npos);
    EXPECT_NE(s.find("(after) show\n"), std::string::npos);
    // The page is ended once, after the last text, so neither the copies nor the assignment closed
    // it early.
    EXPECT_NE(s.find("(again) show\n\nshowpage\n"), std::string::npos);
    EXPECT_NE(doc.bytes().find("wst:timsps12,after)\n)>\n"), std::string::npos);
}

}  // namespace
