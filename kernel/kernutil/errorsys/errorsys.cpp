#include "kernel/kernutil/errorsys/errorsys.h"

#include <errno.h>
#include <fenv.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/option/option.h"

namespace {
message_list const errorsys_messages[] = {
    {"MATH_DOMAIN", "C math library: argument domain error"},
    {"MATH_SING", "C math library: argument singularity"},
    {"MATH_OVERFLOW", "C math library: overflow range error"},
    {"MATH_UNDERFLOW", "C math library: underflow range error"},
    {"MATH_TLOSS", "C math library: total loss of significance"},
    {"MATH_PLOSS", "C math library: partial loss of significance"},
    {"MATH_ERROR", "C math library error"},
    {"NULL_STRING", "NULL pointer passed to string function"},
    {"PURE_VIRTUAL", "call to a pure virtual member function"},
    {"SIGAPOL_FAULT", "Apollo-specific error"},
    {"SIGBUS_FAULT", "bus error (illegal address)"},
    {"SIGFPE_FAULT", "floating point exception"},
    {"SIGINT_FAULT", "user interrupt"},
    {"SIGSEGV_FAULT", "segmentation error"},
    {"SIGSOFT_FAULT", "shared library error"},
    {nullptr, nullptr}};
}  // namespace

message_module kernel_errorsys_errmod("kernel/kernutil/errorsys", errorsys_messages);

error_save::error_save() : flag(0), c_trap(0) { memset(&buffer, 0, sizeof buffer); }

error_save error_mark;

error_throw::~error_throw() {}

namespace {
option_header crash_option("crash", 0);
option_header ctrlc_check_option("ctrlc_check", 0);
option_header string_check_option("string#_check", 0);

// Error-handling state: plain data, ready before any constructor runs.
constinit int begin_count = 0;
constinit int harden_count = 0;
constinit int deferred_interrupt = 0;
constinit int interrupted = 0;
constinit int un_begin_count = 0;
constinit long owner_thread = 0;
fenv_t saved_fenv;
fenv_t un_saved_fenv;

constexpr int trapped_fp = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

constexpr int max_warnings = 20;
constinit int warnings[max_warnings] = {};
constinit int warning_count = 0;

void (*interrupt_checker)(char const *) = nullptr;

// The signal table: SIGFPE, SIGSEGV and a platform entry (-1) that nothing installs here.
struct signal_entry {
    int sig;
    struct sigaction previous;
    struct sigaction modeller;  // kept while un_error_begin is in force
    bool installed;
};
signal_entry signal_table[3] = {{SIGFPE, {}, {}, false}, {SIGSEGV, {}, {}, false}, {-1, {}, {}, false}};

#ifdef OBRI_SANITIZE
constexpr bool handle_segv = false;  // the sanitizer owns SIGSEGV
#else
constexpr bool handle_segv = true;
#endif

// An alternate stack, so that a stack overflow still reaches the handler.
alignas(16) char alt_stack[64 * 1024];
bool alt_stack_set = false;

long current_thread() { return (long)syscall(SYS_gettid); }

// Same for untrapped errors and faults: say it, frame it in the debug file, then stop or go on.
bool report_untrapped(int status) {
    print_error_mess(status, stdout);
    if (debug_file_ptr != nullptr && debug_file_ptr != stdout) {
        obri_fprintf(debug_file_ptr, "!!!!!!!!\n");
        print_error_mess(status, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "!!!!!!!!\n");
    }
    return error_module_header.level >= 40;
}

[[noreturn]] void abort_program() {
    obri_printf("Aborting program\n");
    obri_fflush(stdout);
    obri_fflush(stderr);
    if (debug_file_ptr != nullptr && debug_file_ptr != stdout && debug_file_ptr != stderr)
        fclose(debug_file_ptr);
    abort();
}

void error_signal_handler(int sig);

void install_handler(signal_entry &e) {
    if (e.sig < 0)
        return;  // the platform hook does nothing here
    if (e.sig == SIGSEGV && !handle_segv)
        return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = error_signal_handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER;
    if (e.sig == SIGSEGV) {
        if (!alt_stack_set) {
            stack_t st;
            st.ss_sp = alt_stack;
            st.ss_size = sizeof alt_stack;
            st.ss_flags = 0;
            alt_stack_set = sigaltstack(&st, nullptr) == 0;
        }
        sa.sa_flags |= SA_ONSTACK;
    }
    e.installed = sigaction(e.sig, &sa, &e.previous) == 0;
}

void restore_handler(signal_entry &e) {
    if (e.installed)
        sigaction(e.sig, &e.previous, nullptr);
    e.installed = false;
}

// Leaves a signal handler for the innermost trap (handlers cannot throw).
[[noreturn]] void fault_to_trap(int status) {
    if (!crash_option.on() && error_mark.flag != 0)
        siglongjmp(error_mark.buffer, status);
    report_untrapped(status);
    abort_program();
}

void error_signal_handler(int sig) {
    int entry = -1;
    for (int i = 0; i < 3; ++i)
        if (signal_table[i].sig == sig)
            entry = i;
    if (entry < 0) {
        obri_printf("Unknown signal trapped\n");
        obri_fflush(stdout);
        abort();
    }
    if (begin_count == 0 || current_thread() != owner_thread) {
        // Not ours to handle: the default action, again.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    // The handler runs with a fresh floating-point state and the jump keeps it: trap again.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapped_fp);
    if (sig == SIGFPE)
        fault_to_trap(SIGFPE_FAULT);
    if (sig == SIGSEGV)
        fault_to_trap(SIGSEGV_FAULT);
    fault_to_trap(SIGSOFT_FAULT);
}

void raise_string_error() {
    if (string_check_option.on())
        sys_error(NULL_STRING);
}
}  // namespace

// ---- raising

void sys_error(int status) {
    if (status == 0 && interrupted)
        status = SIGINT_FAULT;
    if (!crash_option.on() && error_mark.flag != 0) {
        int n = status != 0 ? status : 1;
        if (error_mark.c_trap)
            siglongjmp(error_mark.buffer, n);
        throw error_throw(n);
    }
    if (report_untrapped(status)) {
        obri_printf("Continuing program\n");
        return;
    }
    abort_program();
}

void sys_warning(int status) {
    bool stored = false;
    for (int i = 0; i < warning_count; ++i)
        if (warnings[i] == status)
            stored = true;
    if (!stored && crash_option.on())
        print_warning_mess(status, stdout);
    if (!stored && warning_count < max_warnings)
        warnings[warning_count++] = status;
    if (debug_file_ptr != nullptr && debug_file_ptr != stdout) {
        obri_fprintf(debug_file_ptr, "????????\n");
        print_warning_mess(status, debug_file_ptr);
        obri_fprintf(debug_file_ptr, "????????\n");
    }
}

void init_warnings() { warning_count = 0; }

int get_warnings(int *&list) {
    if (crash_option.on()) {
        list = nullptr;
        return 0;
    }
    list = warnings;
    return warning_count;
}

int obri_trap_caught() {
    try {
        throw;
    } catch (error_throw const &e) {
        return e.number;
    } catch (std::bad_alloc const &) {
        return FREE_STORE_OVERFLOW;
    } catch (std::length_error const &) {
        return FREE_STORE_OVERFLOW;
    } catch (...) {
        return SIGSOFT_FAULT;
    }
}

// ---- error handling

void error_begin() {
    if (begin_count++ != 0)
        return;
    owner_thread = current_thread();
    fegetenv(&saved_fenv);
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapped_fp);
    for (signal_entry &e : signal_table)
        install_handler(e);
    harden_count = 0;
    deferred_interrupt = 0;
    interrupted = 0;
    init_warnings();
}

void error_end() {
    if (begin_count <= 0)
        return;
    if (--begin_count != 0)
        return;
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&saved_fenv);
    for (signal_entry &e : signal_table)
        restore_handler(e);
    if (interrupted)
        raise(SIGINT);
}

int error_nesting() { return begin_count; }
int error_harden_count() { return harden_count; }

void error_harden() { ++harden_count; }

void error_soften() {
    if (harden_count == 0)
        return;
    if (--harden_count == 0 && deferred_interrupt) {
        deferred_interrupt = 0;
        if (!interrupted) {
            interrupted = 1;
            sys_error(SIGINT_FAULT);
        }
    }
}

void un_error_begin() {
    if (un_begin_count++ != 0)
        return;
    if (begin_count > 0) {
        fegetenv(&un_saved_fenv);
        fesetenv(&saved_fenv);
        for (signal_entry &e : signal_table) {
            if (!e.installed)
                continue;
            sigaction(e.sig, &e.previous, &e.modeller);
        }
    }
    if (interrupted)
        raise(SIGINT);
}

void un_error_end() {
    if (un_begin_count <= 0)
        return;
    if (--un_begin_count != 0)
        return;
    if (begin_count > 0) {
        feclearexcept(FE_ALL_EXCEPT);
        fesetenv(&un_saved_fenv);
        for (signal_entry &e : signal_table) {
            if (!e.installed)
                continue;
            sigaction(e.sig, &e.modeller, nullptr);
        }
    }
}

int obri_interrupted() { return interrupted; }

// ---- guards

exception_save::exception_save() : saved_(), active_(1) {
    error_begin();
    saved_ = error_mark;
}

exception_save::~exception_save() { restore(); }

exception_save &exception_save::operator=(exception_save const &other) {
    saved_ = other.saved_;
    return *this;
}

void exception_save::restore() {
    if (!active_)
        return;
    active_ = 0;
    error_mark = saved_;
    error_end();
}

namespace {
struct c_trap_record {
    c_trap_record *older;
    error_save saved;
};
constinit c_trap_record *c_trap_chain = nullptr;
}  // namespace

void c_exception_begin(jmp_buf buf) {
    error_begin();
    c_trap_record *r = (c_trap_record *)malloc(sizeof(c_trap_record));
    new (r) c_trap_record{c_trap_chain, error_mark};
    c_trap_chain = r;
    error_mark.flag = 1;
    error_mark.c_trap = 1;
    memcpy(&error_mark.buffer, buf, sizeof(jmp_buf));
}

void c_exception_end() {
    if (c_trap_chain != nullptr) {
        c_trap_record *r = c_trap_chain;
        error_mark = r->saved;
        c_trap_chain = r->older;
        r->~c_trap_record();
        free(r);
    }
    error_end();
}

// ---- polls and raisers

void OBRIExceptionCheck(char const *name) {
    if (ctrlc_check_option.on())
        obri_printf("CHECK CTRLC %s\n", name ? name : "");
    if (interrupt_checker != nullptr)
        interrupt_checker(name);
}

void set_obri_interrupt_checker(void (*checker)(char const *)) { interrupt_checker = checker; }

void check_math_error() {
    if (errno == EDOM)
        sys_error(MATH_DOMAIN);
    else if (errno == ERANGE)
        sys_error(MATH_OVERFLOW);
}

void pure_virtual_error() { sys_error(PURE_VIRTUAL); }

// ---- null-tolerant strings

char const *safe_string(char const *s) {
    if (s == nullptr) {
        raise_string_error();
        return "";
    }
    return s;
}

char *safe_strcpy(char *dst, char const *src) {
    if (dst == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return strcpy(dst, safe_string(src));
}

char *safe_strncpy(char *dst, char const *src, size_t n) {
    if (dst == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return strncpy(dst, safe_string(src), n);
}

char *safe_strcat(char *dst, char const *src) {
    if (dst == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return strcat(dst, safe_string(src));
}

char *safe_strncat(char *dst, char const *src, size_t n) {
    if (dst == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return strncat(dst, safe_string(src), n);
}

int safe_strcmp(char const *a, char const *b) {
    int r = strcmp(safe_string(a), safe_string(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int safe_strncmp(char const *a, char const *b, size_t n) {
    return strncmp(safe_string(a), safe_string(b), n);
}

size_t safe_strlen(char const *s) { return strlen(safe_string(s)); }

char *safe_strchr(char const *s, int c) {
    if (s == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return (char *)strchr(s, c);
}

char *safe_strrchr(char const *s, int c) {
    if (s == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return (char *)strrchr(s, c);
}

char *safe_strpbrk(char const *s, char const *accept) {
    if (s == nullptr) {
        raise_string_error();
        return nullptr;
    }
    return (char *)strpbrk(s, safe_string(accept));
}

char *safe_strtok(char *s, char const *delim) { return strtok(s, safe_string(delim)); }

size_t safe_strspn(char const *s, char const *accept) { return strspn(safe_string(s), safe_string(accept)); }

size_t safe_strcspn(char const *s, char const *reject) {
    return strcspn(safe_string(s), safe_string(reject));
}
