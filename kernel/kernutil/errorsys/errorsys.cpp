#include "kernel/kernutil/errorsys/errorsys.h"

#include <errno.h>
#include <fenv.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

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

// Error-handling state: plain data, ready before any constructor runs.
namespace errorsys_state {
constinit int begin_count = 0;
constinit int harden_count = 0;
constinit int deferred_interrupt = 0;
constinit int interrupted = 0;
}  // namespace errorsys_state
using namespace errorsys_state;

error_throw::~error_throw() {}

namespace {
option_header crash_option("crash", 0);
option_header ctrlc_check_option("ctrlc_check", 0);
option_header string_check_option("string#_check", 0);

constinit int un_begin_count = 0;
constinit pthread_t owner_self = 0;  // the thread that owns error handling
// The handlers stay installed while the modeller runs (error_signals_start to _stop); outside
// that, the outermost error_begin installs them and the matching error_end puts the old back.
constinit bool handlers_kept = false;
constexpr int trapped_fp = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// What error handling changes of the floating-point environment and puts back: the exception
// flags, the enabled traps and the rounding of both units. On x86-64 the x87 unit's environment is
// stored and loaded whole (its trap masks change far faster through a loaded environment than
// through a loaded control word, and the load sets its flags too), and the SSE unit's control and
// status register is loaded only where it differs; elsewhere the whole environment.
#if defined(__x86_64__)
// The x87 environment as the store writes it (the 28-byte form).
struct x87_env {
    uint16_t control, unused0;
    uint16_t status, unused1;
    uint16_t tag, unused2;
    uint32_t code_offset;
    uint16_t code_selector, opcode;
    uint32_t data_offset;
    uint16_t data_selector, unused3;
};
static_assert(sizeof(x87_env) == 28);

struct fp_state {
    x87_env x87;
    uint32_t mxcsr;
};

// The status bits a clear of the exceptions clears: the flags, the stack fault, the error summary
// and the busy bit that follows it.
constexpr uint16_t x87_clear = 0x80ff;

// Stores both units. The store masks every x87 exception: a load follows every use.
fp_state fp_save() {
    fp_state s;
    __asm__ volatile("fnstenv %0" : "=m"(s.x87));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}

void fp_load(x87_env const &x87, uint32_t mxcsr) {
    uint32_t now;
    __asm__ volatile("stmxcsr %0" : "=m"(now));
    __asm__ volatile("fldenv %0" : : "m"(x87));
    if (now != mxcsr)
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// Back to s, flags and all.
void fp_restore(fp_state const &s) { fp_load(s.x87, s.mxcsr); }

// From s: flags clear and the trapped exceptions enabled, as feclearexcept(FE_ALL_EXCEPT) and
// feenableexcept(trapped_fp) leave it.
void fp_trap_from(fp_state const &s) {
    x87_env e = s.x87;
    e.control = (uint16_t)(e.control & ~trapped_fp);
    e.status = (uint16_t)(e.status & ~x87_clear);
    fp_load(e, (s.mxcsr & ~(uint32_t)FE_ALL_EXCEPT) & ~((uint32_t)trapped_fp << 7));
}
#else
using fp_state = fenv_t;

fp_state fp_save() {
    fenv_t e;
    fegetenv(&e);
    return e;
}

void fp_restore(fp_state const &s) {
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&s);
}

void fp_trap_from(fp_state const &) {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapped_fp);
}
#endif

fp_state saved_fenv;
fp_state un_saved_fenv;

int c_unwind_number();

constinit int jump_number = 0;

constexpr int max_warnings = 20;
constinit int warnings[max_warnings] = {};
constinit int warning_count = 0;

void (*interrupt_checker)(char const *) = nullptr;

// The signal table: SIGFPE, SIGSEGV and a platform entry (-1) that nothing installs here.
struct signal_entry {
    int sig;
    struct sigaction previous;
    bool installed;
};
signal_entry signal_table[3] = {{SIGFPE, {}, false}, {SIGSEGV, {}, false}, {-1, {}, false}};

#ifdef OBRI_SANITIZE
constexpr bool handle_segv = false;  // the sanitizer owns SIGSEGV
#else
constexpr bool handle_segv = true;
#endif

// An alternate stack, so that a stack overflow still reaches the handler.
alignas(16) char alt_stack[64 * 1024];
bool alt_stack_set = false;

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

void error_signal_handler(int sig, siginfo_t *info, void *context);

void install_handler(signal_entry &e) {
    if (e.sig < 0)
        return;  // the platform hook does nothing here
    if ((e.sig == SIGSEGV && !handle_segv) || e.installed)
        return;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = error_signal_handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER | SA_SIGINFO;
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

// Writes s with write(2) alone: safe inside a signal handler.
void write_text(char const *s, int fd = STDOUT_FILENO) {
    size_t n = 0;
    while (s[n] != '\0')
        ++n;
    while (n > 0) {
        ssize_t const w = write(fd, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= (size_t)w;
    }
}

// A fault with no trap to take it: the message, then stop. Only async-signal-safe calls (no
// stdio, no formatting, no debug file).
[[noreturn]] void fault_untrapped(int entry) {
    message_list const &m = errorsys_messages[entry];
    write_text("*** Error (");
    write_text(kernel_errorsys_errmod.module());
    write_text(":");
    write_text(m.ident);
    write_text(")\n    ");
    write_text(m.message);
    write_text("\nAborting program\n");
    abort();
}

// A raise on a thread that does not own the traps: there is no trap on its stack to unwind to.
[[noreturn]] void foreign_thread_abort(int status) {
    write_text("*** Error raised on a thread that does not own the error trap: ", STDERR_FILENO);
    char const *ident = find_err_ident(status);
    write_text(ident != nullptr ? ident : "?", STDERR_FILENO);
    write_text("\nAborting program\n", STDERR_FILENO);
    abort();
}

// A stack overflow: the fault lies just beside the stack pointer of the faulting code. Its
// frames have no room to run destructors in, so this fault jumps to the trap instead.
bool stack_overflow(siginfo_t const *info, void const *context) {
#if defined(__x86_64__)
    ucontext_t const *uc = static_cast<ucontext_t const *>(context);
    uintptr_t const sp = (uintptr_t)uc->uc_mcontext.gregs[REG_RSP];
#elif defined(__aarch64__)
    ucontext_t const *uc = static_cast<ucontext_t const *>(context);
    uintptr_t const sp = (uintptr_t)uc->uc_mcontext.sp;
#else
    uintptr_t const sp = 0;
    (void)context;
    return false;
#endif
    uintptr_t const at = (uintptr_t)info->si_addr;
    return at + 65536 >= sp && at <= sp + (1u << 20);
}

[[noreturn]] void unwind_to_c_trap(int n);
[[noreturn]] void land_in_c_trap(int n, sigjmp_buf &target);
uintptr_t c_trap_limit();

// The stack position of the innermost local trap: the compiler's jump buffer keeps the stack
// pointer of the trap's frame in its third word.
uintptr_t trap_stack_position() { return (uintptr_t)((void **)&error_mark.buffer)[2]; }

uintptr_t read_uleb(unsigned char const *&p) {
    uintptr_t v = 0;
    int shift = 0;
    unsigned char b;
    do {
        b = *p++;
        if (shift < (int)(8 * sizeof v))
            v |= (uintptr_t)(b & 0x7f) << shift;
        shift += 7;
    } while (b & 0x80);
    return v;
}

// Reads one value of the call-site table in the encodings the compiler writes there; false for
// any other encoding.
bool read_site_value(unsigned char const *&p, unsigned char enc, uintptr_t &v) {
    switch (enc & 0x0f) {
    case 0x01:  // uleb128
        v = read_uleb(p);
        return true;
    case 0x03: {  // udata4
        uint32_t x;
        memcpy(&x, p, 4);
        p += 4;
        v = x;
        return true;
    }
    case 0x0b: {  // sdata4
        int32_t x;
        memcpy(&x, p, 4);
        p += 4;
        v = (uintptr_t)(intptr_t)x;
        return true;
    }
    default:
        return false;
    }
}

// Whether a throw from ip passes the frame whose handler data is lsda: the call-site table must
// hold ip, else the runtime stops the program.
bool site_listed(unsigned char const *lsda, uintptr_t region, uintptr_t ip) {
    unsigned char const *p = lsda;
    unsigned char const lp_enc = *p++;
    if (lp_enc != 0xff) {
        uintptr_t ignored;
        if (!read_site_value(p, lp_enc, ignored))
            return false;
    }
    unsigned char const ttype_enc = *p++;
    if (ttype_enc != 0xff)
        read_uleb(p);
    unsigned char const cs_enc = *p++;
    uintptr_t const length = read_uleb(p);
    unsigned char const *const end = p + length;
    while (p < end) {
        uintptr_t start, len, lp;
        if (!read_site_value(p, cs_enc, start) || !read_site_value(p, cs_enc, len) ||
            !read_site_value(p, cs_enc, lp))
            return false;
        read_uleb(p);  // the action
        if (ip < region + start)
            return false;  // sorted: passed it
        if (ip < region + start + len)
            return true;
    }
    return false;
}

struct unwind_check {
    uintptr_t limit;     // stack position of the trap's frame
    bool started;        // past the handler's own frames
    bool safe;
};

_Unwind_Reason_Code check_frame(_Unwind_Context *context, void *arg) {
    unwind_check &c = *static_cast<unwind_check *>(arg);
    int before = 0;
    uintptr_t ip = (uintptr_t)_Unwind_GetIPInfo(context, &before);
    if (!c.started) {
        // The first frame entered at an instruction, not a return, is the faulting one.
        if (!before)
            return _URC_NO_REASON;
        c.started = true;
    }
    if ((uintptr_t)_Unwind_GetCFA(context) > c.limit) {
        c.safe = true;  // the trap's own frame is reached
        return _URC_END_OF_STACK;
    }
    if (!before)
        --ip;
    unsigned char const *lsda = (unsigned char const *)_Unwind_GetLanguageSpecificData(context);
    if (lsda != nullptr && !site_listed(lsda, (uintptr_t)_Unwind_GetRegionStart(context), ip))
        return _URC_END_OF_STACK;  // not safe
    return _URC_NO_REASON;
}

// Whether a throw from the faulting instruction would reach the frame at stack position limit:
// every frame on the way has unwind tables and lists its instruction.
bool frames_can_unwind(uintptr_t limit) {
    unwind_check c{limit, false, false};
    _Unwind_Backtrace(check_frame, &c);
    return c.safe;
}

// A signal that is not the kernel's goes where it would have gone without our handler: to the
// handler installed before ours (under its own mask and flags), else to the default action.
void pass_on(signal_entry &e, int sig, siginfo_t *info, void *context) {
    struct sigaction const prev = e.previous;
    if (prev.sa_handler == SIG_DFL || prev.sa_handler == SIG_IGN) {
        // An ignored signal that was sent is dropped; an ignored fault cannot be (the system
        // ends the program for it), nor can one with the default action.
        if (prev.sa_handler == SIG_IGN && info != nullptr && info->si_code <= 0)
            return;
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    if (prev.sa_flags & SA_RESETHAND) {
        e.previous.sa_handler = SIG_DFL;
        e.previous.sa_flags &= ~SA_SIGINFO;
    }
    sigset_t mask = prev.sa_mask, old;
    if ((prev.sa_flags & SA_NODEFER) == 0)
        sigaddset(&mask, sig);
    pthread_sigmask(SIG_BLOCK, &mask, &old);
    if (prev.sa_flags & SA_SIGINFO)
        prev.sa_sigaction(sig, info, context);
    else
        prev.sa_handler(sig);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Index in the message table of the error a signal raises.
int fault_entry(int sig) { return sig == SIGFPE ? 11 : (sig == SIGSEGV ? 13 : 14); }

void error_signal_handler(int sig, siginfo_t *info, void *context) {
    int entry = -1;
    for (int i = 0; i < 3; ++i)
        if (signal_table[i].sig == sig)
            entry = i;
    if (entry < 0) {
        write_text("Unknown signal trapped\n");
        abort();
    }
    if (begin_count == 0 || un_begin_count > 0 || !pthread_equal(pthread_self(), owner_self)) {
        // Not raised by the kernel's code: outside error handling, in the application's code
        // called from the kernel, or on another thread.
        pass_on(signal_table[entry], sig, info, context);
        return;
    }
    int const message = fault_entry(sig);
    if (crash_option.on() || error_mark.flag == 0)
        fault_untrapped(message);
    // The handler runs with a fresh floating-point state, and leaving it by a throw or a jump
    // keeps that state: trap again, as error handling does.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapped_fp);
    int const n = kernel_errorsys_errmod.message_code(message);
    bool const overflow = sig == SIGSEGV && stack_overflow(info, context);
    if (error_mark.c_trap) {
        if (overflow || !frames_can_unwind(c_trap_limit()))
            land_in_c_trap(n, error_mark.buffer);
        unwind_to_c_trap(n);
    }
    // The kernel's code is built to throw from any instruction that can fault; a fault in an
    // outside library called where a throw cannot pass (a call the compiler was told never
    // throws, as the C library's are) takes the jump instead, as a stack overflow does.
    if (overflow || !frames_can_unwind(trap_stack_position())) {
        jump_number = n;
        __builtin_longjmp((void **)&error_mark.buffer, 1);
    }
    throw error_throw(n);
}

void raise_string_error() {
    if (string_check_option.on())
        sys_error(NULL_STRING);
}
}  // namespace

int error_jump_number() { return jump_number; }

// ---- raising

void sys_error(int status) {
    if (status == 0 && interrupted)
        status = SIGINT_FAULT;
    if (!crash_option.on() && error_mark.flag != 0) {
        int n = status != 0 ? status : 1;
        if (!pthread_equal(pthread_self(), owner_self))
            foreign_thread_abort(n);
        if (error_mark.c_trap)
            unwind_to_c_trap(n);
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
        // A trap below a C-style trap's caller also sees that trap's unwinding.
        return c_unwind_number();
    }
}

// ---- error handling

// The outermost error_begin, its count raised already.
void errorsys_state::first_begin() {
    owner_self = pthread_self();
    saved_fenv = fp_save();
    fp_trap_from(saved_fenv);
    if (!handlers_kept)
        for (signal_entry &e : signal_table)
            install_handler(e);
    harden_count = 0;
    deferred_interrupt = 0;
    interrupted = 0;
    init_warnings();
}

// The outermost error_end, its count lowered to 0 already.
void errorsys_state::last_end() {
    fp_restore(saved_fenv);
    if (!handlers_kept)
        for (signal_entry &e : signal_table)
            restore_handler(e);
    if (interrupted)
        raise(SIGINT);
}

void error_signals_start() {
    if (handlers_kept)
        return;
    // Inside error handling they are in already, with the application's kept.
    for (signal_entry &e : signal_table)
        install_handler(e);
    handlers_kept = true;
}

void error_signals_stop() {
    if (!handlers_kept)
        return;
    handlers_kept = false;
    // Inside error handling the outermost error_end puts them back.
    if (begin_count == 0)
        for (signal_entry &e : signal_table)
            restore_handler(e);
}

int error_nesting() { return begin_count; }
int error_harden_count() { return harden_count; }

// The last soften with an interrupt deferred, its count lowered to 0 already.
void errorsys_state::soften_deferred() {
    deferred_interrupt = 0;
    if (!interrupted) {
        interrupted = 1;
        sys_error(SIGINT_FAULT);
    }
}

void un_error_begin() {
    if (un_begin_count++ != 0)
        return;
    // The handler passes signals on to the application's handlers meanwhile.
    if (begin_count > 0) {
        un_saved_fenv = fp_save();
        fp_restore(saved_fenv);
    }
    if (interrupted)
        raise(SIGINT);
}

void un_error_end() {
    if (un_begin_count <= 0)
        return;
    if (--un_begin_count != 0)
        return;
    if (begin_count > 0)
        fp_restore(un_saved_fenv);
}

void set_obri_interrupted(int pending) { interrupted = pending ? 1 : 0; }

// ---- guards

exception_save &exception_save::operator=(exception_save const &other) {
    saved_ = other.saved_;
    return *this;
}


namespace {
struct c_trap_record {
    c_trap_record *older;
    error_save saved;
    uintptr_t frame;  // the caller's stack position: frames below it are unwound
    int level;        // error nesting at which the record was pushed
};
constinit c_trap_record *c_trap_chain = nullptr;

// The unwinding from a raise down to a C-style trap's caller. One at a time: it ends in the
// caller's jump before anything can raise again.
struct c_unwind_state {
    _Unwind_Exception exception;
    int number;
    uintptr_t limit;
    sigjmp_buf target;
};
c_unwind_state c_unwind;
constinit int c_unwinding = 0;

void c_unwind_cleanup(_Unwind_Reason_Code, _Unwind_Exception *) { c_unwinding = 0; }

// Jumps to the caller of the innermost C-style trap. error_mark goes back to the outer trap first,
// so that an error in the caller's freeing code goes there, not to this trap again.
[[noreturn]] void land_in_c_trap(int n, sigjmp_buf &target) {
    sigjmp_buf to;
    memcpy(&to, &target, sizeof to);
    c_unwinding = 0;
    if (c_trap_chain != nullptr)
        error_mark = c_trap_chain->saved;
    else
        error_mark.flag = 0;
    siglongjmp(to, n);
}

_Unwind_Reason_Code c_unwind_stop(int, _Unwind_Action actions, _Unwind_Exception_Class,
                                  _Unwind_Exception *, _Unwind_Context *context, void *) {
    // Called before each frame's cleanups run: the first frame at or above the caller's stack
    // position is the caller itself.
    if ((actions & _UA_END_OF_STACK) == 0 && (uintptr_t)_Unwind_GetCFA(context) <= c_unwind.limit)
        return _URC_NO_REASON;
    land_in_c_trap(c_unwind.number, c_unwind.target);
}

// Runs the destructors of every frame between here and the C-style trap's caller, then jumps
// to the caller's buffer.
[[noreturn]] void unwind_to_c_trap(int n) {
    c_unwind.number = n;
    c_unwind.limit = c_trap_chain != nullptr ? c_trap_chain->frame : UINTPTR_MAX;
    memcpy(&c_unwind.target, &error_mark.buffer, sizeof c_unwind.target);
    memset(&c_unwind.exception, 0, sizeof c_unwind.exception);
    c_unwind.exception.exception_class = 0x4f42524943545250ull;  // "OBRICTRP"
    c_unwind.exception.exception_cleanup = c_unwind_cleanup;
    c_unwinding = 1;
    _Unwind_ForcedUnwind(&c_unwind.exception, c_unwind_stop, nullptr);
    // Only when the frames cannot be walked: jump as a plain C caller expects.
    land_in_c_trap(n, c_unwind.target);
}
}  // namespace

namespace {
int c_unwind_number() { return c_unwinding ? c_unwind.number : SIGSOFT_FAULT; }
uintptr_t c_trap_limit() { return c_trap_chain != nullptr ? c_trap_chain->frame : UINTPTR_MAX; }
}  // namespace

__attribute__((noinline)) void c_exception_begin(jmp_buf buf) {
    error_begin();
    c_trap_record *r = (c_trap_record *)malloc(sizeof(c_trap_record));
    if (r == nullptr) {
        // No record, so no arming: the caller's buffer takes the error, the outer trap stays.
        sigjmp_buf to;
        memcpy(&to, buf, sizeof(jmp_buf));
        siglongjmp(to, FREE_STORE_OVERFLOW);
    }
    new (r) c_trap_record{c_trap_chain, error_mark, (uintptr_t)__builtin_dwarf_cfa(), begin_count};
    c_trap_chain = r;
    error_mark.flag = 1;
    error_mark.c_trap = 1;
    memcpy(&error_mark.buffer, buf, sizeof(jmp_buf));
}

void c_exception_end() {
    if (c_trap_chain != nullptr && c_trap_chain->level == begin_count) {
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
    // The option's on() read in place: the poll runs at every intersection and allocation count.
    option_value const *check = ctrlc_check_option.current_value();
    if (check && check->type() == logical_option && check->ival)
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
