#pragma once
// FACE: a bounded piece of one surface. It says on which side of the surface its outside lies
// (sense), whether material lies on one side or both (sides) and, for a double-sided face,
// whether it lies inside material (cont); its loops bound it. The face holds one use of its
// surface.

#include <stdint.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kerndata/top/owned_box.h"

class LOOP;
class SHELL;
class SUBSHELL;
class SURFACE;

ENTITY_DECLARATIONS(FACE, 1)

void FACE_anchor();

class FACE : public ENTITY {
    FACE *next_ptr_;
    LOOP *loop_ptr_;
    SHELL *shell_ptr_;
    SUBSHELL *subshell_ptr_;
    SURFACE *geometry_ptr_;
    // Three signed two-bit fields of one word: sense, sides, containment.
    struct flag_word {
        int32_t sense : 2;
        int32_t sides : 2;
        int32_t cont : 2;
    } flags_;
    owned_box box_;

    ENTITY_FUNCTIONS(FACE)

public:
    // Sense forward, single-sided, containment 1.
    FACE();
    // The surface gets one use; each loop of the list (by next) gets this face.
    FACE(LOOP *loops, FACE *next, SURFACE *geometry, int sense);
    // The model face's surface (one use), flags, shell and subshell with the given loops; with
    // link non-zero the new face heads the list that holds the model face.
    FACE(FACE *model, LOOP *loops, int link);
    // Each object owns its box; make_copy clears the copy's.
    FACE(FACE const &other);
    FACE &operator=(FACE const &other);

    FACE *next_in_list() const { return next_ptr_; }
    // The next face of the shell's walk: the own list, then the subshell tree.
    FACE *next() const;
    FACE *next_face() const { return next(); }
    LOOP *loop() const { return loop_ptr_; }
    SHELL *shell() const { return shell_ptr_; }
    SUBSHELL *subshell() const { return subshell_ptr_; }
    SURFACE *geometry() const { return geometry_ptr_; }
    // 0 forward (outward normal along the surface normal), 1 reversed.
    int sense() const { return flags_.sense; }
    // The opposite sense when rev is non-zero.
    int sense(int rev) const { return rev ? (flags_.sense == 0 ? 1 : 0) : flags_.sense; }
    // 0 single-sided, 1 double-sided.
    int sides() const { return flags_.sides; }
    // For a double-sided face: 1 inside material, 0 outside.
    int cont() const { return flags_.cont; }
    box *bound() const { return box_.get(); }
    ENTITY *owner() const override;

    void set_next(FACE *f);
    void set_loop(LOOP *l);
    void set_shell(SHELL *s);
    void set_subshell(SUBSHELL *s);
    // The flag setters store the low two bits of the value.
    void set_sense(int s);
    void set_sides(int s);
    void set_cont(int c);
    // Takes ownership of b; null clears the cache.
    void set_bound(box *b);
    // Nothing for the current surface; else releases the old one and takes a use of s.
    void set_geometry(SURFACE *s);

    // Loses the box and releases the surface; the loops stay.
    void lose() override;
    int apply_transform(transf const &t, ENTITY_LIST &done, int reverse) override;

protected:
    ~FACE() override;
    void fixup_copy(ENTITY *copy) const;

private:
    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;
};

// Unsharing a face's parameter curves belongs to topology editing, which joins later. Until it
// sets this hook a face reversed against its transform's reflection keeps its curves shared.
typedef void (*face_unshare_pcurves_function)(FACE *face);
face_unshare_pcurves_function set_face_unshare_pcurves_function(face_unshare_pcurves_function f);
// The hook as set; null while unset.
face_unshare_pcurves_function face_unshare_pcurves_hook();
