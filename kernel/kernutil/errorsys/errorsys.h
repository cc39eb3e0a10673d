#pragma once
// The error trap: errors are numbers raised by sys_error and caught by the innermost trap.

#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "kernel/kernutil/errorsys/errmsg.h"

// One trap: the armed flag and its jump buffer. A local trap arms the buffer with the
// compiler's own setjmp (__builtin_setjmp, in its first words): the compiler then keeps every
// local of the trap's frame right across the jump, so no local needs to be volatile. The jump
// is taken only by a stack overflow, which cannot unwind; every other error and fault arrives
// as the trap exception. A C-style trap holds its caller's setjmp buffer instead.
struct error_save {
    int32_t flag;    // 0 not armed, 1 armed
    int32_t c_trap;  // armed by c_exception_begin: the buffer is the caller's
    sigjmp_buf buffer;
    error_save();
    // A copy carries what the trap holds: the whole buffer of a C-style trap, the compiler's
    // five words of a local one (a trap is saved and put back around every nested one).
    error_save(error_save const &other) { copy_from(other); }
    error_save &operator=(error_save const &other) {
        copy_from(other);
        return *this;
    }

private:
    // Sizes known here, so that the short copy is a few moves.
    void copy_from(error_save const &other) {
        if (&other == this)
            return;
        flag = other.flag;
        c_trap = other.c_trap;
        if (other.c_trap)
            memcpy((void *)&buffer, (void const *)&other.buffer, sizeof buffer);
        else
            memcpy((void *)&buffer, (void const *)&other.buffer, 5 * sizeof(void *));
    }
};

// The error number a jump to a local trap carries (the compiler's jump carries only 1).
int error_jump_number();

// The innermost trap, process-wide.
extern error_save error_mark;

// The counts of error handling, here so that every trap's common path is inline; only the
// functions below change them. Each inline path ends in a signal fence where its call was, so
// that a fault's handler sees them, and error_mark, as it did across the call.
namespace errorsys_state {
extern int begin_count;
extern int harden_count;
extern int deferred_interrupt;
extern int interrupted;
// The rare ends of the paths below, out of line.
void first_begin();
void last_end();
void soften_deferred();
inline void fence() { std::atomic_signal_fence(std::memory_order_seq_cst); }
}  // namespace errorsys_state

// Saves error_mark (and begins error handling) for a nested trap; puts it back when destroyed.
class exception_save {
    error_save saved_;
    int32_t active_;
public:
    exception_save();
    ~exception_save() { restore(); }
    exception_save(exception_save const &) = delete;
    exception_save &operator=(exception_save const &other);
    // Puts the outer trap back in error_mark, keeping error handling: an error or a fault in
    // the freeing block then goes to the outer trap instead of this one again.
    void disarm() {
        errorsys_state::fence();
        if (active_)
            error_mark = saved_;
        errorsys_state::fence();
    }
    // Disarms now: copies the saved record back and ends error handling (once).
    void restore();
};

// The one type that carries an error number to a trap. Nothing but a trap catches it. A fault
// (SIGFPE, SIGSEGV) in the kernel's code is thrown as one too, from the point of the fault: the
// kernel is built with -fnon-call-exceptions, so every frame in between is unwound.
class error_throw {
public:
    int number;
    explicit error_throw(int n) : number(n) {}
    virtual ~error_throw();
};

// Raises an error. Returns only when untrapped and the debug module "error" is at 40 or more.
void sys_error(int status);
void sys_warning(int status);
void init_warnings();
int get_warnings(int *&list);

inline void error_begin() {
    errorsys_state::fence();
    if (errorsys_state::begin_count++ == 0)
        errorsys_state::first_begin();
    errorsys_state::fence();
}
inline void error_end() {
    errorsys_state::fence();
    if (errorsys_state::begin_count > 0 && --errorsys_state::begin_count == 0)
        errorsys_state::last_end();
    errorsys_state::fence();
}
inline void error_harden() {
    errorsys_state::fence();
    ++errorsys_state::harden_count;
    errorsys_state::fence();
}
inline void error_soften() {
    errorsys_state::fence();
    if (errorsys_state::harden_count != 0 && --errorsys_state::harden_count == 0 && errorsys_state::deferred_interrupt)
        errorsys_state::soften_deferred();
    errorsys_state::fence();
}
void un_error_begin();
void un_error_end();
// Installs the SIGFPE and SIGSEGV handlers for the modeller's life, keeping the ones in force
// (a signal that is not the kernel's goes on to them); stop puts them back. Outside that time
// the outermost error_begin installs them and its error_end puts them back.
void error_signals_start();
void error_signals_stop();
inline int obri_interrupted() {
    errorsys_state::fence();
    return errorsys_state::interrupted;
}

inline exception_save::exception_save() : saved_(error_mark), active_(1) { error_begin(); }

inline void exception_save::restore() {
    if (!active_)
        return;
    active_ = 0;
    errorsys_state::fence();
    error_mark = saved_;
    error_end();
}
// Marks a user interrupt pending (1) or clears it (0): the next trap to close raises it.
void set_obri_interrupted(int pending);

// Nesting count of error_begin (0 outside error handling).
int error_nesting();
// Harden count.
int error_harden_count();

// The trap for plain-function callers: the caller fills buf with setjmp first. An error below
// unwinds every C++ frame down to the caller (destructors run), then jumps to buf.
void c_exception_begin(jmp_buf buf);
void c_exception_end();

// Interrupt poll; the application's checker interrupts by raising.
void OBRIExceptionCheck(char const *name);
void set_obri_interrupt_checker(void (*checker)(char const *));

// Raisers offered to callers: MATH_DOMAIN/MATH_OVERFLOW from errno, and PURE_VIRTUAL.
void check_math_error();
void pure_virtual_error();

// Turns whatever a trap's catch-all caught into an error number (called inside the catch).
int obri_trap_caught();

// Null-tolerant string functions.
char const *safe_string(char const *s);
char *safe_strcpy(char *dst, char const *src);
char *safe_strncpy(char *dst, char const *src, size_t n);
char *safe_strcat(char *dst, char const *src);
char *safe_strncat(char *dst, char const *src, size_t n);
int safe_strcmp(char const *a, char const *b);
int safe_strncmp(char const *a, char const *b, size_t n);
size_t safe_strlen(char const *s);
char *safe_strchr(char const *s, int c);
char *safe_strrchr(char const *s, int c);
char *safe_strpbrk(char const *s, char const *accept);
char *safe_strtok(char *s, char const *delim);
size_t safe_strspn(char const *s, char const *accept);
size_t safe_strcspn(char const *s, char const *reject);

// The module of this directory and its messages (numbers computed when used).
extern message_module kernel_errorsys_errmod;
#define MATH_DOMAIN kernel_errorsys_errmod.message_code(0)
#define MATH_SING kernel_errorsys_errmod.message_code(1)
#define MATH_OVERFLOW kernel_errorsys_errmod.message_code(2)
#define MATH_UNDERFLOW kernel_errorsys_errmod.message_code(3)
#define MATH_TLOSS kernel_errorsys_errmod.message_code(4)
#define MATH_PLOSS kernel_errorsys_errmod.message_code(5)
#define MATH_ERROR kernel_errorsys_errmod.message_code(6)
#define NULL_STRING kernel_errorsys_errmod.message_code(7)
#define PURE_VIRTUAL kernel_errorsys_errmod.message_code(8)
#define SIGAPOL_FAULT kernel_errorsys_errmod.message_code(9)
#define SIGBUS_FAULT kernel_errorsys_errmod.message_code(10)
#define SIGFPE_FAULT kernel_errorsys_errmod.message_code(11)
#define SIGINT_FAULT kernel_errorsys_errmod.message_code(12)
#define SIGSEGV_FAULT kernel_errorsys_errmod.message_code(13)
#define SIGSOFT_FAULT kernel_errorsys_errmod.message_code(14)

// A local trap:
//   EXCEPTION_BEGIN  (declarations of what the stretch owns)
//   EXCEPTION_TRY    (the work)
//   EXCEPTION_CATCH(always)  (freeing: runs on error, or always when the argument is true)
//   EXCEPTION_END    (disarms, then raises again on error or pending interrupt)
// Inside the catch and after EXCEPTION_END_NO_RESIGNAL the number is in error_no.
#define EXCEPTION_BEGIN                                                                          \
    {                                                                                            \
        int error_no = 0;                                                                        \
        {                                                                                        \
            error_harden();                                                                      \
            exception_save exception_save_mark;

#define EXCEPTION_TRY                                                                            \
    error_mark.flag = 1;                                                                         \
    error_mark.c_trap = 0;                                                                       \
    error_no = __builtin_setjmp((void **)&error_mark.buffer) ? error_jump_number() : 0;         \
    try {                                                                                        \
        error_soften();                                                                          \
        if (error_no == 0) {

#define EXCEPTION_CATCH(always)                                                                  \
    }                                                                                            \
    }                                                                                            \
    catch (...) {                                                                                \
        error_no = obri_trap_caught();                                                           \
    }                                                                                            \
    exception_save_mark.disarm();                                                                \
    if ((always) || error_no != 0) {

#define EXCEPTION_END                                                                            \
    }                                                                                            \
    exception_save_mark.restore();                                                               \
    }                                                                                            \
    if (error_no != 0 || obri_interrupted())                                                     \
        sys_error(error_no);                                                                     \
    }

// As EXCEPTION_END, but the error stays in error_no for the code up to the closing brace
// (the caller writes that code and the brace itself).
#define EXCEPTION_END_NO_RESIGNAL                                                                \
    }                                                                                            \
    exception_save_mark.restore();                                                               \
    }
