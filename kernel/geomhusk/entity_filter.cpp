/*
 * Keeps trees of filters alive by counted references and evaluates them. Combining filters hold
 * their operands when built, copied or assigned and release them when destroyed, so deleting the
 * top filter works down through its operands. A test runs the same way, each filter asking its
 * operands and combining the answers.
 */
#include "kernel/geomhusk/entity_filter.h"

namespace {

void hold(entity_filter *f) {
    if (f)
        f->increment_use();
}

void release(entity_filter *f) {
    if (f)
        f->lose();
}

}  // namespace

entity_filter::~entity_filter() = default;

void entity_filter::lose() {
    // A filter shared by two combining filters has count 2: the first release leaves 1, the second
    // deletes it. Nothing may touch the filter after a lose that deletes it.
    if (use_count_ > 1)
        --use_count_;
    else
        delete this;
}

// One filter may serve as both operands: it is then held twice and released twice.
entity_binary_filter::entity_binary_filter(entity_filter *left, entity_filter *right) : left_(left), right_(right) {
    hold(left_);
    hold(right_);
}

entity_binary_filter::entity_binary_filter(entity_binary_filter const &other)
    : entity_filter(other), left_(other.left_), right_(other.right_) {
    hold(left_);
    hold(right_);
}

// The new operands are held before the old ones go, so that assigning a filter the operands
// it already has keeps them alive.
entity_binary_filter &entity_binary_filter::operator=(entity_binary_filter const &other) {
    entity_filter *old_left = left_, *old_right = right_;
    hold(other.left_);
    hold(other.right_);
    left_ = other.left_;
    right_ = other.right_;
    release(old_left);
    release(old_right);
    return *this;
}

entity_binary_filter::~entity_binary_filter() {
    release(left_);
    release(right_);
}

int entity_and_filter::test(ENTITY const *e) const {
    int const a = left_ ? left_->test(e) : 1;
    // Evaluated before the answers are combined, so the right operand is tested even when the left
    // refuses.
    int const b = right_ ? right_->test(e) : 1;
    return a && b;
}

int entity_or_filter::test(ENTITY const *e) const {
    // A missing operand counts as accepting, so an or filter lacking one accepts everything.
    int const a = left_ ? left_->test(e) : 1;
    int const b = right_ ? right_->test(e) : 1;
    return a || b;
}

entity_not_filter::entity_not_filter(entity_filter *operand) : operand_(operand) { hold(operand_); }

entity_not_filter::entity_not_filter(entity_not_filter const &other) : entity_filter(other), operand_(other.operand_) {
    hold(operand_);
}

entity_not_filter &entity_not_filter::operator=(entity_not_filter const &other) {
    entity_filter *old = operand_;
    // Held before the old operand goes: on self-assignment a count of 1 would otherwise delete the
    // operand being kept.
    hold(other.operand_);
    operand_ = other.operand_;
    release(old);
    return *this;
}

entity_not_filter::~entity_not_filter() { release(operand_); }

int entity_not_filter::test(ENTITY const *e) const { return operand_ != nullptr && operand_->test(e) == 0; }

int entity_test_filter::test(ENTITY const *e) const { return fn_ ? fn_(e) : 0; }
