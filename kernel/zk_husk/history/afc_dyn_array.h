#pragma once
// AfcDynArrayBase: a growable array of pointers whose insertion and removal are virtual;
// AfcDynArrayLong: the same holding long values. Storage hangs off an owned pointer, so either
// may be moved as bytes.

// A slot holds a pointer or a long.
union AfcDynSlot {
    void *ptr;
    long value;
};

class AfcDynArrayBase {
protected:
    int capacity_;
    int length_;
    int zero_fill_;
    AfcDynSlot *data_;

    // Room for n slots: from 32 when empty, doubling; copies the slots in use.
    void grow(int n);

public:
    explicit AfcDynArrayBase(int capacity = 32, int zero_fill = 0);
    AfcDynArrayBase(AfcDynArrayBase const &other);
    AfcDynArrayBase &operator=(AfcDynArrayBase const &other);
    virtual ~AfcDynArrayBase();

    // pos in 0 to length; anything else changes nothing.
    virtual void insert(int pos, void *value);
    // i in 0 to length - 1; anything else changes nothing.
    virtual void remove(int i);

    // Slot i, growing and raising the length to i + 1 when beyond it. A negative index answers
    // a scratch slot holding null.
    void *&operator[](int i);
    int add(void *value);
    void *get(int i) const;
    int lookup(void const *value) const;
    void expect(int n) { grow(n + 1); }
    void clear(int release);
    // The capacity, the length and every slot in use, on standard output.
    void dump() const;

    int length() const { return length_; }
    int capacity() const { return capacity_; }
};

class AfcDynArrayLong : public AfcDynArrayBase {
public:
    explicit AfcDynArrayLong(int capacity = 32, int zero_fill = 0) : AfcDynArrayBase(capacity, zero_fill) {}

    void insert(int pos, void *value) override { AfcDynArrayBase::insert(pos, value); }
    void remove(int i) override { AfcDynArrayBase::remove(i); }

    long &operator[](int i);
    int add(long value) { return AfcDynArrayBase::add(to_slot(value)); }
    long get(int i) const { return from_slot(AfcDynArrayBase::get(i)); }
    int lookup(long value) const { return AfcDynArrayBase::lookup(to_slot(value)); }
    void insert_value(int pos, long value) { insert(pos, to_slot(value)); }
    // The index of the value, adding it when absent.
    int add_unique(long value);
    void dump() const;

private:
    static void *to_slot(long v) {
        AfcDynSlot s;
        s.value = v;
        return s.ptr;
    }
    static long from_slot(void *p) {
        AfcDynSlot s;
        s.ptr = p;
        return s.value;
    }
};
