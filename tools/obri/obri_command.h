#pragma once
// The obri program's commands: each library's command file registers its own at load.

struct obri_command {
    char const *name;
    char const *usage;  // arguments, for the help text
    int (*run)(int argc, char **argv);  // argv[0] is the command name; answers the exit status
    obri_command *next;
    obri_command(char const *name, char const *usage, int (*run)(int, char **));
};

obri_command *obri_commands();
// Prints "error: IDENT\n" (the error's identifier) to standard error and answers 1.
int obri_fail(int error_number);
// Prints a usage error for the command and answers 1.
int obri_usage(obri_command const &cmd);

#include <stdio.h>

class BODY;
// Prints "body N: ..." with the body's kind and its counts of lumps, shells, faces, edges,
// vertices and wires, as `obri info` does.
void print_body(int number, BODY *b);

// Whether a save file is in text form: text files begin with the digits of their header.
int obri_is_text_file(FILE *fp);

// A library above the core: its command file registers its initialise and terminate calls at
// load, and the program calls every one around each command (the core library's first).
struct obri_library {
    char const *name;
    int (*initialise)();
    int (*terminate)();
    obri_library *next;
    obri_library(char const *name, int (*initialise)(), int (*terminate)());
};
