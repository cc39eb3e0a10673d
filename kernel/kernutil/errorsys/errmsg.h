#pragma once
// Message modules: one table of (identifier, text) per source directory, turned into error numbers.

#include <stdint.h>
#include <stdio.h>

struct message_list {
    char const *ident;  // null ends a table
    char const *message;
};

class message_module;

// The registry of message modules; the process has one (error_registry()), tests may make others.
class message_registry {
public:
    message_module **modules = nullptr;
    int32_t slots = 0;
    int32_t registered = 0;  // ever registered: the next index
    int32_t alive = 0;
    int32_t capacity = 10;   // messages a module may hold; error number = (index + 1) * capacity + i

    constexpr message_registry() {}
    int add(message_module *m);  // answers the module's index
    void drop(message_module *m);
    message_module *module_of(int n) const;
    char const *find_err_mess(int n) const;
    char const *find_err_ident(int n) const;
    char const *find_err_module(int n) const;
};

message_registry &error_registry();

class message_module {
    char const *path_;
    int32_t index_;
    int32_t count_;
    message_list const *table_;
    message_registry *registry_;
public:
    message_module(char const *path, message_list const *table);
    message_module(char const *path, message_list const *table, message_registry &registry);
    ~message_module();
    message_module(message_module const &) = delete;
    message_module &operator=(message_module const &) = delete;

    int message_code(int i) const;
    char const *module() const { return path_; }
    message_list const *message(int i) const;
    int index() const { return index_; }
    int count() const { return count_; }
};

char const *find_err_mess(int n);
char const *find_err_ident(int n);
char const *find_err_module(int n);
void print_warnerr_mess(char const *kind, int n, FILE *f);
void print_error_mess(int n, FILE *f);
void print_warning_mess(int n, FILE *f);
