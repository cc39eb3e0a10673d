#pragma once
// Helpers every test program shares: error numbers looked up by module and identifier (never
// written into a test), a local trap around a piece of work, the stored warnings, and what a
// printer writes.

#include <stdio.h>
#include <string.h>

#include <string>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/support/save_files.h"

namespace obri_test {

// The number of the message with this identifier in the module of that directory (0 if none).
inline int error_number(char const *module, char const *ident) {
    message_registry const &r = error_registry();
    for (int k = 0; k < r.registered; ++k) {
        message_module const *m = r.modules[k];
        if (m == nullptr || strcmp(m->module(), module) != 0)
            continue;
        for (int i = 0; i < m->count(); ++i)
            if (strcmp(m->message(i)->ident, ident) == 0)
                return m->message_code(i);
    }
    return 0;
}

// Runs f inside a local trap and answers the error number that arrived (0 for none).
template <class F>
int trapped(F f) {
    volatile int got = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        f();
    EXCEPTION_CATCH(false)
        got = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    return got;
}

// The warnings stored since init_warnings that equal n.
inline int warnings_of(int n) {
    int *list = nullptr;
    int count = get_warnings(list);
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (list[i] == n)
            ++found;
    return found;
}

// What f(fp) writes to a temporary file.
template <class F>
std::string written(F f) {
    FILE *fp = tmpfile();
    f(fp);
    std::string s = file_bytes(fp);
    fclose(fp);
    return s;
}

}  // namespace obri_test
