// The visibility of lines: hidden counts carried along edges, crossings behind outlines, the
// shooting refinement and the result edges, on hand-made pieces and on the view models of real
// bodies run through the stages in the driver's order. Visible and hidden stretches are checked
// against rays towards the eye intersected with the solids in closed form.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hidlines/phl_cell/cells.h"
#include "hidlines/phl_hdn_line/hdn_line.h"
#include "hidlines/phl_hdn_pts/hdn_pts.h"
#include "hidlines/phl_hidden_turned/hidden_turned.h"
#include "hidlines/phl_occlines/occlines.h"
#include "hidlines/phl_region/regions.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/hidlines/ray_truth.h"
#include "tests/hidlines/view_model_fixture.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace hidlines_test {
namespace {

using obri_test::in_board;

struct seg_info {
    double a, b;
    int state, vis;
};

class VisibilityOfLines : public ViewModelTest {
public:
    void TearDown() override {
        delete_list_of_cells();
        delete_regions();
        std::set<EDGE *> owned;
        results_.init();
        for (ENTITY *e = results_.next(); e; e = results_.next())
            owned.insert(static_cast<PHL_EDGE *>(e)->edge());
        in_board([&] {
            for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
                if (h->face && h->edge && !owned.count(h->edge)) {
                    lose_edge(h->edge);
                    h->edge = nullptr;
                }
            results_.init();
            for (ENTITY *e = results_.next(); e; e = results_.next()) {
                static_cast<PHL_EDGE *>(e)->clean();
                e->lose();
            }
            for (BODY *b : bodies_)
                b->lose();
        });
        results_.clear();
        bodies_.clear();
        faces_.clear();
        solids_.clear();
        set_number_of_coverings(3);
        ViewModelTest::TearDown();
    }

    static void lose_edge(EDGE *e) {
        VERTEX *s = e->start(), *t = e->end();
        e->lose();
        s->lose();
        if (t != s)
            t->lose();
    }

    BODY *keep(BODY *b) {
        bodies_.push_back(b);
        return b;
    }

    void add_block(position const &lo, position const &hi) {
        obri_test::block_body blk;
        in_board([&] { blk = obri_test::make_block_body(lo, hi); });
        keep(blk.body);
        faces_.insert(faces_.end(), blk.faces, blk.faces + 6);
        solids_.push_back({solid::box, lo, hi});
    }

    void add_cylinder(double r, double z0, double z1) {
        obri_test::round_body c;
        transf const at = translate_transf(vector(0, 0, z0));
        in_board([&] { c = obri_test::make_cylinder_body(r, z1 - z0, &at); });
        keep(c.body);
        faces_.insert(faces_.end(), c.faces.begin(), c.faces.end());
        solids_.push_back({solid::cylinder, position(0, 0, z0), position(0, 0, z1), r});
    }

    static void look(position const &eye, position const &target, int perspective) {
        put_view_parameters(eye, target, perspective);
        set_new_projection(1);
    }

    // The view model, then the stages in the driver's order up to the visibility of lines.
    int compute(int (*hook)() = nullptr) {
        ENTITY_LIST fl, wl;
        for (FACE *f : faces_)
            fl.add(f);
        int ok = 0;
        in_board([&] {
            ok = create_view_model(nullptr, wl, fl);
            if (ok)
                ok = get_silhouettes_of_sedges();
            if (ok)
                ok = get_smooth_sedges();
            if (ok)
                ok = visibility_of_turned_hedges(hook);
            if (ok) {
                set_view_limits_of_sedges();
                ok = set_view_limits_of_sfaces();
            }
            if (ok)
                ok = get_occlusions(hook);
            if (ok)
                ok = assign_sedges_to_nodes();
            if (ok)
                ok = visibility_of_lines(hook, &results_);
        });
        return ok;
    }

    std::vector<PHL_EDGE *> results() {
        std::vector<PHL_EDGE *> r;
        results_.init();
        for (ENTITY *e = results_.next(); e; e = results_.next())
            r.push_back(static_cast<PHL_EDGE *>(e));
        return r;
    }

    // The segments in ascending parameter (the chain holds the newest first).
    static std::vector<seg_info> segments(PHL_EDGE const *r) {
        std::vector<seg_info> v;
        for (PHL_SEGMENT *s = r->segment(); s; s = s->next())
            v.push_back({s->start_pt(), s->end_pt(), (int)s->state(), (int)s->visibility()});
        std::sort(v.begin(), v.end(), [](seg_info const &x, seg_info const &y) { return x.a < y.a; });
        return v;
    }

    static position point_of(PHL_EDGE const *r, double t) {
        EDGE const *e = r->edge();
        return e->geometry()->equation().eval_position(e->sense() == 1 ? -t : t);
    }

    vector to_eye(position const &p) const {
        position eye, target;
        int persp = 0;
        get_view_parameters(eye, target, persp);
        return persp ? eye - p : eye - target;
    }

    bool truly_hidden(position const &p) const { return hidden_by(solids_, p, to_eye(p)); }

    // Every segment of every result edge agrees with the rays at its middle, and every change of
    // visibility lies where the rays change within tol (found by bisection of the rays).
    int expect_segments_match_rays(double tol) {
        int changes = 0;
        for (PHL_EDGE *r : results()) {
            std::vector<seg_info> const v = segments(r);
            for (size_t i = 0; i < v.size(); ++i) {
                position const m = point_of(r, 0.5 * (v[i].a + v[i].b));
                EXPECT_EQ(v[i].vis == PHL_SEGMENT::PHL_SEG_HIDDEN, truly_hidden(m))
                    << "segment " << v[i].a << " " << v[i].b << " at " << m.x() << " " << m.y() << " " << m.z();
                if (i + 1 < v.size() && (v[i].vis == PHL_SEGMENT::PHL_SEG_HIDDEN) != (v[i + 1].vis == PHL_SEGMENT::PHL_SEG_HIDDEN)) {
                    double lo = v[i].a + 0.5 * (v[i].b - v[i].a), hi = v[i + 1].a + 0.5 * (v[i + 1].b - v[i + 1].a);
                    bool const h_lo = truly_hidden(point_of(r, lo));
                    for (int k = 0; k < 80; ++k) {
                        double const mid = 0.5 * (lo + hi);
                        (truly_hidden(point_of(r, mid)) == h_lo ? lo : hi) = mid;
                    }
                    ++changes;
                    EXPECT_NEAR(v[i].b, lo, tol) << "change on the edge at " << point_of(r, lo).x() << " "
                                                 << point_of(r, lo).y() << " " << point_of(r, lo).z();
                }
            }
        }
        return changes;
    }

protected:
    ENTITY_LIST results_;
    std::vector<FACE *> faces_;
    std::vector<solid> solids_;

private:
    std::vector<BODY *> bodies_;
};

// ---------------------------------------------------------------------------------------
// Real bodies.

TEST_F(VisibilityOfLines, ABlockFromACornerParallelAndPerspective) {
    for (int perspective : {0, 1}) {
        SCOPED_TRACE(perspective);
        add_block(position(0, 0, 0), position(4, 3, 2));
        look(position(10, 10, 10), position(2, 1.5, 1), perspective);
        ASSERT_EQ(compute(), 1);
        std::vector<PHL_EDGE *> const r = results();
        ASSERT_EQ(r.size(), 12u);
        int hidden = 0, visible = 0, silhouettes = 0;
        for (PHL_EDGE *e : r) {
            std::vector<seg_info> const v = segments(e);
            ASSERT_FALSE(v.empty());
            EXPECT_NEAR(v.front().a, e->edge()->start_param(), 1e-9);
            EXPECT_NEAR(v.back().b, e->edge()->end_param(), 1e-9);
            bool const far = (e->edge()->start_pos() - position(0, 0, 0)).len() < 1e-9;
            bool const near = (e->edge()->end_pos() - position(4, 3, 2)).len() < 1e-9;
            for (seg_info const &s : v) {
                EXPECT_EQ(s.vis, far ? PHL_SEGMENT::PHL_SEG_HIDDEN : PHL_SEGMENT::PHL_SEG_VISIBLE);
                EXPECT_EQ(s.state, far || near ? PHL_SEGMENT::PHL_SEG_EDGE : PHL_SEGMENT::PHL_SEG_SILHOUETTE);
            }
            (far ? hidden : visible) += 1;
            silhouettes += !far && !near;
        }
        EXPECT_EQ(hidden, 3);
        EXPECT_EQ(visible, 9);
        EXPECT_EQ(silhouettes, 6);
        expect_segments_match_rays(1e-6);
        TearDown();
        SetUp();
    }
}

TEST_F(VisibilityOfLines, ACylinderFromAbove) {
    add_cylinder(1.0, -1.0, 1.0);
    look(position(10, 0, 5), position(0, 0, 0), 0);
    ASSERT_EQ(compute(), 1);
    int silhouette_lines = 0, circles = 0;
    for (PHL_EDGE *e : results()) {
        std::vector<seg_info> const v = segments(e);
        ASSERT_FALSE(v.empty());
        if (e->face()) {
            ++silhouette_lines;
            position const a = point_of(e, v.front().a), b = point_of(e, v.back().b);
            EXPECT_NEAR(a.x(), 0, 1e-6);
            EXPECT_NEAR(b.x(), 0, 1e-6);
            EXPECT_NEAR(fabs(a.y()), 1, 1e-6);
            EXPECT_NEAR(a.y(), b.y(), 1e-6);
            EXPECT_NEAR(fabs(a.z() - b.z()), 2, 1e-6);
            for (seg_info const &s : v) {
                EXPECT_EQ(s.state, PHL_SEGMENT::PHL_SEG_SILHOUETTE);
                EXPECT_EQ(s.vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
            }
            continue;
        }
        ++circles;
        bool const top = point_of(e, v.front().a).z() > 0;
        for (seg_info const &s : v) {
            position const m = point_of(e, 0.5 * (s.a + s.b));
            bool const hidden = !top && m.x() < 0;
            EXPECT_EQ(s.vis, hidden ? PHL_SEGMENT::PHL_SEG_HIDDEN : PHL_SEGMENT::PHL_SEG_VISIBLE) << top << " " << m.x();
        }
        if (!top)
            for (size_t i = 0; i + 1 < v.size(); ++i)
                if (v[i].vis != v[i + 1].vis) {
                    position const q = point_of(e, v[i].b);
                    EXPECT_NEAR(q.x(), 0, 1e-6);
                    EXPECT_NEAR(fabs(q.y()), 1, 1e-6);
                }
    }
    EXPECT_EQ(silhouette_lines, 2);
    EXPECT_EQ(circles, 2);
    expect_segments_match_rays(1e-6);
}

TEST_F(VisibilityOfLines, HiddenStretchesEndAtTheFrontOutline) {
    struct scene {
        char const *what;
        int perspective;
        double shift;
    };
    for (scene const &c : {scene{"parallel", 0, 0.0}, scene{"perspective", 1, 0.0}, scene{"sideways", 0, 1.3}}) {
        SCOPED_TRACE(c.what);
        add_block(position(-3 + c.shift, -0.5, -4), position(3 + c.shift, 0.5, -2));
        add_block(position(-1, -1, 0), position(1, 1, 1));
        look(position(1.5, 2, 20), position(0, 0, 0), c.perspective);
        ASSERT_EQ(compute(), 1);
        EXPECT_EQ(results().size(), 24u);
        EXPECT_GT(phl_crossing_count(), 0);
        EXPECT_GT(expect_segments_match_rays(1e-6), 0);
        TearDown();
        SetUp();
    }
}

TEST_F(VisibilityOfLines, ABlockBehindACylinderIsShotOntoTheCurvedOutline) {
    add_cylinder(1.0, -1.0, 1.0);
    // Its edge y = 0, z = -1.6 passes behind the front of the bottom circle at (1, 0, -1), square
    // to it in the view.
    add_block(position(-3, 0, -2.4), position(3, 2.5, -1.6));
    look(position(10, 0, 5), position(0, 0, 0), 0);
    set_shooting_precision(1e-9);
    ASSERT_EQ(compute(), 1);
    EXPECT_GT(phl_crossing_count(), 0);
    EXPECT_GT(expect_segments_match_rays(1e-6), 0);
}

// Silhouettes whose result would be empty are lost by the stage: every silhouette edge left is
// a result's (the fixture's free-list check then sees nothing else).
TEST_F(VisibilityOfLines, OnlyResultsOwnSilhouetteEdges) {
    add_cylinder(1.0, -1.0, 1.0);
    look(position(10, 0, 5), position(0, 0, 0), 0);
    // Every silhouette sub-edge seen end-on: no result edge takes them.
    ENTITY_LIST fl, wl;
    for (FACE *f : faces_)
        fl.add(f);
    in_board([&] {
        ASSERT_EQ(create_view_model(nullptr, wl, fl), 1);
        get_silhouettes_of_sedges();
        set_view_limits_of_sedges();
        set_view_limits_of_sfaces();
        assign_sedges_to_nodes();
        int silhouettes = 0;
        for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
            if (h->face && h->edge) {
                h->sedge->state = 2;
                ++silhouettes;
            }
        EXPECT_EQ(silhouettes, 2);
        EXPECT_EQ(visibility_of_lines(nullptr, &results_), 1);
    });
    std::set<EDGE *> owned;
    for (PHL_EDGE *r : results()) {
        EXPECT_EQ(r->face(), nullptr);
        owned.insert(r->edge());
    }
    EXPECT_EQ(owned.size(), 2u);
    for (HEDGE *h = first_hedge_of_list(); h; h = h->next) {
        if (h->face) {
            EXPECT_EQ(h->edge, nullptr);
        }
    }
}

int calls_left = 0;
// From the k-th call on: raises, or answers non-zero, as an interrupt would.
int raise_at_last_call() {
    if (--calls_left <= 0)
        sys_error(PHL_COMPUTE_FAILED);
    return 0;
}
int stop_at_last_call() { return --calls_left <= 0; }

// An error raised by the hook at any of its calls leaves no cell, region or mini-edge behind;
// a hook answering non-zero ends the stage with 0.
TEST_F(VisibilityOfLines, RaisingPartWayLeavesNothingBehind) {
    int raised_runs = 0;
    for (bool raising : {true, false})
        for (int k = 1; k < 200; ++k) {
            SCOPED_TRACE(k);
            add_cylinder(1.0, -1.0, 1.0);
            add_block(position(-3, 0, -2.4), position(3, 2.5, -1.6));
            look(position(10, 0, 5), position(0, 0, 0), 0);
            int r = -1, raised = 0;
            in_board([&] {
                ENTITY_LIST fl, wl;
                for (FACE *f : faces_)
                    fl.add(f);
                create_view_model(nullptr, wl, fl);
                get_silhouettes_of_sedges();
                set_view_limits_of_sedges();
                set_view_limits_of_sfaces();
                get_occlusions(nullptr);
                assign_sedges_to_nodes();
                calls_left = k;
                EXCEPTION_BEGIN
                EXCEPTION_TRY
                r = visibility_of_lines(raising ? raise_at_last_call : stop_at_last_call, &results_);
                EXCEPTION_CATCH(false)
                raised = error_no;
                EXCEPTION_END_NO_RESIGNAL
                }
            });
            EXPECT_EQ(phl_cell_allocator, nullptr);
            EXPECT_EQ(number_of_regions(), 0);
            bool const done = calls_left > 0;
            TearDown();
            SetUp();
            if (done) {
                EXPECT_EQ(r, 1);
                EXPECT_GT(k, 3);
                break;
            }
            if (k == 199)
                ADD_FAILURE() << "the hook is never done";
            // Caught by the node step (the region skipped) or raised again.
            if (raising && raised) {
                EXPECT_EQ(raised, PHL_COMPUTE_FAILED);
                ++raised_runs;
            } else {
                EXPECT_EQ(r, 0);
            }
        }
    EXPECT_GT(raised_runs, 0);
}

TEST_F(VisibilityOfLines, TimingLinesPerRegion) {
    option_header *timing = find_option("timing");
    ASSERT_NE(timing, nullptr);
    timing->set(1);
    captured_file out;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    add_block(position(0, 0, 0), position(4, 3, 2));
    look(position(10, 10, 10), position(2, 1.5, 1), 0);
    int const ok = compute();
    set_debug_file_ptr(previous);
    timing->reset();
    EXPECT_EQ(ok, 1);
    std::string const text = out.text();
    auto count = [&](char const *label) {
        int n = 0;
        for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
            ++n;
        return n;
    };
    int const regions = count("     time for visibility_of_nodes = elapsed ");
    EXPECT_GE(regions, 1);
    EXPECT_EQ(count("     time for put_silhouettes_in_cells = elapsed "), regions);
    EXPECT_EQ(count("     time for get_intersections_of_sedges = elapsed "), regions);
    EXPECT_EQ(count("     time for get_jumps_of_visibility_at_nodes = elapsed "), 1);
    EXPECT_EQ(count("     time for visibility_of_hedges = elapsed "), 1);
}

// ---------------------------------------------------------------------------------------
// Hand-made pieces.

class LinePieces : public VisibilityOfLines {};

TEST_F(LinePieces, NoSubEdgesNoResult) {
    EXPECT_EQ(visibility_of_hedges(), 0);
    EXPECT_EQ(visibility_of_lines(nullptr, &results_), 0);
    EXPECT_EQ(results_.count(), 0);
}

struct parts_case {
    char const *what;
    int start, end;            // node counts (-1: no node)
    std::vector<int> jumps;    // at the crossings, one per part but the last
    int start_jumps, end_jumps;
    int coverings;
    int answer;
    std::vector<int> counts;   // when answered 1
};

TEST_F(LinePieces, VisibilityOfPartsCases) {
    parts_case const cases[] = {
        {"consistent", 0, 0, {1, -1}, 0, 0, 3, 1, {0, 1, 0}},
        {"counts 1 and 2", 1, 2, {1}, 0, 0, 3, 1, {1, 2}},
        {"no end node", 0, -1, {1}, 0, 0, 3, 1, {0, 1}},
        {"start jump", 0, 1, {}, 1, 0, 3, 1, {1}},
        {"end jump", 0, 0, {1}, 0, 1, 3, 1, {0, 1}},
        {"disagrees", 0, 1, {}, 0, 0, 3, 0, {}},
        {"negative", 0, 0, {-1, 1}, 0, 0, 3, 0, {}},
        {"covered 3 and 4, none below", 3, 4, {1, -1}, 0, 0, 3, 1, {3, 4, 3}},
        {"covered 3 and 4, falls below", 3, 4, {-1, 1}, 0, 0, 3, 0, {}},
        {"start not covered", 2, 4, {1}, 0, 0, 3, 0, {}},
        {"covered 4 and 3, falls below", 4, 3, {-1, -1}, 0, 0, 3, 0, {}},
    };
    for (auto const &c : cases) {
        forget_model();
        set_number_of_coverings(c.coverings);
        ENODE *a = c.start >= 0 ? node(0, 0, 0) : nullptr;
        ENODE *b = c.end >= 0 ? node(10, 0, 0) : nullptr;
        straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
        SEDGE *s = sedge_on(line, a, b, 0.0, 10.0);
        if (a)
            a->visibility = c.start;
        if (b)
            b->visibility = c.end;
        for (int i = 0; i < c.start_jumps; ++i)
            new INTER_OF_SEDGE(s, 0.0, nullptr, 0.0);
        for (int i = 0; i < c.end_jumps; ++i)
            new INTER_OF_SEDGE(s, 10.0, nullptr, 0.0);
        PART_OF_HEDGE *first = new PART_OF_HEDGE(s);
        PART_OF_HEDGE *p = first;
        for (size_t i = 0; i < c.jumps.size(); ++i) {
            PART_OF_HEDGE *rest = new PART_OF_HEDGE(s);
            rest->u_start = p->u_end = 1.0 + i;
            rest->next = p->next;
            p->next = rest;
            p->jump = c.jumps[i];
            p = rest;
        }
        EXPECT_EQ(visibility_of_parts(first), c.answer) << c.what;
        if (c.answer == 1) {
            std::vector<int> got;
            for (PART_OF_HEDGE *q = first; q; q = q->next)
                got.push_back(q->visibility);
            EXPECT_EQ(got, c.counts) << c.what;
        }
        delete_part_of_hedge(first);
    }
}

// A result edge from a chain of parts on a bare edge (no model edge): its range is its
// sub-edges'.
struct edge_case {
    char const *what;
    int occlusion;
    std::vector<int> sil, state, vis;  // per part, each on its own sub-edge
    std::vector<std::pair<int, int>> want;  // (state, visibility) per segment in ascending order
};

TEST_F(LinePieces, SegmentsOfAResultEdge) {
    using S = PHL_SEGMENT;
    edge_case const cases[] = {
        {"counts 1 and 2", 0, {0, 0}, {0, 0}, {1, 2}, {{S::PHL_SEG_EDGE, S::PHL_SEG_HIDDEN}, {S::PHL_SEG_EDGE, S::PHL_SEG_HIDDEN}}},
        {"one run", 0, {0, 0}, {0, 0}, {0, 0}, {{S::PHL_SEG_EDGE, S::PHL_SEG_VISIBLE}}},
        {"occluded, off", 0, {0, 0}, {0, 3}, {0, 0}, {{S::PHL_SEG_EDGE, S::PHL_SEG_VISIBLE}, {S::PHL_SEG_EDGE, S::PHL_SEG_HIDDEN}}},
        {"occluded, on", 1, {0, 0}, {0, 3}, {0, 0}, {{S::PHL_SEG_EDGE, S::PHL_SEG_VISIBLE}, {S::PHL_SEG_EDGE, S::PHL_SEG_OCCLUDED}}},
        {"smooth", 0, {0, 0}, {4, 0}, {1, 1}, {{S::PHL_SEG_EDGE, S::PHL_SEG_SMOOTH}, {S::PHL_SEG_EDGE, S::PHL_SEG_HIDDEN}}},
        {"hidden state", 0, {1, 1}, {1, 0}, {0, 0}, {{S::PHL_SEG_SILHOUETTE, S::PHL_SEG_HIDDEN}, {S::PHL_SEG_SILHOUETTE, S::PHL_SEG_VISIBLE}}},
        {"outline changes", 0, {0, 2}, {0, 0}, {0, 0}, {{S::PHL_SEG_EDGE, S::PHL_SEG_VISIBLE}, {S::PHL_SEG_SILHOUETTE, S::PHL_SEG_VISIBLE}}},
    };
    for (auto const &c : cases) {
        forget_model();
        set_occlusion_switch(c.occlusion);
        ENODE *n[3] = {node(0, 0, 0), node(1, 0, 0), node(2, 0, 0)};
        SEDGE *s = segment(n[0], n[2]);
        s->part(1.0, n[1]);
        SEDGE *pieces[2] = {s, s->next_of_hedge};
        PART_OF_HEDGE *first = nullptr, *tail = nullptr;
        for (int i = 0; i < 2; ++i) {
            pieces[i]->silhouette = c.sil[i];
            pieces[i]->state = c.state[i];
            PART_OF_HEDGE *p = new PART_OF_HEDGE(pieces[i]);
            p->visibility = c.vis[i];
            (tail ? tail->next : first) = p;
            tail = p;
        }
        set_phl_results(&results_);
        in_board([&] { EXPECT_EQ(construct_one_phl_edge(first), 1); });
        set_phl_results(nullptr);
        delete_part_of_hedge(first);
        ASSERT_EQ(results_.count(), 1) << c.what;
        PHL_EDGE *r = static_cast<PHL_EDGE *>(results_[0]);
        // The newest segment in front.
        ASSERT_TRUE(r->segment());
        EXPECT_GE(r->segment()->start_pt(), c.want.size() == 1 ? 0.0 : 1.0 - 1e-12) << c.what;
        std::vector<seg_info> const v = segments(r);
        ASSERT_EQ(v.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].state, c.want[i].first) << c.what << " " << i;
            EXPECT_EQ(v[i].vis, c.want[i].second) << c.what << " " << i;
        }
        EXPECT_NEAR(v.front().a, 0.0, 1e-12);
        EXPECT_NEAR(v.back().b, 2.0, 1e-12);
        in_board([&] {
            r->clean();
            r->lose();
        });
        results_.clear();
    }
}

TEST_F(LinePieces, APeriodicPieceFarOffIsShiftedBackByWholePeriods) {
    double const two_pi = 2 * test_pi;
    struct shift_case {
        double periods;
        double a, b;
    };
    for (shift_case const &c : {shift_case{1, 0.5, 2.5}, shift_case{-1, 0.5, 2.5}, shift_case{1000, 0.5, 2.5},
                                shift_case{-1000, 1.0, 3.0}, shift_case{0, 0.5, 2.5}}) {
        forget_model();
        ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
        SEDGE *s = sedge_on(circle, node(1, 0, 0), node(cos(3.0), sin(3.0), 0), 0.0, 3.0);
        PART_OF_HEDGE *p = new PART_OF_HEDGE(s);
        p->u_start = c.a + c.periods * two_pi;
        p->u_end = c.b + c.periods * two_pi;
        set_phl_results(&results_);
        in_board([&] { construct_one_phl_edge(p); });
        set_phl_results(nullptr);
        ASSERT_EQ(results_.count(), 1) << c.periods;
        PHL_EDGE *r = static_cast<PHL_EDGE *>(results_[0]);
        EXPECT_NEAR(r->segment()->start_pt(), c.a, 1e-6) << c.periods;
        EXPECT_NEAR(r->segment()->end_pt(), c.b, 1e-6) << c.periods;
        in_board([&] {
            r->clean();
            r->lose();
        });
        results_.clear();
    }
}

TEST_F(LinePieces, RunsShorterThanResabsAndEndOnEdgesMakeNoResult) {
    // A run inside resabs.
    ENODE *a = node(0, 0, 0), *b = node(1, 0, 0);
    SEDGE *s = segment(a, b);
    PART_OF_HEDGE *p = new PART_OF_HEDGE(s);
    p->u_end = 0.1 * resabs;
    set_phl_results(&results_);
    in_board([&] { construct_one_phl_edge(p); });
    EXPECT_EQ(results_.count(), 0);
    // An edge whose first sub-edge is seen end-on.
    forget_model();
    SEDGE *t = segment(node(0, 0, 0), node(0, 0, 1));
    t->state = 2;
    in_board([&] { EXPECT_EQ(visibility_of_hedges(), 1); });
    EXPECT_EQ(results_.count(), 0);
    set_phl_results(nullptr);
}

TEST_F(LinePieces, ReversedEdgesTakeTheirIntervalsNegated) {
    ENTITY_LIST dummy;
    EDGE *e = nullptr;
    in_board([&] {
        VERTEX *va = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *vb = new VERTEX(new APOINT(position(2, 0, 0)));
        e = new EDGE(vb, va, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 1);
    });
    // The edge runs from (2, 0, 0) to the origin: edge parameters [-2, 0], curve [0, 2].
    HEDGE *h = new HEDGE(nullptr, e, node(0, 0, 0), node(2, 0, 0));
    EXPECT_NEAR(h->sedge->u_start, 0.0, 1e-12);
    EXPECT_NEAR(h->sedge->u_end, 2.0, 1e-12);
    PART_OF_HEDGE *p = new PART_OF_HEDGE(h->sedge);
    PART_OF_HEDGE *q = new PART_OF_HEDGE(h->sedge);
    p->u_end = q->u_start = 0.5;
    p->next = q;
    p->visibility = 1;
    set_phl_results(&results_);
    in_board([&] { construct_one_phl_edge(p); });
    set_phl_results(nullptr);
    ASSERT_EQ(results_.count(), 1);
    std::vector<seg_info> const v = segments(static_cast<PHL_EDGE *>(results_[0]));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].a, -2.0, 1e-12);
    EXPECT_NEAR(v[0].b, -0.5, 1e-12);
    EXPECT_EQ(v[0].vis, PHL_SEGMENT::PHL_SEG_VISIBLE);
    EXPECT_NEAR(v[1].a, -0.5, 1e-12);
    EXPECT_NEAR(v[1].b, 0.0, 1e-12);
    EXPECT_EQ(v[1].vis, PHL_SEGMENT::PHL_SEG_HIDDEN);
    in_board([&] {
        PHL_EDGE *r = static_cast<PHL_EDGE *>(results_[0]);
        r->clean();
        r->lose();
        lose_edge(e);
    });
    results_.clear();
}

TEST_F(LinePieces, DisplacementBringsThePointOntoTheLineOfSight) {
    // The line of sight along -z through A = (1, 0, 5); a curve point B = (0, 0, 0) with
    // tangent (1, 0, 0) moves by 1.
    double du = 0;
    EXPECT_EQ(displacement_on_the_curve(position(1, 0, 5), vector(0, 0, 1), position(0, 0, 0), vector(1, 0, 0), du), 1);
    EXPECT_NEAR(du, 1.0, 1e-12);
    // Tangent along the line of sight: no step.
    EXPECT_EQ(displacement_on_the_curve(position(1, 0, 5), vector(0, 0, 1), position(0, 0, 0), vector(0, 0, 1), du), 0);
}

// A straight behind a circle's outline: the view-plane crossing is moved to where the line of
// sight through the line's point touches the circle; two straights are left alone.
TEST_F(LinePieces, ShootingRefinesOnlyCurvedCrossings) {
    look_from(position(0, 0, 10));
    ellipse const circle(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    SEDGE *o = sedge_on(circle, node(1, 0, 1), node(-1, 0, 1), 0.0, test_pi);
    SEDGE *l = segment(node(0, -2, 0), node(0, 2, 0));
    // A guess off the true crossing (0, 1): u on the line 3.05, on the circle pi / 2 + 0.05.
    INTER_OF_SEDGE *x = new INTER_OF_SEDGE(l, 3.05, o, 0.5 * test_pi + 0.05);
    PART_OF_HEDGE *p = new PART_OF_HEDGE(l);
    p->part(x);
    set_shooting_precision(1e-10);
    EXPECT_EQ(precise_position_of_the_intersection(p), 1);
    EXPECT_NEAR(p->u_end, 3.0, 1e-6);
    EXPECT_NEAR(p->next->u_start, 3.0, 1e-6);
    // Two straights: nothing moves.
    SEDGE *m = segment(node(-2, 1.05, 1), node(2, 1.05, 1));
    INTER_OF_SEDGE *y = new INTER_OF_SEDGE(l, 3.0, m, 2.1);
    PART_OF_HEDGE *q = new PART_OF_HEDGE(l);
    q->part(y);
    q->u_end = q->next->u_start = 3.01;
    EXPECT_EQ(precise_position_of_the_intersection(q), 1);
    EXPECT_EQ(q->u_end, 3.01);
}

TEST_F(LinePieces, ShootingThatCannotConvergeSaysSo) {
    captured_file out;
    FILE *previous = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    phl_hdn_line_module_header.level = 30;
    look_from(position(0, 0, 10));
    ellipse const circle(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    SEDGE *o = sedge_on(circle, node(1, 0, 1), node(-1, 0, 1), 0.0, test_pi);
    SEDGE *l = segment(node(0, -2, 0), node(0, 2, 0));
    INTER_OF_SEDGE *x = new INTER_OF_SEDGE(l, 3.05, o, 0.5 * test_pi + 0.05);
    PART_OF_HEDGE *p = new PART_OF_HEDGE(l);
    p->part(x);
    // A precision no iteration reaches.
    set_shooting_precision(-1.0);
    precise_position_of_the_intersection(p);
    phl_hdn_line_module_header.level = 0;
    set_debug_file_ptr(previous);
    std::string const text = out.text();
    EXPECT_TRUE(text.find("Shooting not found \n") != std::string::npos ||
                text.find("Shooting not precise enough: ") != std::string::npos)
        << text;
}

TEST_F(LinePieces, CrossingsAreNotLookedForOnOneCurveOrOneFace) {
    square_model sq = square();
    // Two sub-edges of one edge.
    sq.e[0]->part(0.5, node(0.5, 0, 0));
    EXPECT_EQ(possible_intersection_of_sedges(sq.e[0], sq.e[0]->next_of_hedge), 0);
    // On one planar sub-face.
    EXPECT_EQ(possible_intersection_of_sedges(sq.e[1], sq.e[3]), 0);
    // Without co-sub-edges.
    SEDGE *free_line = segment(node(0, 0, 1), node(1, 1, 1));
    EXPECT_EQ(possible_intersection_of_sedges(free_line, sq.e[1]), 1);
    // A face with turning points: looked for.
    sq.face->state = 3;
    EXPECT_EQ(possible_intersection_of_sedges(sq.e[1], sq.e[3]), 1);
}

// A circle counting its evaluations by the approximation flag they pass.
int approximate_calls = 0, exact_calls = 0;
class counting_circle : public ellipse {
public:
    counting_circle() : ellipse(position(0, 0, 1), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0) {}
    curve *make_copy() const override { return new counting_circle(*this); }
    static void count(int approx) { ++(approx ? approximate_calls : exact_calls); }
    void eval(double t, position &P, vector &D1, vector &D2, int repeat, int approx_ok) const override {
        count(approx_ok);
        ellipse::eval(t, P, D1, D2, repeat, approx_ok);
    }
    position eval_position(double t, int repeat, int approx_ok) const override {
        count(approx_ok);
        return ellipse::eval_position(t, repeat, approx_ok);
    }
    unit_vector eval_direction(double t, int repeat, int approx_ok) const override {
        count(approx_ok);
        return ellipse::eval_direction(t, repeat, approx_ok);
    }
};

TEST_F(LinePieces, EvaluationsPassTheComputationsApproximationFlag) {
    for (int approx : {0, 1}) {
        forget_model();
        look_from(position(0, 0, 10));
        set_phl_evaluation_flag(approx);
        approximate_calls = exact_calls = 0;
        SEDGE *o = sedge_on(counting_circle(), node(1, 0, 1), node(-1, 0, 1), 0.0, test_pi);
        SEDGE *l = segment(node(0, -2, 0), node(0, 2, 0));
        INTER_OF_SEDGE *x = new INTER_OF_SEDGE(l, 3.05, o, 0.5 * test_pi + 0.05);
        PART_OF_HEDGE *p = new PART_OF_HEDGE(l);
        p->part(x);
        precise_position_of_the_intersection(p);
        EXPECT_GT(approx ? approximate_calls : exact_calls, 0) << approx;
        EXPECT_EQ(approx ? exact_calls : approximate_calls, 0) << approx;
    }
    set_phl_evaluation_flag(0);
}

}  // namespace
}  // namespace hidlines_test
