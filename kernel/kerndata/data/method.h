#pragma once
// Named methods: functions that a library attaches to entity classes by method name and
// argument-pack type id, run through ENTITY::call_method.

class METHOD_ARGS;

// The function a method table holds: the entity and the argument pack; the result is the
// method's.
typedef int (*METHOD_FUNCTION)(void *, METHOD_ARGS const &);

// One pair of method name and argument type id, shared by every handle and table slot that
// names it. The process-wide list is kept sorted by name, then by argument id.
class METHOD_ENTRY {
    char *name_;
    char *arg_id_;
    int index_;
    int use_count_;
    METHOD_ENTRY *next_;

public:
    METHOD_ENTRY(char const *name, char const *arg_id, METHOD_ENTRY **link);
    ~METHOD_ENTRY();
    METHOD_ENTRY(METHOD_ENTRY const &) = delete;
    METHOD_ENTRY &operator=(METHOD_ENTRY const &) = delete;

    char const *name() const { return name_; }
    char const *arg_id() const { return arg_id_; }
    int index() const { return index_; }
    int use_count() const { return use_count_; }
    METHOD_ENTRY *next() const { return next_; }
    void set_next(METHOD_ENTRY *n) { next_ = n; }

    void add() { ++use_count_; }
    // Deletes the entry when no use is left.
    void remove();

    // The entry numbered n, or null.
    static METHOD_ENTRY *lookup(int n);
    // The entry of the pair, made when missing.
    static METHOD_ENTRY *lookup(char const *name, char const *arg_id);
};

// The first entry of the sorted list (for enquiries).
METHOD_ENTRY *get_method_entry_list();

// A handle on a method; holds one use of its entry.
class METHOD_ID {
    METHOD_ENTRY *entry_;

public:
    METHOD_ID() : entry_(nullptr) {}
    METHOD_ID(char const *name, char const *arg_id);
    METHOD_ID(METHOD_ID const &other);
    // Takes a use of the new entry before it lets go of the old one.
    METHOD_ID &operator=(METHOD_ID const &other);
    ~METHOD_ID();

    METHOD_ENTRY *entry() const { return entry_; }
    char const *name() const;
    char const *arg_id() const;
    // -1 for a handle without an entry.
    int index() const;
};

// Base of argument packs; the id says which pack it is.
class METHOD_ARGS {
public:
    virtual char const *id() const;
    virtual ~METHOD_ARGS();
};

// The pack of methods without arguments.
class VOID_ARGS : public METHOD_ARGS {
public:
    char const *id() const override;
};

// The functions of one class indexed by method number. One static object per class, constant-
// initialised: its storage starts zero, so a registration made by another file's static
// initialiser finds it ready.
class METHOD_TABLE {
    int slots_ = 0;
    METHOD_FUNCTION *table_ = nullptr;

public:
    constexpr METHOD_TABLE() {}
    ~METHOD_TABLE();
    METHOD_TABLE(METHOD_TABLE const &) = delete;
    METHOD_TABLE &operator=(METHOD_TABLE const &) = delete;

    // Registers fn (null unregisters); answers the function the slot held.
    METHOD_FUNCTION add(METHOD_ID const &id, METHOD_FUNCTION fn);
    METHOD_FUNCTION find(METHOD_ID const &id) const;
    int slots() const { return slots_; }
};
