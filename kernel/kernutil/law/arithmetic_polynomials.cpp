// The arithmetic laws as polynomials in a variable law. Sums, differences, products, powers
// and negations combine their operands' polynomials where polynomials combine; a quotient is
// always its own variable, and so is every law here while they do not.

#include "kernel/kernutil/law/arithmetic_laws.h"

law_polynomial *plus_law::polynomial(law *var) { return law::polynomial(var); }
law_polynomial *minus_law::polynomial(law *var) { return law::polynomial(var); }
law_polynomial *times_law::polynomial(law *var) { return law::polynomial(var); }
law_polynomial *division_law::polynomial(law *var) { return law::polynomial(var); }
law_polynomial *exponent_law::polynomial(law *var) { return law::polynomial(var); }
law_polynomial *negate_law::polynomial(law *var) { return law::polynomial(var); }
