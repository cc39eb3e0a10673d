/*
 * Splits integers into prime powers and builds a greatest common divisor from them. GCD_int
 * factors each value with factor_int, keeps the primes found in all of them at their lowest power,
 * and multiplies these together through pow_int.
 */
#include "kernel/kernutil/law/integer_factors.h"

#include <limits.h>
#include <math.h>

// Returns the number of distinct primes, in ascending order. The caller must delete[] both arrays,
// which are allocated even when the count is 0.
int factor_int(int x, int **primes, int **powers) {
    fact_list *head = nullptr, *tail = nullptr;
    int n = 0;
    auto note = [&](int f, int p) {
        fact_list *node = new fact_list(f, p, nullptr);
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++n;
    };
    // Zero and negative values lie outside the domain: no factors.
    if (x >= 2) {
        int count = 0;
        while (x % 2 == 0) {
            x /= 2;
            ++count;
        }
        if (count)
            note(2, count);
        // j <= x / j keeps j * j from overflowing.
        for (int j = 3; j <= x / j; j += 2) {
            count = 0;
            while (x % j == 0) {
                x /= j;
                ++count;
            }
            if (count)
                note(j, count);
        }
        // What remains above 1 has no divisor up to its root, so it is prime: 84 leaves 21 after
        // the twos, then 7 after the 3, and 7 is noted here.
        if (x > 1)
            note(x, 1);
    }
    *primes = new int[n > 0 ? n : 1];
    *powers = new int[n > 0 ? n : 1];
    int i = 0;
    while (head) {
        fact_list *next = head->next;
        (*primes)[i] = head->factor;
        (*powers)[i++] = head->power;
        delete head;
        head = next;
    }
    return n;
}

int GCD_int(int *values, int count) {
    if (count <= 0)
        return 1;
    int **primes = new int *[count];
    int **powers = new int *[count];
    int *counts = new int[count];
    for (int i = 0; i < count; ++i)
        counts[i] = factor_int(values[i], &primes[i], &powers[i]);
    int result = 1;
    // A common prime must divide the first value, so only its primes are tried. For 12 and 18, 2
    // and 3 both keep power 1, giving 6.
    for (int k = 0; k < counts[0]; ++k) {
        int const p = primes[0][k];
        int least = powers[0][k];
        bool everywhere = true;
        for (int i = 1; i < count && everywhere; ++i) {
            bool found = false;
            for (int j = 0; j < counts[i] && !found; ++j)
                if (primes[i][j] == p) {
                    found = true;
                    if (powers[i][j] < least)
                        least = powers[i][j];
                }
            everywhere = found;
        }
        if (everywhere)
            result *= pow_int(p, least);
    }
    for (int i = 0; i < count; ++i) {
        delete[] primes[i];
        delete[] powers[i];
    }
    delete[] primes;
    delete[] powers;
    delete[] counts;
    return result;
}

int pow_int(int base, int power) {
    // Adding one half before the cast stops a positive power that pow returns slightly low from
    // being truncated to the integer below.
    double const v = pow((double)base, (double)power) + 0.5;
    // A value beyond an int's range is clamped rather than converted (undefined).
    if (!(v < (double)INT_MAX))
        return INT_MAX;
    if (!(v > (double)INT_MIN))
        return INT_MIN;
    return (int)v;
}
