#pragma once
// Topology editing: unsharing and reversing a face's parameter curves, unlinking an entity
// from its owner (extract) and removing an entity left empty (remove), climbing upward so that
// owners left empty go too. Every change goes through the setters, so it rolls back; removed
// entities are lost, and the boxes of what changed are reset. A body is never removed. All of
// these do nothing for a null entity.

class FACE;
class LOOP;
class LUMP;
class SHELL;
class SUBSHELL;
class WIRE;

// Afterwards no parameter curve of the face's coedges is shared with a coedge outside the
// face; coedges of the face that shared one still share one.
void unshare_pcurves(FACE *face);
// Flips the face's sense, every coedge's sense, the direction of every loop and every
// parameter curve of its coedges (a shared curve once).
void reverse_face(FACE *face);

// Unlink from the owner's list and clear the entity's own upward links; then, with remove
// non-zero, the owner is removed when left empty, else its boxes are reset.
void extract_loop(LOOP *loop, int remove);
void extract_face(FACE *face, int remove);
void extract_wire(WIRE *wire, int remove);
void extract_subshell(SUBSHELL *subshell, SHELL *shell, int remove);
void extract_shell(SHELL *shell, int remove);
// The flag is ignored: the body stays and only its boxes are reset.
void extract_lump(LUMP *lump, int remove);

// Remove the entity when it is empty (a loop always), else only reset its boxes.
void remove_loop(LOOP *loop);
void remove_face(FACE *face);
void remove_wire(WIRE *wire);
void remove_subshell(SUBSHELL *subshell, SHELL *shell);
void remove_shell(SHELL *shell);
void remove_lump(LUMP *lump);
