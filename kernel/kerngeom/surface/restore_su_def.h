#pragma once
// The registry of saved surface kinds: one entry per kind, a static object of the kind's file,
// pushed on the front of one process-wide list when made and unlinked when destroyed, so that a
// lookup finds the most recent registration first.

#include "kernel/kernutil/errorsys/errorsys.h"

class surface;

class restore_su_def {
public:
    restore_su_def *next;
    int type;
    char const *name;  // not copied
    surface *(*restore_fn)();

    restore_su_def(int type_number, char const *saved_name, surface *(*fn)());
    ~restore_su_def();
    // An entry is a link of the list: a copy would corrupt it.
    restore_su_def(restore_su_def const &) = delete;
    restore_su_def &operator=(restore_su_def const &) = delete;
};

// The head of the list (the most recent registration), null when empty. Constant-initialised.
extern restore_su_def *surface_restore_list;

// The restore function of the first entry with this saved name (exact, case counts) or type
// number; UNIMPLEMENTED_SURFACE when none has it, or for a null name.
surface *dispatch_restore_su(char const *name);
surface *dispatch_restore_su(int type);

// Reads one surface written by save_surface: a saved name from restore version 103, else a
// type number. A saved null surface gives null.
surface *restore_surface();

// The body of a kind's restore function: a default object of the kind reads its data; on an
// error it is freed and the error raised again, so a failed restore leaves no surface.
template <class S>
surface *restore_surface_kind() {
    S *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new S;
        made->restore_data();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}
