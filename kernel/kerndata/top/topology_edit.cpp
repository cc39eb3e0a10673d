/*
 * Makes a face's parameter curves private to it, reverses a face, and detaches or removes topology
 * entities from loops up to lumps. Detaching and removing call each other: an extract function
 * unlinks an entity and, when asked, calls the remove function of the owner, which only resets
 * boxes while the owner still holds something and otherwise extracts that owner in turn. The climb
 * ends at the first owner that is not empty, or at the body. Owners are read into locals before
 * the entity's links are cleared, since the rest of the climb depends on them.
 */
#include "kernel/kerndata/top/topology_edit.h"

#include <vector>

#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

// The coedges of every loop of the face, each ring from its start until the start comes again
// or a null is met (each coedge once, also in a broken ring).
std::vector<COEDGE *> face_coedges(FACE *face) {
    std::vector<COEDGE *> result;
    for (LOOP *l = face->loop(); l; l = l->next()) {
        ENTITY_LIST ring;
        for (COEDGE *c = l->start(); c && ring.lookup(c) < 0; c = c->next()) {
            ring.add(c);
            result.push_back(c);
        }
    }
    return result;
}

// Unlinks item from a singly linked list that starts at head: the first by the holder's
// set_first, a later one by its predecessor's set_next. Nothing when it is not in the list.
template <class T, class Next, class SetFirst, class SetNext>
void unlink(T *item, T *head, Next next, SetFirst set_first, SetNext set_next) {
    if (head == item) {
        set_first(next(item));
        return;
    }
    for (T *p = head; p; p = next(p))
        if (next(p) == item) {
            // Reads the item's own next link, so callers must clear that link only after unlink
            // has returned.
            set_next(p, next(item));
            return;
        }
}

// Unsharing a face before its loops are reversed by a reflecting transform.
struct unshare_hook_at_load {
    // The registration runs while this file's statics are initialized, so nobody has to call it.
    unshare_hook_at_load() { set_face_unshare_pcurves_function(unshare_pcurves); }
} unshare_hook_set;

}  // namespace

void unshare_pcurves(FACE *face) {
    if (face == nullptr)
        return;
    std::vector<COEDGE *> const coedges = face_coedges(face);
    // A second use within the face is released for now, so that afterwards a listed curve's
    // count exceeds 1 exactly when a coedge outside the face uses it.
    ENTITY_LIST shared;
    for (COEDGE *c : coedges) {
        PCURVE *p = c->geometry();
        // A curve with k uses in the face still counts at least 2 when its last coedge is reached,
        // because only the second and later uses are released here. So no use is skipped by this
        // test, and the release below cannot bring the count to zero.
        if (p == nullptr || p->use_count() <= 1)
            continue;
        if (shared.lookup(p) < 0)
            shared.add(p);
        else
            p->remove(1);
    }
    if (shared.count() == 0)
        return;
    std::vector<PCURVE *> replacement;
    for (int k = 0; k < shared.count(); ++k) {
        PCURVE *p = static_cast<PCURVE *>(shared[k]);
        // With two uses in the face and one outside, the count has gone from 3 to 2, so a copy is
        // made. With two uses in the face and none outside it has gone from 2 to 1, and the curve
        // serves as its own replacement.
        replacement.push_back(p->use_count() > 1 ? new PCURVE(p) : p);
    }
    for (COEDGE *c : coedges) {
        PCURVE *p = c->geometry();
        int const k = p ? shared.lookup(p) : -1;
        if (k < 0)
            continue;
        // Gives back a use before the setter releases one. In the case of two uses inside and one
        // outside the count stays at 2 through both coedges; without this add it would fall to 0
        // while the outside coedge still holds the curve.
        p->add();
        c->set_geometry(replacement[k]);
    }
    // The first use of each listed curve was not released in the first pass but was given back as
    // well, so one use is surplus. In the example this takes 2 down to 1, the outside coedge's
    // use; a curve kept as its own replacement goes from 3 to its original 2.
    for (int k = 0; k < shared.count(); ++k)
        static_cast<PCURVE *>(shared[k])->remove(1);
}

void reverse_face(FACE *face) {
    if (face == nullptr)
        return;
    // Must come before any negate, which changes the curve itself and would otherwise turn it
    // round for coedges of other faces too.
    unshare_pcurves(face);
    face->set_sense(face->sense(1));
    ENTITY_LIST negated;
    for (LOOP *l = face->loop(); l; l = l->next()) {
        COEDGE *const start = l->start();
        COEDGE *c = start, *last = nullptr;
        ENTITY_LIST seen;
        while (c && seen.lookup(c) < 0) {
            seen.add(c);
            // Kept because set_next below overwrites the link the walk needs, and because it
            // becomes the new previous link.
            COEDGE *const following = c->next();
            c->set_sense(c->sense(1));
            if (PCURVE *p = c->geometry()) {
                // After the unsharing, a count above 1 means that several coedges of this face
                // hold the curve. Negating it at each of them would cancel out for two coedges, so
                // the list lets it through once.
                if (p->use_count() <= 1) {
                    p->negate();
                } else if (negated.lookup(p) < 0) {
                    negated.add(p);
                    p->negate();
                }
            }
            c->set_next(c->previous());
            c->set_previous(following);
            last = c;
            c = following;
            // Leaves c non-null, which tells a closed ring from an open chain further down. A ring
            // keeps its start; a chain a, b, c leaves with c null and last at its third coedge,
            // which then leads to b and a.
            if (c == start)
                break;
        }
        // An open chain now begins where it used to end.
        if (c == nullptr && last)
            l->set_start(last);
    }
}

void extract_loop(LOOP *loop, int remove) {
    if (loop == nullptr || loop->face() == nullptr)
        return;
    // Held in a local because the loop's own link to it is cleared before the face is removed or
    // has its boxes reset.
    FACE *face = loop->face();
    unlink(
        loop, face->loop(), [](LOOP *l) { return l->next(); }, [face](LOOP *l) { face->set_loop(l); },
        [](LOOP *p, LOOP *n) { p->set_next(n); });
    loop->set_next(nullptr);
    loop->set_face(nullptr);
    if (remove)
        remove_face(face);
    else
        reset_boxes(face);
}

void extract_face(FACE *face, int remove) {
    if (face == nullptr)
        return;
    // Both owners are needed: the subshell, when there is one, holds the list the face is in, and
    // the shell has to be handed on to remove_subshell, which cannot find it from the subshell.
    SUBSHELL *subshell = face->subshell();
    SHELL *shell = face->shell();
    auto next = [](FACE *f) { return f->next_in_list(); };
    auto set_next = [](FACE *p, FACE *n) { p->set_next(n); };
    if (subshell)
        unlink(face, subshell->face_list(), next, [subshell](FACE *f) { subshell->set_face(f); }, set_next);
    else if (shell)
        unlink(face, shell->face_list(), next, [shell](FACE *f) { shell->set_face(f); }, set_next);
    face->set_next(nullptr);
    face->set_subshell(nullptr);
    face->set_shell(nullptr);
    if (subshell) {
        if (remove) {
            remove_subshell(subshell, shell);
        } else {
            reset_boxes(subshell);
            reset_boxes(shell);  // a subshell does not lead to its shell
        }
    } else if (shell) {
        if (remove)
            remove_shell(shell);
        else
            reset_boxes(shell);
    }
}

void extract_wire(WIRE *wire, int remove) {
    if (wire == nullptr)
        return;
    SHELL *shell = wire->shell();
    // The shell and the body are read from the wire's single owner field, so at most one of them
    // is non-null. The subshell counts only together with a shell.
    SUBSHELL *subshell = shell ? wire->subshell() : nullptr;
    BODY *body = shell ? nullptr : wire->body();
    // WIRE::next would not do here: at the end of a shell's own list it goes on to the wires of
    // the subshells, and unlinking the last wire would then tie a subshell's wire into the shell's
    // list.
    auto next = [](WIRE *w) { return w->next_in_list(); };
    auto set_next = [](WIRE *p, WIRE *n) { p->set_next(n); };
    if (subshell)
        unlink(wire, subshell->wire_list(), next, [subshell](WIRE *w) { subshell->set_wire(w); }, set_next);
    else if (shell)
        unlink(wire, shell->wire_list(), next, [shell](WIRE *w) { shell->set_wire(w); }, set_next);
    else if (body)
        unlink(wire, body->wire(), next, [body](WIRE *w) { body->set_wire(w); }, set_next);
    wire->set_next(nullptr);
    wire->set_subshell(nullptr);
    wire->set_shell(nullptr);
    wire->set_body(nullptr);
    if (subshell) {
        if (remove) {
            remove_subshell(subshell, shell);
        } else {
            reset_boxes(subshell);
            reset_boxes(shell);
        }
    } else if (shell) {
        if (remove)
            remove_shell(shell);
        else
            reset_boxes(shell);
    } else if (body) {
        // The remove flag plays no part here, since a body stays even when its last wire goes.
        reset_boxes(body);
    }
}

void extract_subshell(SUBSHELL *subshell, SHELL *shell, int remove) {
    if (subshell == nullptr)
        return;
    // A nested subshell is in its parent's child list, a top-level one in the shell's list. The
    // caller must pass the shell in both cases, for the climb and the box resets.
    SUBSHELL *parent = subshell->parent();
    auto next = [](SUBSHELL *s) { return s->sibling(); };
    auto set_next = [](SUBSHELL *p, SUBSHELL *n) { p->set_sibling(n); };
    if (parent)
        unlink(subshell, parent->child(), next, [parent](SUBSHELL *s) { parent->set_child(s); }, set_next);
    else if (shell)
        unlink(subshell, shell->subshell(), next, [shell](SUBSHELL *s) { shell->set_subshell(s); }, set_next);
    subshell->set_sibling(nullptr);
    subshell->set_parent(nullptr);
    if (parent) {
        if (remove) {
            remove_subshell(parent, shell);
        } else {
            reset_boxes(parent);
            reset_boxes(shell);
        }
    } else if (remove) {
        remove_shell(shell);
    } else {
        reset_boxes(shell);
    }
}

void extract_shell(SHELL *shell, int remove) {
    if (shell == nullptr)
        return;
    LUMP *lump = shell->lump();
    if (lump)
        unlink(
            shell, lump->shell(), [](SHELL *s) { return s->next(); }, [lump](SHELL *s) { lump->set_shell(s); },
            [](SHELL *p, SHELL *n) { p->set_next(n); });
    // Cleared also when the shell had no lump; remove_lump then returns at once for the null
    // owner.
    shell->set_next(nullptr);
    shell->set_lump(nullptr);
    if (remove)
        remove_lump(lump);
    else
        reset_boxes(lump);
}

void extract_lump(LUMP *lump, int) {
    if (lump == nullptr)
        return;
    BODY *body = lump->body();
    if (body)
        unlink(
            lump, body->lump(), [](LUMP *l) { return l->next(); }, [body](LUMP *l) { body->set_lump(l); },
            [](LUMP *p, LUMP *n) { p->set_next(n); });
    lump->set_next(nullptr);
    lump->set_body(nullptr);
    reset_boxes(body);
}

void remove_loop(LOOP *loop) {
    if (loop == nullptr)
        return;
    // Passing 0 keeps the face even when this was its last loop. A caller that wants an emptied
    // face to go as well uses extract_loop with a non-zero flag, which does not lose the loop.
    extract_loop(loop, 0);
    loop->lose();
}

void remove_face(FACE *face) {
    if (face == nullptr)
        return;
    if (face->loop()) {
        reset_boxes(face);
        return;
    }
    // The owners are dealt with before the face itself is lost, so in a climb the highest emptied
    // owner is lost first and the entity that started it last.
    extract_face(face, 1);
    face->lose();
}

void remove_wire(WIRE *wire) {
    if (wire == nullptr)
        return;
    if (wire->coedge()) {
        reset_boxes(wire);
        return;
    }
    extract_wire(wire, 1);
    wire->lose();
}

void remove_subshell(SUBSHELL *subshell, SHELL *shell) {
    if (subshell == nullptr)
        return;
    // Any one of the three kinds of content keeps the subshell, and with it everything above.
    if (subshell->child() || subshell->face_list() || subshell->wire_list()) {
        reset_boxes(subshell);
        reset_boxes(shell);
        return;
    }
    extract_subshell(subshell, shell, 1);
    subshell->lose();
}

void remove_shell(SHELL *shell) {
    if (shell == nullptr)
        return;
    if (shell->subshell() || shell->face_list() || shell->wire_list()) {
        reset_boxes(shell);
        return;
    }
    extract_shell(shell, 1);
    shell->lose();
}

void remove_lump(LUMP *lump) {
    if (lump == nullptr)
        return;
    if (lump->shell()) {
        reset_boxes(lump);
        return;
    }
    extract_lump(lump, 1);
    lump->lose();
}
