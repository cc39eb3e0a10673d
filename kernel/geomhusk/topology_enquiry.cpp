#include "kernel/geomhusk/topology_enquiry.h"

#include "kernel/geomhusk/zk_wire_parts.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

namespace {

typedef int (*kind_test)(ENTITY const *);

// Adds every entity of the kind met walking down from e. The walk keeps its own list of what
// it has visited, so that rings and shared edges are entered once.
void collect(ENTITY *top, kind_test is_kind, ENTITY_LIST &out) {
    ENTITY_LIST met;
    met.add(top);
    for (int i = 0; i < met.count(); ++i) {
        ENTITY *e = met[i];
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        if (is_kind(e)) {
            out.add(e);
            continue;  // nothing of the same kind lies below
        }
        if (is_BODY(e)) {
            BODY *b = static_cast<BODY *>(e);
            for (LUMP *l = b->lump(); l; l = l->next())
                met.add(l);
            for (WIRE *w = b->wire(); w; w = w->next())
                met.add(w);
        } else if (is_LUMP(e)) {
            for (SHELL *s = static_cast<LUMP *>(e)->shell(); s; s = s->next())
                met.add(s);
        } else if (is_SHELL(e)) {
            SHELL *s = static_cast<SHELL *>(e);
            for (FACE *f = s->first_face(); f; f = f->next())
                met.add(f);
            for (WIRE *w = s->wire(); w; w = w->next())
                met.add(w);
        } else if (is_SUBSHELL(e)) {
            SUBSHELL *s = static_cast<SUBSHELL *>(e);
            for (FACE *f = s->first_face(); f; f = f->next())
                met.add(f);
            for (WIRE *w = s->wire(); w; w = w->next())
                met.add(w);
        } else if (is_FACE(e)) {
            for (LOOP *l = static_cast<FACE *>(e)->loop(); l; l = l->next())
                met.add(l);
        } else if (is_LOOP(e)) {
            COEDGE *first = static_cast<LOOP *>(e)->start();
            COEDGE *c = first;
            while (c) {
                if (met.lookup(c) >= 0)
                    break;  // round the ring, or an open chain run into itself
                met.add(c);
                c = c->next();
                if (c == first)
                    break;
            }
        } else if (is_WIRE(e)) {
            ENTITY_LIST coedges;
            zk_get_coedges_of_wire(static_cast<WIRE *>(e), coedges);
            for (int k = 0; k < coedges.count(); ++k)
                if (coedges[k] != LIST_ENTRY_DELETED)
                    met.add(coedges[k]);
        } else if (is_COEDGE(e)) {
            met.add(static_cast<COEDGE *>(e)->edge());
        } else if (is_EDGE(e)) {
            EDGE *ed = static_cast<EDGE *>(e);
            if (ed->start())
                met.add(ed->start());
            if (ed->end())
                met.add(ed->end());
        }
    }
}

}  // namespace

ENTITY *get_owner(ENTITY *e) {
    // A bound on the climb keeps a damaged owner cycle from hanging the caller.
    for (int steps = 0; e && steps < 1000000; ++steps) {
        ENTITY *o = e->owner();
        if (o == nullptr || o == e)
            break;
        e = o;
    }
    return e;
}

void get_lumps(ENTITY *e, ENTITY_LIST &list) {
    if (e == nullptr)
        return;
    if (!is_LUMP(e) && !is_BODY(e)) {
        ENTITY *top = get_owner(e);
        if (top == nullptr || !is_BODY(top))
            return;
        e = top;
    }
    collect(e, is_LUMP, list);
}

void get_shells(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_SHELL, list);
}
void get_faces(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_FACE, list);
}
void get_loops(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_LOOP, list);
}
void get_coedges(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_COEDGE, list);
}
void get_edges(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_EDGE, list);
}
void get_vertices(ENTITY *e, ENTITY_LIST &list) {
    if (e)
        collect(e, is_VERTEX, list);
}
