// Commands of the hidden-line library; linking it also lets the files the program reads hold
// its result entities and view attributes. hidden: the result edges of every body of a save
// file seen from an eye towards a target.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hidlines/hidlines.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const hidlines_library("hidlines", initialize_precise_hidden_line, terminate_precise_hidden_line);

// "x,y,z" with three finite numbers and nothing else.
bool read_point(char const *text, position &p) {
    double v[3];
    char const *at = text;
    for (int i = 0; i < 3; ++i) {
        at = obri_scan_number(at, v[i]);
        if (at == nullptr)
            return false;
        if (i < 2) {
            if (*at != ',')
                return false;
            ++at;
        }
    }
    if (*at != '\0')
        return false;
    p = position(v[0], v[1], v[2]);
    return true;
}

char const *visibility_name(PHL_SEGMENT::PhlSegVis v) {
    switch (v) {
    case PHL_SEGMENT::PHL_SEG_VISIBLE:
        return "visible";
    case PHL_SEGMENT::PHL_SEG_HIDDEN:
        return "hidden";
    case PHL_SEGMENT::PHL_SEG_OCCLUDED:
        return "occluded";
    case PHL_SEGMENT::PHL_SEG_SMOOTH:
        return "smooth";
    }
    return "unknown";
}

int run_hidden(int argc, char **argv);
obri_command const hidden_cmd("hidden", "FILE EYE TARGET [--perspective]  (points as x,y,z)", run_hidden,
                              "  FILE           a save file (text or binary) of one or more bodies\n"
                              "  EYE, TARGET    the eye and the point it looks at; in a parallel view (the\n"
                              "                 default) only the direction from the target to the eye counts;\n"
                              "                 the target within 1e154 of the origin\n"
                              "  --perspective  a perspective view from the eye instead: the eye at least resabs\n"
                              "                 from the target, both within 1e154 of the origin and each other\n"
                              "Prints \"N result edges\", then for each \"edge I edge\" (or \"silhouette\") and its\n"
                              "pieces along it, one a line: \"  START END KIND VISIBILITY\", START and END its edge's\n"
                              "parameters, KIND \"edge\" or \"silhouette\", VISIBILITY visible, hidden, occluded or\n"
                              "smooth (between faces that meet tangentially).\n");

int run_hidden(int argc, char **argv) {
    if (argc != 4 && argc != 5)
        return obri_usage(hidden_cmd);
    position eye, target;
    if (!read_point(argv[2], eye) || !read_point(argv[3], target))
        return obri_usage(hidden_cmd);
    int perspective = 0;
    if (argc == 5) {
        if (strcmp(argv[4], "--perspective") != 0)
            return obri_usage(hidden_cmd);
        perspective = 1;
    }
    // The eye and the target may not be one point. In a parallel view only the direction
    // between them counts: one too far or too near to work with (within resabs, which the view
    // takes as one point) is brought to length 1. A perspective eye must lie that far off.
    double const half[3] = {eye.x() / 2 - target.x() / 2, eye.y() / 2 - target.y() / 2, eye.z() / 2 - target.z() / 2};
    double d[3];
    if (!obri_direction(half[0], half[1], half[2], d))
        return obri_usage(hidden_cmd);
    bool const scaled = d[0] != half[0] || d[1] != half[1] || d[2] != half[2];
    double const largest = std::max(fabs(half[0]), std::max(fabs(half[1]), fabs(half[2])));
    // Within resabs of the target; a length is squared only where its squares cannot vanish.
    bool const near =
        largest < 1e-100 || (largest < resabs && 2 * vector(half[0], half[1], half[2]).len() < resabs);
    if (perspective && near)
        return obri_usage(hidden_cmd);
    if (!perspective && (scaled || near)) {
        // By its largest component first, so that a short one does not normalise to nothing.
        double const m = std::max(fabs(d[0]), std::max(fabs(d[1]), fabs(d[2])));
        eye = target + normalise(vector(d[0] / m, d[1] / m, d[2] / m));
    }
    api_start_modeller(0);
    ENTITY_LIST tops;
    if (int const e = obri_restore_file(argv[1], tops))
        return e;
    ENTITY_LIST bodies;
    for (int i = 0; i < tops.count(); ++i)
        if (is_BODY(tops[i]))
            bodies.add(tops[i]);
    if (bodies.count() == 0)
        return obri_fail_own("NO_BODIES", "no bodies in %s", argv[1]);
    ENTITY_LIST results;
    outcome const o = api_phl_compute(bodies, 0, eye, target, perspective, results);
    if (!o.ok()) {
        std::string what = "the hidden lines of " + std::to_string(bodies.count()) +
                           (bodies.count() == 1 ? " body" : " bodies") + " seen from " + argv[2];
        if (o.error_number() == VALUE_OUT_RANGE)
            what += perspective ? " (the eye and the target must lie within 1e154 of the origin and of each other)"
                                : " (the target must lie within 1e154 of the origin)";
        return obri_fail(o.error_number(), what.c_str());
    }
    printf("%d result edges\n", results.count());
    for (int i = 0; i < results.count(); ++i) {
        PHL_EDGE const *e = static_cast<PHL_EDGE *>(results[i]);
        printf("edge %d %s\n", i, e->face() ? "silhouette" : "edge");
        // The chain holds the newest first; printed along the edge.
        std::vector<PHL_SEGMENT const *> segs;
        for (PHL_SEGMENT const *s = e->segment(); s; s = s->next())
            segs.push_back(s);
        std::sort(segs.begin(), segs.end(),
                  [](PHL_SEGMENT const *a, PHL_SEGMENT const *b) { return a->start_pt() < b->start_pt(); });
        for (PHL_SEGMENT const *s : segs)
            printf("  %s %s %s %s\n", obri_number(s->start_pt()).c_str(), obri_number(s->end_pt()).c_str(),
                   s->state() == PHL_SEGMENT::PHL_SEG_SILHOUETTE ? "silhouette" : "edge",
                   visibility_name(s->visibility()));
    }
    return 0;
}

}  // namespace
