/*
 * Moves wires between the current form and the old one for a body, lump or shell. The entity
 * functions pick the routine by type; body routines work through lumps down to shells, where
 * coedges change owner. Body-level wires are handled apart: forward wraps them in new shells and
 * lumps, backward puts them back and removes what that leaves empty. The option chooses the
 * direction, and a static object hands the conversions to save and restore at load.
 */
#include "kernel/kerndata/convert/wire_convert.h"

#include "kernel/kerndata/convert/convert_errmod.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"

// Asked anew at each call of the three convert functions, so a change counts from the next
// conversion on.
option_header new_dangling_wires_option("new_dang#ling_wires", 1);
module_debug convert_module_header("convert");

namespace {

// Both tests are needed: the trace code writes to debug_file_ptr without checking it again.
bool tracing() { return convert_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

// e must not be null, since its type name is read; both callers return on null first.
void trace_entity(char const *what, ENTITY const *e) {
    obri_fprintf(debug_file_ptr, "%s called for %s ", what, e->type_name());
    debug_pointer(e, debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}

// Every coedge connected to start through partner, next and previous links, each once.
void connected_coedges(COEDGE *start, ENTITY_LIST &found) {
    found.add(start);
    // The list is also the work queue, so count() is read again on each pass: neighbours added
    // here get their own turn later. A closed ring of three coedges ends with three entries.
    for (int i = 0; i < found.count(); ++i) {
        auto *c = static_cast<COEDGE *>(found[i]);
        found.add(c->partner());
        found.add(c->next());
        found.add(c->previous());
    }
}

// Vertex of a face loop that may carry a loose wire coedge: one with more than one edge.
void note_vertex(VERTEX *v, ENTITY_LIST &vertices) {
    if (v && v->count_edges() > 1)
        vertices.add(v);
}

// Gives the wire's coedges to the shell and loses the wire; the inside class cannot be kept.
void dissolve_wire(WIRE *w, SHELL *shell) {
    if (w->cont() == 1)
        sys_warning(INSIDE_WIRE);
    if (COEDGE *c = w->coedge()) {
        ENTITY_LIST coedges;
        // Owners change before the wire is lost, so that no coedge of the set goes on naming a
        // lost WIRE.
        connected_coedges(c, coedges);
        for (int i = 0; i < coedges.count(); ++i)
            static_cast<COEDGE *>(coedges[i])->set_owner(shell);
    }
    w->lose();
}

void dissolve_wire_list(WIRE *first, SHELL *shell) {
    for (WIRE *w = first; w;) {
        // Read before the wire is lost: with logging off, losing it frees it at once and its link
        // is gone.
        WIRE *next = w->next_in_list();
        dissolve_wire(w, shell);
        w = next;
    }
}

// Subshells depth first: own wires, then the children, then the siblings.
void dissolve_subshell_wires(SUBSHELL *sub, SHELL *shell) {
    for (; sub; sub = sub->sibling()) {
        if (WIRE *first = sub->wire_list()) {
            // The head is cleared first, so the subshell never points at a wire that is already
            // lost.
            sub->set_wire(nullptr);
            dissolve_wire_list(first, shell);
        }
        // Recursion goes down only to children, as the loop takes the siblings; a null child ends
        // at once.
        dissolve_subshell_wires(sub->child(), shell);
    }
}

void to_old_form(ENTITY_LIST const &list) {
    for (int i = 0; i < list.count(); ++i)
        backward_convert_entity_wires(list[i]);
}

void to_current_form(ENTITY_LIST const &list) {
    for (int i = 0; i < list.count(); ++i)
        forward_convert_entity_wires(list[i]);
}

// Its constructor runs during static initialisation, so the hooks are installed without any
// explicit call.
struct savres_wire_hooks_registration {
    savres_wire_hooks_registration() { install_wire_conversion_hooks(); }
} const register_savres_wire_hooks;

}  // namespace

// The first two hooks have a fixed direction; the third asks the option each time it runs.
void install_wire_conversion_hooks() { set_savres_wire_hooks(to_old_form, to_current_form, convert_entity_wires); }

void forward_convert_entity_wires(ENTITY *e) {
    if (!e)
        return;
    if (tracing())
        trace_entity("forward_convert_entity_wires", e);
    // A plain ENTITY answers level 1 with -1, matches no branch and stays as it is.
    int const type = e->identity(1);
    if (type == BODY_TYPE)
        forward_convert_body_wires(static_cast<BODY *>(e));
    else if (type == LUMP_TYPE)
        forward_convert_lump_wires(static_cast<LUMP *>(e));
    else if (type == SHELL_TYPE)
        forward_convert_shell_wires(static_cast<SHELL *>(e));
}

void backward_convert_entity_wires(ENTITY *e) {
    if (!e)
        return;
    if (tracing())
        trace_entity("backward_convert_entity_wires", e);
    int const type = e->identity(1);
    if (type == BODY_TYPE)
        backward_convert_body_wires(static_cast<BODY *>(e));
    else if (type == LUMP_TYPE)
        backward_convert_lump_wires(static_cast<LUMP *>(e));
    else if (type == SHELL_TYPE)
        backward_convert_shell_wires(static_cast<SHELL *>(e));
}

void forward_convert_body_wires(BODY *body) {
    if (!body)
        return;
    // Existing lumps go first; those made below already hold their wire in a shell and need no
    // pass.
    for (LUMP *l = body->lump(); l; l = l->next())
        forward_convert_lump_wires(l);
    // Each body wire gets a shell and a lump of its own, put at the front. Wires w1, w2 and an
    // existing lump L give the order lump of w2, lump of w1, L.
    while (WIRE *w = body->wire()) {
        body->set_wire(w->next_in_list());
        // Without this the new shell would take the rest of the body's wires along with w.
        w->set_next(nullptr);
        auto *shell = new SHELL(nullptr, nullptr, nullptr);
        shell->set_wire(w);
        w->set_owner(shell);
        auto *lump = new LUMP(shell, body->lump());
        body->set_lump(lump);
        lump->set_body(body);
    }
}

void forward_convert_lump_wires(LUMP *lump) {
    if (!lump)
        return;
    for (SHELL *s = lump->shell(); s; s = s->next())
        forward_convert_shell_wires(s);
}

// Finds loose coedges through the vertices of the face loops and puts a WIRE over each connected
// set. A shell without faces yields no vertices and is left unchanged.
void forward_convert_shell_wires(SHELL *shell) {
    if (!shell)
        return;
    // Vertices are gathered before any owner changes, so the walk over the loops is finished when
    // the edits begin.
    ENTITY_LIST vertices;
    for (FACE *f = shell->face(); f; f = f->next())
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *start = l->start();
            COEDGE *c = start;
            // Stops on null for an open chain and on start for a closed one. The test follows the
            // step, so start itself is visited too.
            while (c) {
                note_vertex(c->start(), vertices);
                note_vertex(c->end(), vertices);
                c = c->next();
                if (c == start)
                    break;
            }
        }
    bool const trace = tracing();
    for (int i = 0; i < vertices.count(); ++i) {
        auto *v = static_cast<VERTEX *>(vertices[i]);
        if (trace) {
            obri_fprintf(debug_file_ptr, "\tvertex ");
            debug_pointer(v, debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        int const n = v->count_edges();
        for (int k = 0; k < n; ++k) {
            EDGE *e = v->edge(k);
            COEDGE *c = e ? e->coedge() : nullptr;
            if (!c)
                continue;
            if (trace) {
                obri_fprintf(debug_file_ptr, "\t\tedge ");
                debug_pointer(e, debug_file_ptr);
                obri_fprintf(debug_file_ptr, ", coedge ");
                debug_pointer(c, debug_file_ptr);
                ENTITY *owner = c->owner();
                obri_fprintf(debug_file_ptr, " owned by %s ", owner ? owner->type_name() : "nothing");
                debug_pointer(owner, debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
            // Coedges without a shell here are passed over. The new wire goes to the shell the
            // coedge names, which is not compared with the argument.
            SHELL *holder = c->shell();
            if (!holder)
                continue;
            auto *w = new WIRE(c, holder->wire_list());
            w->set_owner(holder);
            holder->set_wire(w);
            ENTITY_LIST coedges;
            // The whole connected set changes owner, so no coedge of it still names the shell when
            // another edge leads to it.
            connected_coedges(c, coedges);
            for (int j = 0; j < coedges.count(); ++j)
                static_cast<COEDGE *>(coedges[j])->set_owner(w);
        }
    }
}

// A lump left without shells is removed. For a body with one lump, one faceless shell and one
// wire, the wire moves to the body's list, the shell is then empty and goes, and the lump follows
// it.
void backward_convert_body_wires(BODY *body) {
    if (!body)
        return;
    for (LUMP *l = body->lump(); l;) {
        // Taken before the lump can be deleted below.
        LUMP *next = l->next();
        backward_convert_lump_wires(l);
        if (!l->shell()) {
            extract_lump(l, 0);
            delete_lump(l);
        }
        l = next;
    }
}

void backward_convert_lump_wires(LUMP *lump) {
    if (!lump)
        return;
    for (SHELL *s = lump->shell(); s;) {
        SHELL *next = s->next();
        backward_convert_shell_wires(s);
        // Faces or remaining wires keep a shell alive. A faceless shell that has wires but no body
        // to take them therefore stays.
        if (!s->face() && !s->wire()) {
            extract_shell(s, 0);
            delete_shell(s);
        }
        s = next;
    }
}

// With faces, the wires dissolve into coedges owned by the shell; without, the WIREs are kept and
// move to the body's list.
void backward_convert_shell_wires(SHELL *shell) {
    if (!shell)
        return;
    if (shell->face()) {
        // Only a list that is there is emptied: an untouched shell records nothing.
        if (WIRE *first = shell->wire_list()) {
            shell->set_wire(nullptr);
            dissolve_wire_list(first, shell);
        }
        dissolve_subshell_wires(shell->subshell(), shell);
        return;
    }
    // A faceless shell can hand its wires only to a body, so without one nothing changes.
    LUMP *lump = shell->lump();
    BODY *body = lump ? lump->body() : nullptr;
    if (!body)
        return;
    while (WIRE *w = shell->wire()) {
        // Must come before set_next, which overwrites the link that ties w into the shell's list.
        // Wires taken as w1, then w2, stand as w2, w1 at the head of the body's list.
        extract_wire(w, 0);
        w->set_owner(body);
        w->set_next(body->wire());
        body->set_wire(w);
        if (w->cont() == 1)
            sys_warning(INSIDE_WIRE);
    }
}

void convert_entity_wires(ENTITY *e) {
    if (new_dangling_wires_option.on())
        forward_convert_entity_wires(e);
    else
        backward_convert_entity_wires(e);
}

// With the option off, an entity in the old form already has the wanted form, so nothing is done.
void convert_old_entity_wires(ENTITY *e) {
    if (new_dangling_wires_option.on())
        forward_convert_entity_wires(e);
}

// The mirror case: with the option on, the current form is the wanted one and stays.
void convert_new_entity_wires(ENTITY *e) {
    if (!new_dangling_wires_option.on())
        backward_convert_entity_wires(e);
}
