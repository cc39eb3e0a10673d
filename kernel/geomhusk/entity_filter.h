#pragma once
// Entity filters: predicates on entities for the operations that select them (picking,
// highlighting, view extents), combined with and, or and not, or wrapping a plain test such as
// is_EDGE. The use count counts the combining filters that hold a filter, not the code that
// made it: a new filter has count 0 and lose deletes it at 0 or 1, so releasing the top of an
// expression releases the whole tree. Filters handed to a combining filter are made singly on
// the heap; they are released with lose, never deleted.

class ENTITY;

class entity_filter {
protected:
    int use_count_;
    virtual ~entity_filter();

public:
    entity_filter() : use_count_(0) {}
    // A copy is held by nobody yet.
    entity_filter(entity_filter const &) : use_count_(0) {}
    entity_filter &operator=(entity_filter const &) { return *this; }

    virtual int test(ENTITY const *e) const = 0;

    void increment_use() { ++use_count_; }
    // Lowers the count when above 1, else deletes the filter.
    void lose();
};

// Two operands, either of which may be null; each non-null one is held by a counted reference.
class entity_binary_filter : public entity_filter {
protected:
    entity_filter *left_;
    entity_filter *right_;
    ~entity_binary_filter() override;

public:
    entity_binary_filter(entity_filter *left, entity_filter *right);
    // The copy takes references of its own to the same operands.
    entity_binary_filter(entity_binary_filter const &other);
    entity_binary_filter &operator=(entity_binary_filter const &other);

    entity_filter *left() const { return left_; }
    entity_filter *right() const { return right_; }
};

// An absent operand accepts; both operands are tested, left first.
class entity_and_filter : public entity_binary_filter {
protected:
    ~entity_and_filter() override = default;

public:
    entity_and_filter(entity_filter *left, entity_filter *right) : entity_binary_filter(left, right) {}
    entity_and_filter(entity_and_filter const &other) = default;
    entity_and_filter &operator=(entity_and_filter const &other) = default;
    int test(ENTITY const *e) const override;
};

class entity_or_filter : public entity_binary_filter {
protected:
    ~entity_or_filter() override = default;

public:
    entity_or_filter(entity_filter *left, entity_filter *right) : entity_binary_filter(left, right) {}
    entity_or_filter(entity_or_filter const &other) = default;
    entity_or_filter &operator=(entity_or_filter const &other) = default;
    int test(ENTITY const *e) const override;
};

// Accepts what its operand refuses; without an operand it refuses everything.
class entity_not_filter : public entity_filter {
protected:
    entity_filter *operand_;
    ~entity_not_filter() override;

public:
    explicit entity_not_filter(entity_filter *operand);
    entity_not_filter(entity_not_filter const &other);
    entity_not_filter &operator=(entity_not_filter const &other);
    entity_filter *operand() const { return operand_; }
    int test(ENTITY const *e) const override;
};

// A plain test function; without one it refuses everything.
class entity_test_filter : public entity_filter {
protected:
    int (*fn_)(ENTITY const *);
    ~entity_test_filter() override = default;

public:
    explicit entity_test_filter(int (*fn)(ENTITY const *)) : fn_(fn) {}
    entity_test_filter(entity_test_filter const &other) = default;
    entity_test_filter &operator=(entity_test_filter const &other) = default;
    int test(ENTITY const *e) const override;
};
