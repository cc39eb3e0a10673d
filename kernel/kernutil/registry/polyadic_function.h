#pragma once
// Registries of functions keyed by one or more integer type numbers.
//
// A registry is a header pointer, null until the first registration. Its entries form a tree
// with one level per key; each level stands in increasing key order. The entries of the last
// level are the registrations themselves (static objects of classes derived from the entries
// below, carrying the function); the inner levels are made and pruned by the registry.

class polyadic_function_entry;

struct polyadic_function_header {
    int key_count;                   // the number of keys of every entry
    polyadic_function_entry *first;  // the first entry of the top level
};

class polyadic_function_entry {
    polyadic_function_entry *next_;         // next entry of the same level
    polyadic_function_entry *first_child_;  // first entry of the next level
    int key_;
    polyadic_function_entry *parent_;       // entry of the previous level
    polyadic_function_header **header_;     // the registry's header pointer

    // An inner-level entry made while registering.
    polyadic_function_entry(int key, polyadic_function_entry *parent,
                            polyadic_function_header **header);
    void enrol(int n, int const *keys, polyadic_function_header *&header);

public:
    // Registers this entry under the n keys; the registration goes before earlier ones with
    // the same keys. A registry of another key count leaves the entry unregistered.
    polyadic_function_entry(int n, int const *keys, polyadic_function_header *&header);
    // Unregisters; the levels left empty are pruned, and the header with the last of them.
    virtual ~polyadic_function_entry();

    polyadic_function_entry(polyadic_function_entry const &) = delete;
    polyadic_function_entry &operator=(polyadic_function_entry const &) = delete;

    polyadic_function_entry *next() const { return next_; }
    polyadic_function_entry *first_child() const { return first_child_; }
    int key() const { return key_; }
    polyadic_function_entry *parent() const { return parent_; }
};

// The latest entry registered under exactly these keys, or null.
polyadic_function_entry *find_polyadic_function_entry(int n, int const *keys,
                                                      polyadic_function_header *header);

class monadic_function_entry : public polyadic_function_entry {
public:
    monadic_function_entry(int key, polyadic_function_header *&header);
};

monadic_function_entry *find_monadic_function_entry(int key, polyadic_function_header *header);

class diadic_function_entry : public polyadic_function_entry {
public:
    diadic_function_entry(int key1, int key2, polyadic_function_header *&header);
};

diadic_function_entry *find_diadic_function_entry(int key1, int key2,
                                                  polyadic_function_header *header);
