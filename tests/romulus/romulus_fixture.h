/*
 * Runs each reader test between a start and a stop of the modeller and the reader, and feeds the
 * reader from memory. The text from data_file, changed or not, goes to read_text, which wraps it
 * in a FILE and passes that to api_read_romulus. In the other direction captured_text collects
 * what is written to a FILE and gives it back as a string.
 */
#pragma once
// A reader test: the modeller and the reader started, files read from the test data or from
// text, and the body's contents counted.

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/zk_husk/api/api_history.h"
#include "romulus/xmitread.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace rom_test {

// A file that cannot be opened gives an empty string and no failure here; it shows up only in what
// the test does next.
inline std::string data_file(char const *name) {
    std::ifstream in(std::string(ROMULUS_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int rom_error(char const *ident) { return obri_test::error_number("romulus/romcon", ident); }

// Owns its temporary file, which is why it cannot be copied: two owners would close it twice. The
// debug file must be set back before this object goes.
class captured_text {
    FILE *fp_;

public:
    captured_text() : fp_(tmpfile()) {}
    ~captured_text() { fclose(fp_); }
    captured_text(captured_text const &) = delete;
    captured_text &operator=(captured_text const &) = delete;
    FILE *fp() const { return fp_; }
    std::string text() const {
        fflush(fp_);
        // Writing has left the position at the end, so it equals the length; a failed ftell gives
        // an empty string. Reading that many bytes returns to the end, so text can be called
        // again.
        long const n = ftell(fp_);
        std::string s(size_t(n > 0 ? n : 0), '\0');
        rewind(fp_);
        size_t const got = fread(s.data(), 1, s.size(), fp_);
        s.resize(got);
        return s;
    }
};

struct counts {
    int lumps = 0, shells = 0, faces = 0, loops = 0, coedges = 0, edges = 0, vertices = 0;
};

inline counts count_body(BODY *b) {
    counts c;
    // A list holds an entity once, so an edge shared by two coedges counts once: a cube has 24
    // coedges but 12 edges.
    ENTITY_LIST edges, vertices;
    for (LUMP *l = b->lump(); l; l = l->next()) {
        ++c.lumps;
        for (SHELL *s = l->shell(); s; s = s->next()) {
            ++c.shells;
            for (FACE *f = s->face(); f; f = f->next()) {
                ++c.faces;
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    ++c.loops;
                    COEDGE *ce = lp->start();
                    // Ends the walk after 10000 coedges if a damaged ring never returns to its
                    // start.
                    int guard = 0;
                    do {
                        ++c.coedges;
                        edges.add(ce->edge());
                        vertices.add(ce->edge()->start());
                        vertices.add(ce->edge()->end());
                        ce = ce->next();
                    } while (ce && ce != lp->start() && ++guard < 10000);
                }
            }
        }
    }
    c.edges = edges.count();
    c.vertices = vertices.count();
    return c;
}

}  // namespace rom_test

class RomulusTest : public ModellerTest {
protected:
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_romulus());
    }
    void TearDown() override {
        // The reader stops before the modeller, the reverse of SetUp, and its tables must be empty
        // by then.
        terminate_romulus();
        EXPECT_EQ(rom_tables().schema, nullptr) << "tables left filled";
        EXPECT_EQ(rom_tables().records, nullptr);
        ModellerTest::TearDown();
    }
    // Reads the text through a stream that records its closing; the file is closed here when the
    // reader left it open.
    outcome read_text(std::string const &text, double scale, BODY *&body, bool *left_open = nullptr,
                      box const &region = NULL_REF) {
        source_ = {text, 0, false};
        cookie_io_functions_t io = {};
        io.read = [](void *c, char *buf, size_t n) -> ssize_t {
            auto *s = static_cast<source *>(c);
            // Near the end this is what is left, and then 0, which tells the stream that the text
            // is over: 5000 bytes asked for in blocks of 4096 come as 4096, 904 and 0.
            size_t const k = std::min(n, s->text.size() - s->at);
            memcpy(buf, s->text.data() + s->at, k);
            s->at += k;
            return ssize_t(k);
        };
        io.close = [](void *c) -> int {
            static_cast<source *>(c)->closed = true;
            return 0;
        };
        FILE *fp = fopencookie(&source_, "r", io);
        outcome r = api_read_romulus(fp, scale, body, region);
        // Must be noted before the fclose below, which sets closed as well.
        if (left_open)
            *left_open = !source_.closed;
        if (!source_.closed)
            fclose(fp);
        return r;
    }
    struct source {
        std::string text;
        size_t at;
        bool closed;
    };
    source source_;
};
