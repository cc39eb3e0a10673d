/*
 * Answers version queries and prints version texts. The numbers and text tables are constants
 * here, while date stamp, qualifier and specifications come from the application through one
 * shared callback list. The free functions ask that list, the list asks its first callback, and
 * the defaults apply when it has none.
 */
#include "kernel/kernutil/interrupt/version.h"

#include "kernel/kernutil/callback/obri_io.h"

namespace {

constexpr int major_version = 3;
constexpr int minor_version = 0;
constexpr int point_version = 0;

char const *const builtin_specs[] = {nullptr};

// The version is spelled out in this text, so it has to be changed by hand together with the three
// constants above.
char const *const copyright_lines[] = {
    "Obri solid modelling kernel, version 3.0.0.",
    "Copyright (c) the Obri developers. All rights reserved.",
    nullptr,
};

char const *const attribution_lines[] = {
    "Obri was written by the developers of the Obri project.",
    "It uses no code but its own and the language's standard library.",
    nullptr,
};

char const *const story_lines[] = {
    "Obri models solids by their boundaries: bodies of lumps, shells and faces,",
    "bounded by loops of coedges, edges and vertices, on exact curves and surfaces.",
    "Every change is recorded, so that a model can be rolled back and forward.",
    nullptr,
};

// The tables carry no count: a null entry ends the loop, and a table without one would be read
// past its end. Each line is passed as an argument, so a percent sign in it prints as it stands.
void print_lines(char const *const *lines, FILE *f) {
    for (; *lines; ++lines)
        obri_fprintf(f, "%s\n", *lines);
}

}  // namespace

version_callback::~version_callback() {}
char const *version_callback::get_date_stamp() { return nullptr; }
char const *version_callback::get_version_qualifier() { return nullptr; }
char const *const *version_callback::get_version_specs() { return builtin_specs; }

version_callback_list::~version_callback_list() {}

// Only the first callback is asked. When it answers null, older ones are not tried. The cast
// relies on the list holding nothing but version_callback objects, which add_obri_version_cb
// ensures by its parameter type.
char const *version_callback_list::get_date_stamp() {
    return first_ ? static_cast<version_callback *>(first_)->get_date_stamp() : nullptr;
}

char const *version_callback_list::get_version_qualifier() {
    return first_ ? static_cast<version_callback *>(first_)->get_version_qualifier() : nullptr;
}

char const *const *version_callback_list::get_version_specs() {
    return first_ ? static_cast<version_callback *>(first_)->get_version_specs() : builtin_specs;
}

// The list is built at the first call, so a callback registered during another object's static
// initialisation finds it ready.
version_callback_list &get_version_callback_list() {
    static version_callback_list list;
    return list;
}

void add_obri_version_cb(version_callback *cb) { get_version_callback_list().add(cb); }
void remove_obri_version_cb(version_callback *cb) { get_version_callback_list().remove(cb); }

int get_major_version() { return major_version; }
int get_minor_version() { return minor_version; }
int get_point_version() { return point_version; }

char const *get_date_stamp() { return get_version_callback_list().get_date_stamp(); }
char const *get_version_qualifier() { return get_version_callback_list().get_version_qualifier(); }
char const *const *get_version_specs() { return get_version_callback_list().get_version_specs(); }
char const *const *get_builtin_version_specs() { return builtin_specs; }

// Prints major and minor only, here "Obri version 3.0". Each callback text is fetched once and
// tested before printing, because null means there is none.
void print_version(FILE *f) {
    obri_fprintf(f, "Obri version %d.%d", major_version, minor_version);
    if (char const *q = get_version_qualifier())
        obri_fprintf(f, " (%s)", q);
    if (char const *d = get_date_stamp())
        obri_fprintf(f, " generated %s", d);
    obri_fprintf(f, "\n");
}

void print_version_specs(FILE *f) {
    obri_fprintf(f, "Files used to create this version of Obri:\n");
    char const *const *specs = get_version_specs();
    // A callback may answer null as well as an empty list; both print the same notice.
    if (!specs || !*specs) {
        obri_fprintf(f, "\tno information available\n");
        return;
    }
    for (; *specs; ++specs)
        obri_fprintf(f, "\t%s\n", *specs);
}

char const *const *get_copyright() { return copyright_lines; }
char const *const *get_attribution() { return attribution_lines; }
char const *const *get_story() { return story_lines; }
void print_copyright(FILE *f) { print_lines(copyright_lines, f); }
void print_attribution(FILE *f) { print_lines(attribution_lines, f); }
void print_story(FILE *f) { print_lines(story_lines, f); }
