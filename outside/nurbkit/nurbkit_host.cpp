/*
 * Keeps the single host pointer and turns each service into a call through it or a fallback. The
 * pointer is read afresh on each call, so installing or removing a host takes effect at once.
 * Output, options and tolerances have quiet defaults, and writing without a stream does nothing,
 * but reading without one raises an error.
 */
#include "outside/nurbkit/nurbkit_host.h"

#include <stdlib.h>

#include "outside/nurbkit/nk_services.h"

namespace {
// Constant-initialised, so that a host installed by any initialiser finds it ready.
nurbkit_host const *host_table = nullptr;
double const own_resabs = 1e-6;
double const own_resnor = 1e-10;
}  // namespace

void set_nurbkit_host(nurbkit_host const *host) { host_table = host; }
nurbkit_host const *get_nurbkit_host() { return host_table; }

namespace nk {

double abs_tol() { return host_table != nullptr && host_table->resabs != nullptr ? *host_table->resabs : own_resabs; }
double nor_tol() { return host_table != nullptr && host_table->resnor != nullptr ? *host_table->resnor : own_resnor; }

// The member pointer picks which sentinel field to compare, so one body serves the overloads of
// every type. A null field means the host has no sentinel for that type, and nothing then counts
// as omitted.
bool omitted(void const *address, void const *nurbkit_host::*which) {
    if (host_table == nullptr)
        return false;
    void const *sentinel = host_table->*which;
    return sentinel != nullptr && sentinel == address;
}

// Callers rely on this not returning: the read functions go straight on to use the host table
// after it. If the host's trap did return, control would fall through to the abort.
void raise(int which) {
    if (host_table != nullptr && host_table->raise != nullptr)
        host_table->raise(which);
    // No trap to carry the error: nothing sound can follow.
    fprintf(stderr, "*** Error (outside/nurbkit:%d)\n", which);
    abort();
}

int check_output() {
    return host_table != nullptr && host_table->check_output != nullptr ? host_table->check_output() : 0;
}

void print(char const *text) {
    if (host_table != nullptr && host_table->print != nullptr)
        host_table->print(text);
    else
        fputs(text, stdout);
}

bool stream_active() {
    return host_table != nullptr && host_table->stream_active != nullptr && host_table->stream_active() != 0;
}

void write_int(int v) {
    if (stream_active())
        host_table->write_int(v);
}
void write_real(double v) {
    if (stream_active())
        host_table->write_real(v);
}
void write_id(char const *s) {
    if (stream_active())
        host_table->write_id(s);
}
int read_int() {
    if (!stream_active())
        raise(NK_BAD_RECORD);
    return host_table->read_int();
}
double read_real() {
    if (!stream_active())
        raise(NK_BAD_RECORD);
    return host_table->read_real();
}
int read_id(char *buffer, int size) {
    if (!stream_active())
        raise(NK_BAD_RECORD);
    return host_table->read_id(buffer, size);
}

}  // namespace nk
