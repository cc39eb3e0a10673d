// Commands of the crossings library. The library registers its options and modules at load,
// so the core library's "options" command lists them once it is linked. mass: the volume,
// centroid and surface area of every body of a save file. raytest: the hits of a thick ray at
// every body of a save file. contains: whether a point lies inside, on or outside each body of
// a save file.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tools/obri/obri_command.h"

namespace {
// Started and stopped around every command.
obri_library const crossings_library("crossings", initialize_intersectors, terminate_intersectors);

// How far a body encloses a volume. A single-sided face with a free boundary leaves an open
// sheet, which has no inside; a double-sided face marks its own side of material (a sheet
// outside material has no volume, though its containment is defined).
enum class closure { closed, open, sheet };

// A loopless face bounds itself only on a surface closed both ways, or closed one way with a
// pole at each end of the other (a sphere).
bool loopless_face_closed(surface const &s) {
    interval const ur = s.param_range_u(), vr = s.param_range_v();
    bool const poles_u = ur.finite() && s.singular_u(ur.start_pt()) && s.singular_u(ur.end_pt());
    bool const poles_v = vr.finite() && s.singular_v(vr.start_pt()) && s.singular_v(vr.end_pt());
    return (s.closed_u() && (s.closed_v() || poles_v)) || (s.closed_v() && poles_u);
}

// Every coedge of a face has a partner on a face, but for one on an edge without a curve (an
// apex or pole).
bool face_closed(FACE *f) {
    if (f->loop() == nullptr)
        return f->geometry() != nullptr && loopless_face_closed(f->geometry()->equation());
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *const first = l->start();
        COEDGE *c = first;
        do {
            if (c == nullptr)
                return false;
            EDGE *e = c->edge();
            COEDGE *p = c->partner();
            if (e != nullptr && e->geometry() != nullptr && (p == nullptr || p == c || !is_LOOP(p->owner())))
                return false;
            c = c->next();
        } while (c != first);
    }
    return true;
}

closure closure_of(BODY *body) {
    bool solid_face = false, sheet = false;
    for (LUMP *l = body->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->first_face(); f; f = f->next_face()) {
                if (f->sides() != 0) {
                    sheet = sheet || f->cont() == 0;
                    continue;
                }
                if (!face_closed(f))
                    return closure::open;
                solid_face = true;
            }
    return solid_face && !sheet ? closure::closed : closure::sheet;
}

struct body_figures {
    double volume;
    position centroid;
    double area;
    // The relative accuracies the integrations report reaching (-1 where they cannot tell).
    double volume_reached;
    double area_reached;
};

// The projection plane runs through the middle of the body's box, across z. The volume and
// centroid only for a body that encloses one.
// step: what was being worked out when it failed.
outcome figures_of(BODY *body, bool with_volume, double accuracy, body_figures &out, char const *&step) {
    step = "its box";
    API_BEGIN
        if (with_volume) {
            TRANSFORM *placed = body->transform();
            box const b = get_body_box(body, placed ? &placed->transform() : nullptr);
            position const mid = b.empty() ? position(0, 0, 0) : interpolate(0.5, b.low(), b.high());
            plane const proj(mid, unit_vector(0, 0, 1));
            step = "its volume";
            int count = 0;
            mass_property const m = body_mass_pr(body, proj, 1, accuracy, count);
            out.volume = m.volume();
            out.centroid = m.centroid();
            double const V = fabs(out.volume);
            out.volume_reached = V > 0 ? m.zeroth_error() / V : -1.0;
        }
        step = "its area";
        double achieved = 0;
        out.area = body_area_prop(body, accuracy, achieved).area();
        out.area_reached = achieved;
    API_END
    return result;
}

// Where a command failed: the n'th body of the file (from 1) and the step.
std::string failed_at(int n, char const *step) {
    return "body " + std::to_string(n) + ", " + step;
}

// The top bodies of a file; none is an error of its own, which the command reports.
int count_bodies(ENTITY_LIST const &tops) {
    int bodies = 0;
    for (int i = 0; i < tops.count(); ++i)
        bodies += is_BODY(tops[i]);
    return bodies;
}

// With more than one body in a file, each line a command prints for a body begins with
// "body N: ", N counting the file's top bodies from 1 as `obri info` does; one body goes bare.
class body_labels {
    bool several_ = false;
    char text_[32] = "";

public:
    explicit body_labels(ENTITY_LIST const &tops) : several_(count_bodies(tops) > 1) {}
    // The label of the n'th body (from 1).
    char const *operator()(int n) {
        if (several_)
            snprintf(text_, sizeof text_, "body %d: ", n);
        return text_;
    }
};

constexpr double finest_accuracy = 1e-14;

int run_mass(int argc, char **argv);
obri_command const mass_cmd("mass", "FILE [accuracy]", run_mass,
                            "  FILE      a save file (text or binary) of one or more bodies\n"
                            "  accuracy  the relative accuracy asked of the integrals, from 1e-14 (about 50\n"
                            "            times a double's precision, the finest they reach) to below 1\n"
                            "            (default 1e-6)\n"
                            "Prints for each body \"volume V\", \"centroid X Y Z\" and \"area A\", or \"not closed\"\n"
                            "and its area for a body that encloses no volume; with several bodies each line\n"
                            "begins \"body N: \". Then, for a volume or area whose integration fell short of the\n"
                            "accuracy asked, \"warning: volume accurate to E only\" (or area), E the relative\n"
                            "accuracy it reached.\n");

int run_mass(int argc, char **argv) {
    if (argc != 2 && argc != 3)
        return obri_usage(mass_cmd);
    double accuracy = 1e-6;
    if (argc == 3) {
        // A relative accuracy is a fraction.
        if (!obri_read_number(argv[2], accuracy) || accuracy <= 0 || accuracy >= 1)
            return obri_usage(mass_cmd);
        // Sums of doubles carry the figures to a few units in 1e-15 at best: a finer accuracy
        // could be neither reached nor told.
        if (accuracy < finest_accuracy) {
            obri_fail_own("ACCURACY_TOO_FINE", "the accuracy %s is finer than %g, the finest the integrals reach",
                          argv[2], finest_accuracy);
            return 2;
        }
    }
    api_start_modeller(0);
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(argv[1], tops))
        return e;
    if (count_bodies(tops) == 0)
        return obri_fail_own("NO_BODIES", "no bodies in %s", argv[1]);
    body_labels label(tops);
    int n = 0;
    for (int i = 0; i < tops.count(); ++i) {
        if (!is_BODY(tops[i]))
            continue;
        BODY *body = static_cast<BODY *>(tops[i]);
        char const *const at = label(++n);
        // A body that encloses nothing has an area but no volume or centroid.
        bool const closed = closure_of(body) == closure::closed;
        body_figures f{};
        char const *step = "";
        outcome const o = figures_of(body, closed, accuracy, f, step);
        if (!o.ok())
            return obri_fail(o.error_number(), failed_at(n, step).c_str());
        if (closed) {
            printf("%svolume %s\n", at, obri_number(f.volume).c_str());
            printf("%scentroid %s %s %s\n", at, obri_number(f.centroid.x()).c_str(),
                   obri_number(f.centroid.y()).c_str(), obri_number(f.centroid.z()).c_str());
        } else {
            printf("%snot closed\n", at);
        }
        printf("%sarea %s\n", at, obri_number(f.area).c_str());
        // A figure short of the accuracy asked says so after the figures, with what it reached.
        auto short_of = [&](char const *what, double reached) {
            if (reached > accuracy)
                printf("%swarning: %s accurate to %.2g only\n", at, what, reached);
        };
        if (closed)
            short_of("volume", f.volume_reached);
        short_of("area", f.area_reached);
    }
    return 0;
}

// Far beyond any model, yet small enough that the ray test's squared distances across boxes
// widened by it stay finite.
constexpr double largest_radius = 1e100;

int run_raytest(int argc, char **argv);
obri_command const raytest_cmd("raytest", "FILE x y z dx dy dz [radius [hits]]", run_raytest,
                               "  FILE      a save file (text or binary) of one or more bodies\n"
                               "  x y z     the ray's start\n"
                               "  dx dy dz  its direction, of any length but 0\n"
                               "  radius    the ray's radius, at least resabs (default 0.001)\n"
                               "  hits      how many hits to report for each body, 0 for all (default 0)\n"
                               "Prints each hit along the ray, nearest first: \"T KIND thru\" or \"T KIND along\", T\n"
                               "its parameter (the distance from the start) and KIND what it hit (face, edge,\n"
                               "vertex); with several bodies each line begins \"body N: \".\n");

int run_raytest(int argc, char **argv) {
    if (argc < 8 || argc > 10)
        return obri_usage(raytest_cmd);
    double v[6];
    for (int i = 0; i < 6; ++i)
        if (!obri_read_number(argv[i + 2], v[i]))
            return obri_usage(raytest_cmd);
    double d[3];
    if (!obri_direction(v[3], v[4], v[5], d))
        return obri_usage(raytest_cmd);
    vector const dir(d[0], d[1], d[2]);
    // The ray test takes no radius below the distance tolerance.
    double radius = 1e-3;
    if (argc >= 9 && (!obri_read_number(argv[8], radius) || radius < resabs || radius > largest_radius))
        return obri_usage(raytest_cmd);
    int hits_wanted = 0;
    if (argc == 10) {
        long n = 0;
        if (!obri_read_integer(argv[9], 0, 1000000, n))
            return obri_usage(raytest_cmd);
        hits_wanted = (int)n;
    }
    api_start_modeller(0);
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(argv[1], tops))
        return e;
    if (count_bodies(tops) == 0)
        return obri_fail_own("NO_BODIES", "no bodies in %s", argv[1]);
    body_labels label(tops);
    position const root(v[0], v[1], v[2]);
    unit_vector const direction = normalise(dir);
    int n = 0;
    for (int i = 0; i < tops.count(); ++i) {
        if (!is_BODY(tops[i]))
            continue;
        char const *const at = label(++n);
        hit *hits = nullptr;
        outcome const o = api_raytest_body(root, direction, radius, hits_wanted, static_cast<BODY *>(tops[i]), hits);
        if (!o.ok())
            return obri_fail(o.error_number(), failed_at(n, "the ray test").c_str());
        for (hit const *h = hits; h; h = h->next)
            printf("%s%s %s %s\n", at, obri_number(h->ray_param).c_str(), h->entity_hit->type_name(),
                   h->hit_kind == hit_along ? "along" : "thru");
        delete_hit_list(hits);
    }
    return 0;
}

int run_contains(int argc, char **argv);
obri_command const contains_cmd("contains", "FILE x y z", run_contains,
                                "  FILE   a save file (text or binary) of one or more bodies\n"
                                "  x y z  the point\n"
                                "Prints for each body \"inside\", \"on\" (its boundary), \"outside\" or \"unknown\" (an\n"
                                "open sheet, which has no inside); with several bodies each line begins \"body N: \".\n");

int run_contains(int argc, char **argv) {
    if (argc != 5)
        return obri_usage(contains_cmd);
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (!obri_read_number(argv[i + 2], v[i]))
            return obri_usage(contains_cmd);
    api_start_modeller(0);
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(argv[1], tops))
        return e;
    if (count_bodies(tops) == 0)
        return obri_fail_own("NO_BODIES", "no bodies in %s", argv[1]);
    body_labels label(tops);
    position const point(v[0], v[1], v[2]);
    int n = 0;
    for (int i = 0; i < tops.count(); ++i) {
        if (!is_BODY(tops[i]))
            continue;
        char const *const at = label(++n);
        point_containment answer = point_unknown;
        outcome const o = api_point_in_body(point, static_cast<BODY *>(tops[i]), answer);
        if (!o.ok())
            return obri_fail(o.error_number(), failed_at(n, "the point's containment").c_str());
        // An open sheet has no inside: only its boundary is known.
        if (answer != point_boundary && closure_of(static_cast<BODY *>(tops[i])) == closure::open)
            answer = point_unknown;
        char const *word = answer == point_inside     ? "inside"
                           : answer == point_boundary ? "on"
                           : answer == point_outside  ? "outside"
                                                      : "unknown";
        printf("%s%s\n", at, word);
    }
    return 0;
}
}  // namespace
