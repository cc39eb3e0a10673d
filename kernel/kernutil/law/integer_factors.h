#pragma once
// Small integer utilities beside the law polynomials: prime factors, greatest common divisors
// and integer powers.

// A node of the list of prime factors being collected.
class fact_list {
public:
    int factor;
    int power;
    fact_list *next;
    fact_list(int f, int p, fact_list *n) : factor(f), power(p), next(n) {}
};

// The number of distinct prime factors of x, with new arrays (delete[] by the caller) of the
// primes in increasing order and their powers. Below 2 there are none (arrays still made).
int factor_int(int x, int **primes, int **powers);
// The greatest common divisor of count values; 1 when they share no prime or one is below 2.
int GCD_int(int *values, int count);
// base^power in floating point, rounded by adding 0.5 and truncating.
int pow_int(int base, int power);
