#include "operator/wire_area.h"

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/patchkit/cover_wire.h"

namespace {
constinit int find_area_fault = 0;

struct free_end {
    COEDGE *coedge;
    VERTEX *vertex;
    int at_start;  // free at the coedge's start (no previous), else at its end (no next)
};
}  // namespace

void set_find_area_fault(int error) { find_area_fault = error; }

double wire_area(BODY *body) {
    double area = 0.0;
    if (body == nullptr)
        return area;
    for (WIRE *w = body->wire(); w != nullptr; w = w->next())
        area += wire_area(w);
    for (LUMP *l = body->lump(); l != nullptr; l = l->next())
        for (SHELL *s = l->shell(); s != nullptr; s = s->next())
            for (WIRE *w = s->wire(); w != nullptr; w = w->next())
                area += wire_area(w);
    return area;
}

double wire_area(WIRE *wire) {
    if (wire == nullptr)
        return 0.0;
    double area = 0.0;
    api_discarded([&] {
        if (close_wire(wire))
            area = find_area(wire);
    });
    return area;
}

int close_wire(WIRE *wire) {
    if (wire == nullptr || wire->coedge() == nullptr)
        return 0;
    int closed = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        ENTITY_LIST coedges;
        coedges.add(wire->coedge());
        free_end ends[2] = {};
        int count = 0;
        bool branched = false;
        for (int i = 0; i < coedges.count() && !branched; ++i) {
            COEDGE *c = static_cast<COEDGE *>(coedges[i]);
            for (int side = 0; side < 2 && !branched; ++side) {
                COEDGE *n = side == 0 ? c->next() : c->previous();
                if (n != nullptr && n != c) {
                    coedges.add(n);
                    continue;
                }
                if (count == 2) {
                    branched = true;
                    break;
                }
                ends[count++] = {c, side == 0 ? c->end() : c->start(), side};
            }
        }
        if (branched || count == 1) {
            closed = 0;
        } else if (count == 0) {
            closed = 1;
        } else if (ends[0].coedge == ends[1].coedge && ends[0].coedge->start() == ends[0].coedge->end()) {
            // A closed coedge without neighbours is made a ring of its own, so that covering
            // sees one closed ring.
            COEDGE *c = ends[0].coedge;
            if (c->next() == nullptr)
                c->set_next(c);
            if (c->previous() == nullptr)
                c->set_previous(c);
            closed = 1;
        } else {
            position const p0 = ends[0].vertex->geometry()->coords();
            position const p1 = ends[1].vertex->geometry()->coords();
            vector const chord = p1 - p0;
            // Ends that touch without sharing a vertex give no direction for the chord.
            if (chord.len() > resabs) {
                STRAIGHT *line = new STRAIGHT(p0, normalise(chord));
                EDGE *edge = new EDGE(ends[0].vertex, ends[1].vertex, line, 0);
                edge->set_param_range(interval(0.0, chord.len()));
                // A coedge's previous is its neighbour at its start, its next the one at its end.
                // Found at a coedge's end, the first free end leads into the chord, which then
                // runs with its edge; found at a coedge's start, the chord runs against its edge
                // so that the ring keeps one direction and can be covered.
                int const reversed = ends[0].at_start;
                COEDGE *bridge = new COEDGE(edge, reversed, nullptr, nullptr);
                bridge->set_wire(wire);
                for (free_end const &end : ends) {
                    if (end.at_start)
                        end.coedge->set_previous(bridge);
                    else
                        end.coedge->set_next(bridge);
                    if (bridge->start() == end.vertex)
                        bridge->set_previous(end.coedge);
                    else
                        bridge->set_next(end.coedge);
                }
                closed = 1;
            }
        }
    EXCEPTION_CATCH(false)
        closed = 0;
    EXCEPTION_END
    return closed;
}

double find_area(WIRE *wire) {
    double area = 0.0;
    api_discarded([&] {
        FACE *face = nullptr;
        cover_wire(wire, NULL_REF, face);
        if (find_area_fault != 0)
            sys_error(find_area_fault);
        if (face != nullptr && face->geometry() != nullptr && face->geometry()->equation().type() == 1) {
            double achieved = 0.0;
            area = face_area_prop(face, 0.0, achieved, NULL_REF, NULL_REF, NULL_REF).area();
        }
    });
    return area;
}
