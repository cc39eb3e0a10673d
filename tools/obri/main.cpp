#include <stdio.h>
#include <string.h>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/kernel_init.h"
#include "tools/obri/obri_command.h"

namespace {
obri_command *command_list = nullptr;
obri_library *library_list = nullptr;

// Terminates the libraries before `end` (the ones that started), last started first.
void terminate_libraries(obri_library *end) {
    obri_library *done[64];
    int n = 0;
    for (obri_library *l = library_list; l != end && n < 64; l = l->next)
        done[n++] = l;
    while (n > 0)
        done[--n]->terminate();
}

void print_help(FILE *fp) {
    fprintf(fp, "usage: obri COMMAND [ARGS]\ncommands:\n");
    for (obri_command *c = command_list; c; c = c->next)
        fprintf(fp, "  %s %s\n", c->name, c->usage);
}
}  // namespace

obri_command::obri_command(char const *n, char const *u, int (*r)(int, char **))
    : name(n), usage(u), run(r), next(nullptr) {
    // Keep the list in name order so the help text does not depend on link order.
    obri_command **at = &command_list;
    while (*at && strcmp((*at)->name, n) < 0)
        at = &(*at)->next;
    next = *at;
    *at = this;
}

obri_command *obri_commands() { return command_list; }

obri_library::obri_library(char const *n, int (*i)(), int (*t)()) : name(n), initialise(i), terminate(t), next(nullptr) {
    // Name order, so the start order does not depend on link order.
    obri_library **at = &library_list;
    while (*at && strcmp((*at)->name, n) < 0)
        at = &(*at)->next;
    next = *at;
    *at = this;
}

int obri_fail(int error_number) {
    fprintf(stderr, "error: %s\n", find_err_ident(error_number));
    return 1;
}

int obri_usage(obri_command const &cmd) {
    fprintf(stderr, "usage: obri %s %s\n", cmd.name, cmd.usage);
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 2 || strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0) {
        print_help(argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    for (obri_command *c = command_list; c; c = c->next) {
        if (strcmp(c->name, argv[1]) != 0)
            continue;
        if (!initialize_kernel()) {
            fprintf(stderr, "error: the core library did not start\n");
            return 1;
        }
        for (obri_library *l = library_list; l; l = l->next)
            if (!l->initialise()) {
                fprintf(stderr, "error: the %s library did not start\n", l->name);
                terminate_libraries(l);
                terminate_kernel();
                return 1;
            }
        int status = c->run(argc - 1, argv + 1);
        terminate_libraries(nullptr);
        terminate_kernel();
        return status;
    }
    fprintf(stderr, "obri: unknown command '%s'\n", argv[1]);
    print_help(stderr);
    return 1;
}
