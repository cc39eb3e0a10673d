#pragma once
// Version information: the modeller's version numbers, the texts an application supplies through
// version callbacks, and three fixed tables of text about the product.

#include <stdio.h>

#include "kernel/kernutil/callback/callback.h"

class version_callback : public toolkit_callback {
public:
    ~version_callback() override;
    virtual char const *get_date_stamp();          // default null
    virtual char const *get_version_qualifier();   // default null
    virtual char const *const *get_version_specs();  // null-terminated; default the built-in list
};

// Answers what the newest callback answers (null, null and the built-in list when empty).
class version_callback_list : public toolkit_callback_list {
public:
    constexpr version_callback_list() {}
    ~version_callback_list() override;
    virtual char const *get_date_stamp();
    virtual char const *get_version_qualifier();
    virtual char const *const *get_version_specs();
};

version_callback_list &get_version_callback_list();
void add_obri_version_cb(version_callback *cb);
void remove_obri_version_cb(version_callback *cb);  // unlinks when present, deletes in any case

int get_major_version();  // 3
int get_minor_version();  // 0
int get_point_version();  // 0

char const *get_date_stamp();
char const *get_version_qualifier();
char const *const *get_version_specs();
// The built-in list of source specifications (empty: only its terminating null).
char const *const *get_builtin_version_specs();

// "Obri version %d.%d", then " (%s)" with the qualifier and " generated %s" with the date stamp
// when there are such, then "\n".
void print_version(FILE *f);
// "Files used to create this version of Obri:\n", then "\t%s\n" per source file, or
// "\tno information available\n".
void print_version_specs(FILE *f);

// Null-terminated tables of text lines; the printers write each line followed by "\n".
char const *const *get_copyright();
char const *const *get_attribution();
char const *const *get_story();
void print_copyright(FILE *f);
void print_attribution(FILE *f);
void print_story(FILE *f);
