#pragma once
// The trap every geometry check runs in: the check builds its findings in a list; whatever it
// owns is freed, success or not; on an error or a pending interrupt the findings are freed too
// and the error is raised again.

#include "kernel/kerngeom/curve/check_status.h"
#include "kernel/kernutil/errorsys/errorsys.h"

// work(list) adds the findings to list as it goes, so that what it found before an error is
// freed; release() frees what the check owns and runs first, on every path.
template <class Work, class Release>
check_status_list *trapped_check(Work const &work, Release const &release) {
    check_status_list *volatile list = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work(list);
    EXCEPTION_CATCH(true)
        release();
        if (error_no != 0 || obri_interrupted()) {
            delete_check_status_list(list);
            list = nullptr;
        }
    EXCEPTION_END
    return list;
}

// A check that owns nothing beyond its findings.
template <class Work>
check_status_list *trapped_check(Work const &work) {
    return trapped_check(work, [] {});
}
