// The script writer, byte for byte.

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "tests/rwlink/rwlink_fixture.h"

namespace {

using rwlink_test::script;

// Table of single operations, each run on a writer of its own at level 0, so no expected text
// starts with blanks. A row checks both what was written and what the call answered.
TEST(RwFileInterface, EachOperationWritesItsLineAndAnswers) {
    struct row {
        char const *what;
        // The results are cast to long where needed, so operations of different return types fit
        // one signature.
        std::function<long(CRwFileInterface &)> call;
        // This is the whole output of the call, not a part to search for; an empty string means
        // that nothing at all may be written.
        char const *text;
        long result;
    };
    // The polygon rows capture these arrays by reference, so they must be declared before the
    // table and outlive the loop that runs it.
    long five[5] = {1, 2, 3, 4, 5};
    long three[3] = {7, 8, 9};
    long four[4] = {1, 3, 5, 7};
    long two[2] = {1, 2};
    // Numbers take the short %g form: 1.0f gives 1 and 3e-7 gives 3e-07. Hint bits add up, but the
    // words keep a fixed order: 5 is 1 + 4 and gives "Editable Container", 7 puts HS first. A
    // sampling value without a name still writes its keyword and a blank, with no newline, and
    // answers 1. The tag 9 passed with a polygon never shows in the text, and two corners write
    // nothing yet also answer 1.
    std::vector<row> const rows = {
        {"ModelBegin", [](CRwFileInterface &w) { return (long)w.ModelBegin(); }, "ModelBegin\n", 1},
        {"ModelEnd", [](CRwFileInterface &w) { return (long)w.ModelEnd(); }, "ModelEnd\n", 1},
        {"ClumpBegin", [](CRwFileInterface &w) { return (long)w.ClumpBegin(); }, "ClumpBegin\n", 1},
        {"MaterialBegin", [](CRwFileInterface &w) { return (long)w.MaterialBegin(); }, "MaterialBegin\n", 1},
        {"MaterialEnd", [](CRwFileInterface &w) { return (long)w.MaterialEnd(); }, "MaterialEnd\n", 1},
        {"SetColor", [](CRwFileInterface &w) { return (long)w.SetColor(0.5f, 0.25f, 1.0f); }, "Color 0.5 0.25 1\n", 1},
        {"SetSurface", [](CRwFileInterface &w) { return (long)w.SetSurface(0.2, 0.6, 0.125); },
         "Surface 0.2 0.6 0.125\n", 1},
        {"GeometrySampling 1", [](CRwFileInterface &w) { return (long)w.SetGeometrySampling(rwPOINTCLOUD); },
         "GeometrySampling PointCloud\n", 1},
        {"GeometrySampling 2", [](CRwFileInterface &w) { return (long)w.SetGeometrySampling(rwWIREFRAME); },
         "GeometrySampling WireFrame\n", 1},
        {"GeometrySampling 4", [](CRwFileInterface &w) { return (long)w.SetGeometrySampling(rwSOLID); },
         "GeometrySampling Solid\n", 1},
        {"GeometrySampling 3", [](CRwFileInterface &w) { return (long)w.SetGeometrySampling(RwGeometrySampling(3)); },
         "GeometrySampling ", 1},
        {"LightSampling 1", [](CRwFileInterface &w) { return (long)w.SetLightSampling(rwFACET); },
         "LightSampling Facet\n", 1},
        {"LightSampling 2", [](CRwFileInterface &w) { return (long)w.SetLightSampling(rwVERTEX); },
         "LightSampling Vertex\n", 1},
        {"LightSampling 0", [](CRwFileInterface &w) { return (long)w.SetLightSampling(RwLightSampling(0)); },
         "LightSampling ", 1},
        {"SetOpacity", [](CRwFileInterface &w) { return (long)w.SetOpacity(0.75); }, "Opacity 0.75\n", 1},
        {"TextureModes 0", [](CRwFileInterface &w) { return (long)w.SetTextureModes(0); }, "TextureModes\n", 1},
        {"TextureModes 1", [](CRwFileInterface &w) { return (long)w.SetTextureModes(1); }, "TextureModes Lit\n", 1},
        {"TextureModes 2", [](CRwFileInterface &w) { return (long)w.SetTextureModes(2); },
         "TextureModes Forshorten\n", 1},
        {"TextureModes 3", [](CRwFileInterface &w) { return (long)w.SetTextureModes(3); },
         "TextureModes Lit Forshorten\n", 1},
        {"Hints 0", [](CRwFileInterface &w) { return (long)w.SetHints(0); }, "Hints\n", 1},
        {"Hints 1", [](CRwFileInterface &w) { return (long)w.SetHints(1); }, "Hints Container\n", 1},
        {"Hints 2", [](CRwFileInterface &w) { return (long)w.SetHints(2); }, "Hints HS\n", 1},
        {"Hints 3", [](CRwFileInterface &w) { return (long)w.SetHints(3); }, "Hints HS Container\n", 1},
        {"Hints 4", [](CRwFileInterface &w) { return (long)w.SetHints(4); }, "Hints Editable\n", 1},
        {"Hints 5", [](CRwFileInterface &w) { return (long)w.SetHints(5); }, "Hints Editable Container\n", 1},
        {"Hints 6", [](CRwFileInterface &w) { return (long)w.SetHints(6); }, "Hints HS Editable\n", 1},
        {"Hints 7", [](CRwFileInterface &w) { return (long)w.SetHints(7); }, "Hints HS Editable Container\n", 1},
        {"Vertex", [](CRwFileInterface &w) { return w.Vertex(position(1, -2.5, 3e-7)); }, "Vertex 1 -2.5 3e-07\n", 1},
        {"VertexExt",
         [](CRwFileInterface &w) { return w.VertexExt(position(1, 2, 3), par_pos(0.25, 0.5), unit_vector(0, 0, -1)); },
         "VertexExt 1 2 3 Normal 0 0 -1 UV 0.25 0.5\n", 1},
        {"Triangle", [&](CRwFileInterface &w) { return (long)w.Polygon(3, three, 9); }, "Triangle 7 8 9\n", 1},
        {"Quad", [&](CRwFileInterface &w) { return (long)w.Polygon(4, four, 9); }, "Quad 1 3 5 7\n", 1},
        {"Polygon 5", [&](CRwFileInterface &w) { return (long)w.Polygon(5, five, 9); }, "Polygon 5  1 2 3 4 5\n", 1},
        {"Polygon 2", [&](CRwFileInterface &w) { return (long)w.Polygon(2, two, 9); }, "", 1},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh stream and writer for each row keep the rows independent: Vertex and VertexExt
        // can both expect number 1.
        script s;
        CRwFileInterface w(s.file());
        EXPECT_EQ(r.call(w), r.result);
        EXPECT_EQ(s.text(), r.text);
    }
}

TEST(RwFileInterface, ClumpEndYieldsNullAndLeavesWhere) {
    script s;
    CRwFileInterface w(s.file());
    w.ClumpBegin();
    // An address used only for comparison and never followed. It is not null, so a ClumpEnd that
    // stored its null answer through the pointer would be noticed.
    _clump *sentinel = reinterpret_cast<_clump *>(&s);
    _clump *where = sentinel;
    EXPECT_EQ(w.ClumpEnd(&where), nullptr);
    EXPECT_EQ(where, sentinel);
    // The script has no form for a transform: the call answers null and the text below gains no
    // line.
    EXPECT_EQ(w.TransformClump(nullptr, nullptr), nullptr);
    EXPECT_EQ(s.text(), "ClumpBegin\nClumpEnd\n");
}

// Vertex and VertexExt draw on one counter, so a mixed run gives 1, 2, 3. Polygons name vertices
// by these numbers, so the count has to restart with the next clump.
TEST(RwFileInterface, VerticesAreNumberedFromOneWithinEachClump) {
    script s;
    CRwFileInterface w(s.file());
    w.ClumpBegin();
    EXPECT_EQ(w.Vertex(position(0, 0, 0)), 1);
    EXPECT_EQ(w.VertexExt(position(0, 0, 0), par_pos(0, 0), unit_vector(1, 0, 0)), 2);
    EXPECT_EQ(w.Vertex(position(0, 0, 0)), 3);
    // The out pointer may be null here, as no clump is handed back through it.
    w.ClumpEnd(nullptr);
    w.ClumpBegin();
    EXPECT_EQ(w.Vertex(position(0, 0, 0)), 1);
}

// Nested begins from level 0 to 9: each line sits at min(4 · level, 31) blanks, the level stays
// at 8, and the ends come back out to 0 and stay there.
TEST(RwFileInterface, IndentationOfNestedBlocks) {
    script s;
    CRwFileInterface w(s.file());
    std::string want;
    for (int level = 0; level <= 9; ++level) {
        w.ModelBegin();
        // The tenth begin finds the level already at 8, so it is written like the ninth: 4 * 8 =
        // 32 blanks, cut to 31.
        int const at = level > 8 ? 8 : level;
        want += std::string(4 * at < 31 ? 4 * at : 31, ' ') + "ModelBegin\n";
    }
    EXPECT_EQ(w.level(), 8);
    // An ordinary line uses the current indentation and leaves the level alone.
    w.SetOpacity(1);
    want += std::string(31, ' ') + "Opacity 1\n";
    // An end steps the level down before it writes, so the first of these ten lines sits at level
    // 7 with 28 blanks. Eight ends reach 0 and the last two must stay there.
    for (int level = 7; level >= -2; --level) {
        w.ModelEnd();
        int const at = level < 0 ? 0 : level;
        want += std::string(4 * at < 31 ? 4 * at : 31, ' ') + "ModelEnd\n";
    }
    EXPECT_EQ(w.level(), 0);
    EXPECT_EQ(s.text(), want);
}

TEST(RwFileInterface, ShortPolygonWritesOnlyItsIndentation) {
    script s;
    CRwFileInterface w(s.file());
    w.ModelBegin();
    long one[1] = {1};
    // The indentation goes out before the corner count matters, so one corner at level 1 leaves
    // four blanks and no newline. ModelEnd, back at level 0, then continues on that same line.
    w.Polygon(1, one, 0);
    w.ModelEnd();
    EXPECT_EQ(s.text(), "ModelBegin\n    ModelEnd\n");
}

TEST(RwFileInterface, NullStreamWritesToStandardOutput) {
    testing::internal::CaptureStdout();
    {
        // The writer's scope closes before the output is read, so whatever it does on destruction
        // falls inside the capture.
        CRwFileInterface w(nullptr);
        w.ModelBegin();
        w.ModelEnd();
    }
    // Text still held in the stdio buffer has to reach the captured stream before the capture is
    // read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ModelBegin\nModelEnd\n");
}

// Model blocks are written per entity, so an empty list gives not even a ModelBegin and ModelEnd
// pair.
TEST(RwFileInterface, EmptyListWritesNothing) {
    script s;
    ENTITY_LIST none;
    WriteEntitiesToRwFile(s.file(), none);
    EXPECT_EQ(s.text(), "");
}

}  // namespace
