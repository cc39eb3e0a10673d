/*
 * Checks the points first, then builds the topology in one pass, each edge starting at the vertex
 * where the one before it ended, so that neighbours share a vertex. The coedge chain is then
 * closed off at both ends, given its wire and put in a body. That body reaches the caller only
 * when the frame ends without an error.
 */
#include "outside/buildkit/make_wire.h"

#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/buildkit/buildkit_errmod.h"

outcome api_make_wire(BODY *add_to, int n, position const *pts, BODY *&wire) {
    BODY *made = nullptr;
    API_BEGIN
        if (add_to != nullptr)
            sys_error(BK_WIRE_ADD_TO_BODY);
        if (n < 2 || pts == nullptr)
            sys_error(BK_WIRE_POINTS);
        // Written as a negated greater-than so that a NaN length fails too. It also keeps zero
        // vectors away from normalise below.
        for (int i = 1; i < n; ++i)
            if (!((pts[i] - pts[i - 1]).len() > resabs))
                sys_error(BK_WIRE_POINTS);
        VERTEX *from = new VERTEX(new APOINT(pts[0]));
        COEDGE *first = nullptr, *prev = nullptr;
        for (int i = 1; i < n; ++i) {
            VERTEX *to = new VERTEX(new APOINT(pts[i]));
            vector const d = pts[i] - pts[i - 1];
            EDGE *e = new EDGE(from, to, new STRAIGHT(pts[i - 1], normalise(d)), 0);
            // For points (0, 0, 0) and (3, 4, 0), d has length 5, so the range is 0 to 5 along a
            // unit direction.
            e->set_param_range(interval(0.0, d.len()));
            prev = new COEDGE(e, 0, prev, nullptr);
            if (first == nullptr)
                first = prev;
            from = to;
        }
        // Open ends are linked to themselves.
        first->set_previous(first);
        prev->set_next(prev);
        WIRE *w = new WIRE(first, nullptr);
        // The last coedge's link to itself is what stops this walk, so it has to be set
        // beforehand.
        for (COEDGE *c = first;; c = c->next()) {
            c->set_wire(w);
            if (c->next() == c)
                break;
        }
        made = new BODY(w);
    API_END
    if (result.ok())
        wire = made;
    return result;
}
