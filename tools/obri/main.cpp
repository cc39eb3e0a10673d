#include <stdarg.h>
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
    fprintf(fp, "usage: obri COMMAND [ARGS]\n       obri COMMAND --help\ncommands:\n");
    for (obri_command *c = command_list; c; c = c->next)
        fprintf(fp, "  %s%s%s\n", c->name, *c->usage ? " " : "", c->usage);
}

void print_usage(FILE *fp, obri_command const &cmd) {
    fprintf(fp, "usage: obri %s%s%s\n", cmd.name, *cmd.usage ? " " : "", cmd.usage);
}

// The usage and what the arguments and the output lines mean.
void print_command_help(FILE *fp, obri_command const &cmd) {
    print_usage(fp, cmd);
    fputs(cmd.help, fp);
}

// Whether the usage names the option: "--name" standing whole, not the head of a longer one.
bool usage_names(char const *usage, char const *option) {
    size_t const n = strlen(option);
    for (char const *at = strstr(usage, option); at; at = strstr(at + 1, option)) {
        char const after = at[n];
        if (after == '\0' || after == ' ' || after == ']' || after == '|' || after == ')')
            return true;
    }
    return false;
}

// An option the command does not take, which would otherwise be read as a file name.
bool has_unknown_option(obri_command const &cmd, int argc, char **argv) {
    for (int i = 2; i < argc; ++i)
        if (strncmp(argv[i], "--", 2) == 0 && !usage_names(cmd.usage, argv[i]))
            return true;
    return false;
}

// An option given twice, whose second would silently win over the first.
bool has_repeated_option(int argc, char **argv) {
    for (int i = 2; i < argc; ++i)
        if (strncmp(argv[i], "--", 2) == 0)
            for (int j = i + 1; j < argc; ++j)
                if (strcmp(argv[i], argv[j]) == 0)
                    return true;
    return false;
}
}  // namespace

obri_command::obri_command(char const *n, char const *u, int (*r)(int, char **), char const *h)
    : name(n), usage(u), run(r), help(h), next(nullptr) {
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

int obri_fail(int error_number, char const *what) {
    char const *text = find_err_mess(error_number);
    fprintf(stderr, "error: %s", find_err_ident(error_number));
    bool const place = what && *what;
    if (text && *text) {
        // A message that ends its sentence runs on into the place without its full stop.
        size_t n = strlen(text);
        if (place && text[n - 1] == '.')
            --n;
        fprintf(stderr, ": %.*s", (int)n, text);
    }
    if (place)
        fprintf(stderr, ": %s", what);
    fputc('\n', stderr);
    return 1;
}

int obri_fail_own(char const *ident, char const *format, ...) {
    fprintf(stderr, "error: %s: ", ident);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    return 1;
}

int obri_usage(obri_command const &cmd) {
    print_usage(stderr, cmd);
    return 2;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        print_help(stderr);
        return 2;
    }
    if (strcmp(argv[1], "help") == 0 || strcmp(argv[1], "--help") == 0) {
        print_help(stdout);
        return 0;
    }
    for (obri_command *c = command_list; c; c = c->next) {
        if (strcmp(c->name, argv[1]) != 0)
            continue;
        for (int i = 2; i < argc; ++i)
            if (strcmp(argv[i], "--help") == 0) {
                print_command_help(stdout, *c);
                return 0;
            }
        if (has_unknown_option(*c, argc, argv) || has_repeated_option(argc, argv))
            return obri_usage(*c);
        if (!initialize_kernel())
            return obri_fail_own("NOT_STARTED", "the core library did not start");
        for (obri_library *l = library_list; l; l = l->next)
            if (!l->initialise()) {
                obri_fail_own("NOT_STARTED", "the %s library did not start", l->name);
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
    return 2;
}
