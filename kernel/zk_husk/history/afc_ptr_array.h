#pragma once
// AfcPtrArrayBase: a growable array of pointers (capacity, length, zero fill, owned slots) and
// its iterator. Plain data with its storage behind an owned pointer, so it may be moved as bytes
// inside an entity.

class AfcPtrArrayBase {
    int capacity_;
    int length_;
    int zero_fill_;
    void **data_;

    // Room for n slots: from 32 when empty, doubling.
    void grow(int n);

public:
    explicit AfcPtrArrayBase(int capacity = 32, int zero_fill = 0);
    AfcPtrArrayBase(AfcPtrArrayBase const &other);
    AfcPtrArrayBase &operator=(AfcPtrArrayBase const &other);
    ~AfcPtrArrayBase();

    // Slot i; beyond the length, the length becomes i + 1 (growing first). A negative index
    // answers a scratch slot that holds null, never memory outside the array.
    void *&operator[](int i);
    int add(void *p);
    void *get(int i) const;
    void *first() const { return get(0); }
    void *last() const { return get(length_ - 1); }
    int lookup(void const *p) const;
    int remove(void const *p) { return removeAtIndex(lookup(p)); }
    int removeAtIndex(int i);
    // Room for at least n + 1 slots.
    void expect(int n) { grow(n + 1); }
    void clear(int release);
    void visit(void (*fn)(void *, void *), void *user) const;

    int length() const { return length_; }
    int capacity() const { return capacity_; }
    int zero_fill() const { return zero_fill_; }
};

class AfcPtrArrayIteratorBase {
    AfcPtrArrayBase const &array_;
    int position_;

public:
    explicit AfcPtrArrayIteratorBase(AfcPtrArrayBase const &array) : array_(array), position_(0) {}
    // The element at the position, then advances; null past the end.
    void *next() { return position_ < array_.length() ? array_.get(position_++) : nullptr; }
    void *operator++(int) { return next(); }
    void reset() { position_ = 0; }
    bool notDone() const { return position_ < array_.length(); }
};
