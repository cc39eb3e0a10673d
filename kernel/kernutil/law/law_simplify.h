#pragma once
// The law simplifier: rewrite rules on three lists (0 main, 1 expansion of products and sums
// of quotients, 2 tidying of signs at the end), tried in order on each node of a law.

class law;

// One rewrite rule. The function answers null (the rule does not apply) or a law with one
// use for the caller; the law it is given is only borrowed.
class SRule {
public:
    law *(*rewrite)(law *);
    SRule *next;
    char const *text;  // for traces only
    // Puts the rule at the head of its list (0, 1 or 2).
    SRule(law *(*fn)(law *), int list, char const *rule_text);
};

// Heads of the three lists, filled at load.
extern SRule *simplify_rule_lists[3];
// Set by every law_simplify call for its duration; 0 silences the traces.
extern int simplify_trace_level;
// Passes of one list after which the simplifier stops: the law is then only less simple.
int const law_simplify_max_passes = 200;

// Work of one simplification (and of those its rules ask in turn) after which it stops as
// it stops after its passes: laws visited, and pairs of a chain's operands. The laws of the
// tests take under 200,000; past this are laws grown, as by frames nested round frames.
long long const law_simplify_max_work = 4000000;
// Counts units of work of the running simplification: false once its work is spent, and the
// rule asking then does not apply.
bool law_simplify_spend(long long units);

// The argument itself (its use count as on entry) when no rule applies, else a new law with
// one use for the caller. A nonzero expand flag adds a pass of list 1 after each of list 0.
law *law_simplify(law *in, int expand, int trace);

// The factors of a product with positive and with negative powers (the latter with the sign
// of the power turned); one use for the caller.
law *numerator(law *l);
law *denominator(law *l);
