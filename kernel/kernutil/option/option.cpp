/*
 * Keeps named options in one list sorted by compare_option_names, each option with a stack of
 * values whose bottom is its default. Constructing an option_header enlists it and destroying it
 * unlinks it, which is how find_option and reset_all_options come to see it. Reads answer from the
 * top value; set overwrites that value, while push and pop nest a temporary one. Nothing here
 * overwrites a default, so reset can drop back to it.
 */
#include "kernel/kernutil/option/option.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {
// Initialised at compile time, so that options constructed as statics in other sources can enlist
// whatever the order of construction.
constinit option_header *option_list_head = nullptr;

// The copy comes from malloc and must be released with free; null stays null.
char *copy_text(char const *s) {
    if (s == nullptr)
        return nullptr;
    size_t n = strlen(s) + 1;
    char *c = (char *)malloc(n);
    memcpy(c, s, n);
    return c;
}

// The value picks the type: 0 and 1 are logical, 5 is an int.
int value_type_of(int v) { return (v == 0 || v == 1) ? logical_option : int_option; }

void reset_on_stop() { reset_all_options(); }
stop_callback option_stop_callback(reset_on_stop);
}  // namespace

// ---- option_value

option_value::option_value(int v, option_value *n) : next(n), type_(value_type_of(v)) { ival = v; }
option_value::option_value(double v, option_value *n) : next(n), type_(double_option) { dval = v; }
option_value::option_value(char const *v, option_value *n) : next(n), type_(string_option) {
    sval = copy_text(v);
}
// The copy stands alone, outside any stack, and has its own string, since each destructor frees
// its own.
option_value::option_value(option_value const &o) : next(nullptr), type_(o.type_) {
    if (type_ == string_option)
        sval = copy_text(o.sval);
    else if (type_ == double_option)
        dval = o.dval;
    else
        ival = o.ival;
}
option_value::~option_value() {
    if (type_ == string_option)
        free(sval);
}

// The readers do not convert: for an int value of 5, on() answers 0, count() 5 and value() 0.0.
int option_value::on() const { return type_ == logical_option ? ival : 0; }
int option_value::count() const { return (type_ == logical_option || type_ == int_option) ? ival : 0; }
double option_value::value() const { return type_ == double_option ? dval : 0.0; }
char const *option_value::string() const { return type_ == string_option ? sval : nullptr; }

void option_value::display(FILE *fp) const {
    switch (type_) {
    case logical_option:
        obri_fprintf(fp, "%s", ival ? "on" : "off");
        break;
    case int_option:
        obri_fprintf(fp, "%d", (int)ival);
        break;
    case double_option:
        obri_fprintf(fp, "%g", dval);
        break;
    case string_option:
        obri_fprintf(fp, "%s", sval ? sval : "<null>");
        break;
    default:
        obri_fprintf(fp, "unknown");
        break;
    }
}

// ---- names

int compare_option_names(char const *r, char const *n) {
    bool mark_r = false, mark_n = false;
    int c, d;
    for (;;) {
        c = tolower((unsigned char)*r++);
        d = tolower((unsigned char)*n++);
        while (c == '#') {
            c = tolower((unsigned char)*r++);
            // A mark in one name cancels a mark pending in the other, so when both have it at the
            // same place neither counts and the rest must match in full.
            mark_r = !mark_n;
            mark_n = false;
        }
        while (d == '#') {
            d = tolower((unsigned char)*n++);
            mark_n = !mark_r;
            mark_r = false;
        }
        if (c == 0 || d == 0 || c != d)
            break;
    }
    // The end of a name ranks after any letter, so "abc" sorts before "ab", unless the longer name
    // has passed its mark.
    if (c == 0)
        return (d == 0 || mark_n) ? 0 : 1;
    if (d == 0)
        return mark_r ? 0 : -1;
    return c < d ? -1 : 1;
}

option_header *find_option(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (option_header *o = option_list_head; o; o = o->next()) {
        int cmp = compare_option_names(o->name(), name);
        // The list is sorted, so the first name not below the one sought settles the search.
        if (cmp >= 0)
            return cmp == 0 ? o : nullptr;
    }
    return nullptr;
}

option_header *get_option_list() { return option_list_head; }

void reset_all_options() {
    for (option_header *o = option_list_head; o; o = o->next())
        o->reset();
}

// ---- option_header

void option_header::enlist() {
    // Walks the links rather than the options, so that insertion at the head needs no special
    // case. A new option goes in front of one with an equal name, and find_option then answers the
    // newer.
    option_header **at = &option_list_head;
    while (*at && compare_option_names((*at)->name_, name_) < 0) {
        if (*at == this)
            return;
        at = &(*at)->next_;
    }
    for (option_header *o = *at; o; o = o->next_)
        if (o == this)
            return;
    next_ = *at;
    *at = this;
}

option_header::option_header(char const *name, int v)
    : next_(nullptr), name_(copy_text(name)), current_(nullptr), default_(nullptr) {
    default_ = current_ = new option_value(v);
    enlist();
}
option_header::option_header(char const *name, double v)
    : next_(nullptr), name_(copy_text(name)), current_(nullptr), default_(nullptr) {
    default_ = current_ = new option_value(v);
    enlist();
}
option_header::option_header(char const *name, char const *v)
    : next_(nullptr), name_(copy_text(name)), current_(nullptr), default_(nullptr) {
    default_ = current_ = new option_value(v);
    enlist();
}

option_header::~option_header() {
    // Unlinked before anything is freed, as walks of the list read name_ and next_.
    for (option_header **at = &option_list_head; *at; at = &(*at)->next_)
        if (*at == this) {
            *at = next_;
            break;
        }
    // The default is the last value of the stack, so this loop frees it too.
    while (current_) {
        option_value *v = current_;
        current_ = v->next;
        delete v;
    }
    default_ = nullptr;
    free(name_);
}

option_type option_header::type() const { return current_ ? current_->type() : no_option; }
int option_header::on() const { return current_ ? current_->on() : 0; }
int option_header::count() const { return current_ ? current_->count() : 0; }
double option_header::value() const { return current_ ? current_->value() : 0.0; }
char const *option_header::string() const { return current_ ? current_->string() : nullptr; }

void option_header::set(int v) {
    option_type t = type();
    if (t != logical_option && t != int_option)
        return;
    // The default must survive, so the first set pushes. With default 0, set(5) pushes 5, set(7)
    // turns that 5 into 7, and one pop gives 0 again.
    if (current_ == default_) {
        push(v);
        return;
    }
    current_->ival = v;
    // In place the type only goes from logical to int: 5 and then 1 stays an int and displays as
    // "1", not "on".
    if (v != 0 && v != 1)
        current_->type_ = int_option;
}

void option_header::set(double v) {
    if (type() != double_option)
        return;
    if (current_ == default_) {
        push(v);
        return;
    }
    current_->dval = v;
}

void option_header::set(char const *v) {
    if (type() != string_option)
        return;
    if (current_ == default_) {
        push(v);
        return;
    }
    // Copied before the old text is freed, because v may be the pointer that string() returned.
    char *c = copy_text(v);
    free(current_->sval);
    current_->sval = c;
}

void option_header::set(option_value const &v) {
    switch (v.type()) {
    case logical_option:
    case int_option:
        set((int)v.ival);
        break;
    case double_option:
        set(v.dval);
        break;
    case string_option:
        set(v.sval);
        break;
    default:
        break;
    }
}

// A value of another kind is ignored, so a stack never mixes strings, doubles and integers; set
// relies on this when it writes the field directly.
void option_header::push(int v) {
    option_type t = type();
    if (t == logical_option || t == int_option)
        current_ = new option_value(v, current_);
}
void option_header::push(double v) {
    if (type() == double_option)
        current_ = new option_value(v, current_);
}
void option_header::push(char const *v) {
    if (type() == string_option)
        current_ = new option_value(v, current_);
}
void option_header::push(option_value const &v) {
    switch (v.type()) {
    case logical_option:
    case int_option:
        push((int)v.ival);
        break;
    case double_option:
        push(v.dval);
        break;
    case string_option:
        push(v.sval);
        break;
    default:
        break;
    }
}

// The default cannot be popped, so an extra pop does nothing.
void option_header::pop() {
    if (current_ == nullptr || current_ == default_)
        return;
    option_value *v = current_;
    current_ = v->next;
    delete v;
}

void option_header::reset() {
    while (current_ && current_ != default_)
        pop();
}

// Copies the default into the top value and leaves the depth alone. With 0, 5, 7 on the stack, the
// top becomes 0 and a pop still gives 5, whereas reset would leave just the default.
void option_header::set_to_default() {
    if (current_ == nullptr || current_ == default_)
        return;
    if (current_->type_ == string_option)
        free(current_->sval);
    // The type is copied too, since an int 7 may stand above a logical 0.
    current_->type_ = default_->type_;
    if (default_->type_ == string_option)
        current_->sval = copy_text(default_->sval);
    else if (default_->type_ == double_option)
        current_->dval = default_->dval;
    else
        current_->ival = default_->ival;
}

void option_header::display(FILE *fp) const {
    if (current_ == nullptr)
        obri_fprintf(fp, "uninitialised");
    else
        current_->display(fp);
}
