/*
 * Sets an option by its name from within the API frame: each function finds the option's header,
 * compares its kind with the kind of value given, and either stores the value or puts API_FAILED
 * in result. An int offered to a double option fails rather than being converted.
 */
#include "kernel/zk_husk/api/api_option.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/option/option.h"

outcome api_set_int_option(char const *name, int value) {
    API_BEGIN
        if (api_check_on())
            check_string(name, "name");
        // A null name takes the failure branch even with argument checks off.
        option_header *o = name ? find_option(name) : nullptr;
        // set ignores a value of the wrong kind: that is a failure, not a success.
        if (o && (o->type() == logical_option || o->type() == int_option)) {
            o->set(value);
        } else {
            result = outcome(API_FAILED);
        }
    API_END
    return result;
}

outcome api_set_dbl_option(char const *name, double value) {
    API_BEGIN
        if (api_check_on())
            check_string(name, "name");
        option_header *o = name ? find_option(name) : nullptr;
        if (o && o->type() == double_option) {
            o->set(value);
        } else {
            result = outcome(API_FAILED);
        }
    API_END
    return result;
}

outcome api_set_str_option(char const *name, char const *value) {
    API_BEGIN
        if (api_check_on())
            check_string(name, "name");
        option_header *o = name ? find_option(name) : nullptr;
        // A null value fails too, and never reaches set.
        if (o && o->type() == string_option && value) {
            o->set(value);
        } else {
            result = outcome(API_FAILED);
        }
    API_END
    return result;
}
