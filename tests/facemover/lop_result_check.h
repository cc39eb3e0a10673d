#pragma once
// What the tests of the local operations check of a result: a sound solid (the library's body
// check, and here again every edge with two coedges of opposite senses, closed loops, vertices
// on their edges' curves and their faces' surfaces) with its counts, its volume, no solver
// attributes left, and a save that restores and saves again to the same text.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "facemover/api/tweak.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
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
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/support/boards.h"
#include "tests/support/save_files.h"
#include "tests/support/topology_compare.h"

namespace facemover_test {

inline double volume(BODY *b) {
    int n = 0;
    plane const base(position(0, 0, 0), unit_vector(0, 0, 1));
    return body_mass_pr(b, base, 2, 1e-9, n).volume();
}

struct shape {
    int faces = 0, edges = 0, vertices = 0;
};

inline shape check_solid(BODY *b) {
    body_check_result const r = check_body_result(b, nullptr);
    EXPECT_EQ(r.fault, body_sound) << "body check: " << body_fault_name(r.fault);
    shape s;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next()) {
                ++s.faces;
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    COEDGE *c = lp->start();
                    int n = 0;
                    do {
                        EXPECT_EQ(c->next()->previous(), c);
                        EXPECT_EQ(c->loop(), lp);
                        EDGE *e = c->edge();
                        if (e->geometry()) {
                            EXPECT_NE(c->partner(), nullptr);
                            if (c->partner()) {
                                EXPECT_EQ(c->partner()->partner(), c);
                                EXPECT_NE(c->partner()->sense(), c->sense());
                            }
                            position const p = c->start()->geometry()->coords();
                            position foot;
                            e->geometry()->equation().point_perp(p, foot);
                            EXPECT_LT((foot - p).len(), resabs);
                            position on;
                            f->geometry()->equation().point_perp(p, on);
                            EXPECT_LT((on - p).len(), resabs);
                        }
                        bool seen = false;
                        for (EDGE *x : edges)
                            seen = seen || x == e;
                        if (!seen)
                            edges.push_back(e);
                        seen = false;
                        for (VERTEX *x : vertices)
                            seen = seen || x == c->start();
                        if (!seen)
                            vertices.push_back(c->start());
                        c = c->next();
                        if (++n > 1000) {
                            ADD_FAILURE() << "loop not closed";
                            return s;
                        }
                    } while (c != lp->start());
                }
            }
    s.edges = static_cast<int>(edges.size());
    s.vertices = static_cast<int>(vertices.size());
    return s;
}

inline int lop_attribs_on(BODY *b) {
    int n = 0;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next())
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    n += find_lop_attrib(lp) != nullptr;
                    COEDGE *c = lp->start();
                    do {
                        n += find_lop_attrib(c->edge()) != nullptr;
                        n += find_lop_attrib(c->start()) != nullptr;
                        c = c->next();
                    } while (c != lp->start());
                }
    return n;
}

inline std::string saved_text(BODY *body) {
    FILE *fp = tmpfile();
    ENTITY_LIST list;
    list.add(body);
    EXPECT_TRUE(api_save_entity_list(fp, 1, list).ok());
    std::string const bytes = obri_test::without_date(obri_test::file_bytes(fp));
    fclose(fp);
    return bytes;
}

// The two save texts word by word, numbers within a relative 1e-9 (a blend's approximation is
// fitted again on restore, its fit error in the last places); "" when they agree.
inline std::string text_difference(std::string const &a, std::string const &b) {
    std::istringstream sa(a), sb(b);
    std::string x, y;
    int word = 0;
    while (true) {
        bool const ga = static_cast<bool>(sa >> x), gb = static_cast<bool>(sb >> y);
        if (!ga || !gb)
            return ga == gb ? "" : "lengths differ";
        ++word;
        if (x == y)
            continue;
        char *ex = nullptr, *ey = nullptr;
        double const dx = strtod(x.c_str(), &ex), dy = strtod(y.c_str(), &ey);
        if (*ex == 0 && *ey == 0 && ex != x.c_str() && ey != y.c_str() &&
            fabs(dx - dy) <= 1e-9 * fmax(1.0, fmax(fabs(dx), fabs(dy))))
            continue;
        return "word " + std::to_string(word) + ": " + x + " against " + y;
    }
}

// The body restored from its save; null when the restore fails.
inline BODY *restored(std::string const &text) {
    FILE *fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    ENTITY_LIST back;
    outcome const o = api_restore_entity_list(fp, 1, back);
    fclose(fp);
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(back.count(), 1);
    return o.ok() && back.count() == 1 ? static_cast<BODY *>(back[0]) : nullptr;
}

// Saved, restored and saved again: the two texts agree. With shared_after_restore, procedural
// definitions that the body holds in copies may come back shared (written once, then as a
// reference): the restored body's save must then restore to itself, and its shape and volume be
// the original's.
inline void expect_round_trip(BODY *body, bool shared_after_restore = false) {
    std::string const first = saved_text(body);
    BODY *back = restored(first);
    ASSERT_NE(back, nullptr);
    std::string const second = saved_text(back);
    if (!shared_after_restore) {
        EXPECT_EQ(text_difference(second, first), "");
        return;
    }
    BODY *again = restored(second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text_difference(saved_text(again), second), "");
    shape const a = check_solid(body), b = check_solid(back);
    EXPECT_EQ(a.faces, b.faces);
    EXPECT_EQ(a.edges, b.edges);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_NEAR(volume(back), volume(body), 1e-9);
}

// The call made as the outermost frame on the body make builds in a board of its own; after a
// failure the body must be as it was. Answers the outcome.
template <class Make, class Call>
outcome outermost(Make make, Call call) {
    // Every board settles as it closes: the failed frame's board is undone there.
    option_header *settle = find_option("bb_immediate_close");
    settle->push(1);
    BODY *body = nullptr, *before = nullptr;
    obri_test::in_board([&] {
        body = make();
        EXPECT_TRUE(api_copy_body(body, before).ok());
    });
    outcome const o = call(body);
    if (!o.ok()) {
        EXPECT_EQ(obri_test::compare_bodies(body, before), "") << find_err_ident(o.error_number());
    }
    obri_test::in_board([&] {
        obri_test::lose_body_tree(before);
        obri_test::lose_body_tree(body);
    });
    settle->pop();
    return o;
}

}  // namespace facemover_test
