/*
 * Measures a law in two ways, both capped by a limit. The first walk keeps its own stack and a set
 * of visited pointers, so a shared sub-law adds one. The second recurses with a memo, so a shared
 * sub-law adds its full count on each path but is worked out once. Both find children through isa
 * tests, and a law that matches none of them counts as a single leaf.
 */
#include "kernel/kernutil/law/law_size.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/kernutil/law/binary_law.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/multiple_law.h"
#include "kernel/kernutil/law/unary_law.h"

int law_size_up_to(law *l, int limit) {
    if (!l || limit <= 0)
        return 0;
    std::unordered_set<law *> seen;
    std::vector<law *> to_visit{l};
    seen.insert(l);
    // The limit is tested before the insert, so seen never outgrows it; a failed insert means the
    // law was already met and is not walked again.
    auto meet = [&](law *sub) {
        if (sub && (int)seen.size() < limit && seen.insert(sub).second)
            to_visit.push_back(sub);
    };
    while (!to_visit.empty() && (int)seen.size() < limit) {
        law *at = to_visit.back();
        to_visit.pop_back();
        if (at->isa(binary_law::id())) {
            meet(static_cast<binary_law *>(at)->fleft());
            meet(static_cast<binary_law *>(at)->fright());
        } else if (at->isa(unary_law::id())) {
            meet(static_cast<unary_law *>(at)->fsub());
        } else if (at->isa(multiple_law::id())) {
            multiple_law *m = static_cast<multiple_law *>(at);
            for (int i = 0; i < m->fsize(); ++i)
                meet(m->fsub(i));
        }
    }
    return (int)seen.size() < limit ? (int)seen.size() : limit;
}

namespace {

// The law an expanded law evaluates through in place of its sub-law, or null.
law *expansion_of(law *l) {
    if (l->isa(norm_law::id()))
        return static_cast<norm_law *>(l)->expanded();
    if (l->isa(frenet_law::id()))
        return static_cast<frenet_law *>(l)->expanded();
    if (l->isa(surfnorm_law::id()))
        return static_cast<surfnorm_law *>(l)->expanded();
    return nullptr;
}

class evaluation_count {
    std::unordered_map<law *, double> known_;
    double limit_;

public:
    explicit evaluation_count(double limit) : limit_(limit) {}
    double of(law *l) {
        if (!l)
            return 0.0;
        auto const it = known_.find(l);
        if (it != known_.end())
            return it->second;
        double n = 1.0;
        // Children are skipped once n reaches the limit. A binary law whose two sides are the same
        // leaf counts 1 + 1 + 1 = 3 here, but 2 in law_size_up_to.
        auto add = [&](law *sub) {
            if (n < limit_)
                n += of(sub);
        };
        // Tested first, so a law with an expansion is counted through that alone; a null expansion
        // falls through to the class tests.
        if (law *e = expansion_of(l)) {
            add(e);
        } else if (l->isa(binary_law::id())) {
            add(static_cast<binary_law *>(l)->fleft());
            add(static_cast<binary_law *>(l)->fright());
        } else if (l->isa(unary_law::id())) {
            add(static_cast<unary_law *>(l)->fsub());
        } else if (l->isa(multiple_law::id())) {
            multiple_law *m = static_cast<multiple_law *>(l);
            for (int i = 0; i < m->fsize(); ++i)
                add(m->fsub(i));
        }
        if (n > limit_)
            n = limit_;
        // Storing a clipped count is sound: a sum that includes it goes past the limit and is
        // clipped as well.
        known_.emplace(l, n);
        return n;
    }
};

}  // namespace

double law_evaluation_size_up_to(law *l, double limit) {
    evaluation_count count(limit);
    return count.of(l);
}
