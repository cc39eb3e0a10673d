#pragma once
// Judging the segments of hidden-line results against the exact rays of ray_truth.h: the model
// points of result edges, the rays' answer where a turned line of sight keeps it, the bodies of
// the tests' save files, and a fixture holding the bodies, their solids and one view's results.

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/hidlines/ray_truth.h"
#include "tests/support/boards.h"

namespace hidlines_test {

// A segment of a result edge: its range, state and visibility.
struct segment_of {
    double a, b;
    int state, vis;
};

// The segments of a result edge in the order of their ranges.
inline std::vector<segment_of> segments(PHL_EDGE const *r) {
    std::vector<segment_of> v;
    for (PHL_SEGMENT *s = r->segment(); s; s = s->next())
        v.push_back({s->start_pt(), s->end_pt(), (int)s->state(), (int)s->visibility()});
    std::sort(v.begin(), v.end(), [](segment_of const &x, segment_of const &y) { return x.a < y.a; });
    return v;
}

// In model space: a model edge moved by its body's transform (silhouettes are made there).
inline position point_of(PHL_EDGE const *r, double t) {
    EDGE const *e = r->edge();
    position const p = e->geometry()->equation().eval_position(e->sense() == 1 ? -t : t);
    TRANSFORM const *placed = !r->face() && r->body() ? r->body()->transform() : nullptr;
    return placed ? p * placed->transform() : p;
}

// The bodies of a save file of tests/hidlines/data (of examples/ when from_examples), added to
// bodies.
inline void read_bodies(char const *name, std::vector<BODY *> &bodies, bool from_examples = false) {
    std::string const path =
        std::string(from_examples ? HIDLINES_DATA_DIR "/../../../examples/" : HIDLINES_DATA_DIR "/") + name;
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << path;
    ENTITY_LIST tops;
    outcome const read = api_restore_entity_list(f, 1, tops);
    fclose(f);
    ASSERT_TRUE(read.ok()) << path;
    for (int i = 0; i < tops.count(); ++i)
        bodies.push_back(static_cast<BODY *>(tops[i]));
}

// An eye at a point (perspective) or a direction of view.
struct sight {
    position eye, target;
    int perspective = 0;

    vector to_eye(position const &p) const { return perspective ? eye - p : eye - target; }
};

// The rays' answer at p when it is the same for the line of sight turned by turn each way along
// two axes square to it (ways 4) or along those and between them (ways 8): 1 hidden, 0 seen, -1
// a tie. (A line of sight along a face or grazing a surface is a tie either answer may take; one
// along the line where two blocks touch edge to edge enters one or the other turned along either
// axis, neither turned between them.) From an eye at a point the ray ends at the eye; a point
// whose sine of angle to the eye plane is within eye_plane_tie is a tie, one behind it hidden.
inline int decided_hidden(std::vector<solid> const &solids, sight const &view, position const &p, double turn,
                          double eye_plane_tie, int ways = 8) {
    vector const e = view.to_eye(p);
    if (view.perspective) {
        double const past = past_the_eye_plane(p, view.eye, view.target);
        if (fabs(past) < eye_plane_tie)
            return -1;
        if (past > 0)
            return 1;
    }
    // Inside a block by more than rounding but less than resabs, a point lies on the block's
    // face as far as the modeller can tell: whether its line of sight starts in the material is
    // a tie (an edge crossing the face at a small angle, near where it leaves the block).
    for (solid const &s : solids)
        if (s.what == solid::box && !s.sheet) {
            position const q = s.local(p);
            double const depth = std::min({q.x() - s.lo.x(), s.hi.x() - q.x(), q.y() - s.lo.y(), s.hi.y() - q.y(),
                                           q.z() - s.lo.z(), s.hi.z() - q.z()});
            if (depth > 1e-9 && depth < 1e-6)
                return -1;
        }
    double const limit = view.perspective ? 1.0 : 1e300;
    bool const h = hidden_by(solids, p, e, limit);
    vector const u = normalise(e.make_ortho()), v = normalise(e * u);
    vector const w = normalise(u + v), x = normalise(u - v);
    vector const turns[8] = {u, -1.0 * u, v, -1.0 * v, w, -1.0 * w, x, -1.0 * x};
    for (int i = 0; i < ways; ++i)
        if (hidden_by(solids, p, e + turn * e.len() * turns[i], limit) != h)
            return -1;
    return h;
}

// Bodies, the solids they are for the rays, and the results of one view of them.
class JudgedByRays : public HidlinesTest {
public:
    void TearDown() override {
        lose_results(results_);
        obri_test::in_board([&] {
            for (BODY *b : bodies_)
                b->lose();
        });
        bodies_.clear();
        solids_.clear();
        HidlinesTest::TearDown();
    }

    outcome compute(position const &eye, position const &target, int perspective) {
        lose_results(results_);
        view_ = {eye, target, perspective};
        ENTITY_LIST bodies;
        for (BODY *b : bodies_)
            bodies.add(b);
        return api_phl_compute(bodies, 0, eye, target, perspective, results_);
    }

    std::vector<PHL_EDGE *> results() const {
        std::vector<PHL_EDGE *> r;
        for (int i = 0; i < results_.count(); ++i)
            r.push_back(static_cast<PHL_EDGE *>(results_[i]));
        return r;
    }

    // The rays' answer at p for this view, within turn of the eye plane a tie (see above).
    int decided_hidden(position const &p, double turn, int ways = 8) const {
        return hidlines_test::decided_hidden(solids_, view_, p, turn, turn, ways);
    }

    // Every segment of every result edge at the fractions along it, against the rays where they
    // decide (the answer kept for the line of sight turned by 1e-7 and by 1e-3): a line for each
    // result edge with a wrong point, empty when none is, or a line saying the computation
    // failed. The points tried are counted in points when asked.
    std::string wrong_edges_at(std::vector<double> const &fractions, position const &eye, position const &target,
                               int perspective, int *points = nullptr) {
        if (!compute(eye, target, perspective).ok())
            return "the computation failed\n";
        std::string out;
        int tried = 0;
        for (int i = 0; i < results_.count(); ++i) {
            PHL_EDGE const *r = static_cast<PHL_EDGE const *>(results_[i]);
            int wrong = 0;
            std::string first;
            for (PHL_SEGMENT *s = r->segment(); s; s = s->next())
                for (double f : fractions) {
                    double const t = s->start_pt() + f * (s->end_pt() - s->start_pt());
                    position const p = point_of(r, t);
                    ++tried;
                    int const h = decided_hidden(p, 1e-7);
                    if (h < 0 || decided_hidden(p, 1e-3) != h)
                        continue;
                    bool const given_hidden = s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN;
                    if (given_hidden != (h == 1) && ++wrong == 1) {
                        char at[200];
                        snprintf(at, sizeof at, " given %s at t %.4g (%.6g %.6g %.6g)",
                                 given_hidden ? "hidden" : "seen", t, p.x(), p.y(), p.z());
                        first = at;
                    }
                }
            if (wrong)
                out += "result edge " + std::to_string(i) + ": " + std::to_string(wrong) + " wrong," + first + "\n";
        }
        if (points)
            *points = tried;
        return out;
    }

protected:
    std::vector<BODY *> bodies_;
    std::vector<solid> solids_;
    ENTITY_LIST results_;
    sight view_;
};

}  // namespace hidlines_test
