// Commands of the core library: version and the registered options and debug modules.

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/interrupt/version.h"
#include "kernel/kernutil/option/option.h"
#include "tools/obri/obri_command.h"

namespace {
int run_version(int, char **) {
    print_version(stdout);
    return 0;
}

char const *type_name(option_type t) {
    switch (t) {
    case logical_option:
        return "logical";
    case int_option:
        return "integer";
    case double_option:
        return "double";
    case string_option:
        return "string";
    default:
        return "none";
    }
}

int run_options(int, char **) {
    for (option_header *o = get_option_list(); o; o = o->next()) {
        option_value const *d = o->default_value();
        printf("option %s %s ", o->name(), type_name(d ? d->type() : no_option));
        fflush(stdout);
        if (d)
            d->display(stdout);
        else
            printf("uninitialised");
        fflush(stdout);
        printf("\n");
    }
    for (module_debug *m = get_module_list(); m; m = m->next())
        printf("debug %s %s\n", m->name(), get_debug_level_name(m->level));
    return 0;
}

obri_command version_cmd("version", "", run_version);
obri_command options_cmd("options", "", run_options);
}  // namespace
