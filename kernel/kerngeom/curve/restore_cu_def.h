#pragma once
// The registry of saved curve kinds: one entry per kind, a static object of the kind's file,
// pushed on the front of one process-wide list when made and unlinked when destroyed, so that
// a lookup finds the most recent registration first. The composite curves of the mesh
// library register here too.

#include "kernel/kernutil/errorsys/errorsys.h"

class curve;

class restore_cu_def {
public:
    restore_cu_def *next;
    int type_number;
    char const *name;  // not copied
    curve *(*restore_fn)();

    restore_cu_def(int type, char const *saved_name, curve *(*fn)());
    ~restore_cu_def();
    restore_cu_def(restore_cu_def const &) = delete;
    restore_cu_def &operator=(restore_cu_def const &) = delete;
};

// The head of the list (the most recent registration), null when empty.
restore_cu_def *restore_cu_list();

// The entry's restore function for a saved name (exact, case-sensitive) or a type number;
// UNIMPLEMENTED_CURVE when no entry has it. "null_curve" and -1 give null.
curve *dispatch_restore_cu(char const *name);
curve *dispatch_restore_cu(int type);

// Reads one curve written by save_curve: a saved name from restore version 103, else a number.
curve *restore_curve();

// The body of a kind's restore function: a default object of the kind reads its data; on an
// error it is freed and the error raised again, so a failed restore leaves no curve.
template <class C>
curve *restore_curve_kind() {
    C *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new C;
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
