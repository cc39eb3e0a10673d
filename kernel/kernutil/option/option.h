#pragma once
// Run-time options: named values registered at load, found by name with abbreviations.

#include <stdint.h>
#include <stdio.h>

enum option_type { logical_option = 0, int_option = 1, double_option = 2, string_option = 3, no_option = 4 };

class option_value {
public:
    option_value *next;
    int32_t type_;
    union {
        int32_t ival;
        double dval;
        char *sval;
    };
    explicit option_value(int v, option_value *next = nullptr);
    explicit option_value(double v, option_value *next = nullptr);
    explicit option_value(char const *v, option_value *next = nullptr);
    option_value(option_value const &other);  // copies the value, not the link
    ~option_value();
    option_value &operator=(option_value const &) = delete;

    option_type type() const { return (option_type)type_; }
    int on() const;
    int count() const;
    double value() const;
    char const *string() const;
    void display(FILE *fp) const;
};

class option_header {
    option_header *next_;
    char *name_;
    option_value *current_;
    option_value *default_;
    void enlist();
public:
    option_header(char const *name, int default_value);
    option_header(char const *name, double default_value);
    option_header(char const *name, char const *default_value);
    ~option_header();
    option_header(option_header const &) = delete;
    option_header &operator=(option_header const &) = delete;

    char const *name() const { return name_; }
    option_header *next() const { return next_; }
    option_value const *default_value() const { return default_; }
    option_value const *current_value() const { return current_; }

    option_type type() const;
    int on() const;
    int count() const;
    double value() const;
    char const *string() const;

    void set(int v);
    void set(double v);
    void set(char const *v);
    void set(option_value const &v);
    void push(int v);
    void push(double v);
    void push(char const *v);
    void push(option_value const &v);
    void pop();
    void reset();
    void set_to_default();
    void display(FILE *fp) const;
};

option_header *find_option(char const *name);
option_header *get_option_list();
// The name order of the list ('#' marks the shortest accepted abbreviation); 0 when n selects r.
int compare_option_names(char const *registered, char const *name);
// Every option back to its default (run when the modeller stops).
void reset_all_options();
