#pragma once
// Canonical-signed-digit (non-adjacent form) constants: a value as a short sum of signed
// powers of two, and the shift-and-add statements that multiply by it.
#include <cstdint>
#include <string>

// One signed digit: sign x 2^exponent. sign is +1 or -1; 0 marks an empty slot, which every
// operation skips.
struct csd_term {
    int32_t exponent;
    int32_t sign;
};

// A term list is an array of csd_term with a count n of the slots in use, least significant
// first (ascending exponent).

// Clears maxlen slots of out (out may be null), then stores the non-adjacent form of value,
// least significant digit first, as far as maxlen allows. Returns the number of nonzero
// digits, also those that did not fit.
unsigned int_to_csd(csd_term* out, unsigned maxlen, int32_t value);

// Writes to out (room for maxdigits terms) the value nearest to value, at most 8191 away, whose
// form has at most maxdigits digits (on a tie the larger one). When there is none, the leading
// maxdigits digits of the neighbour with the fewest digits. Returns the number of terms written.
unsigned csd_round(csd_term* out, int32_t value, unsigned maxdigits);

// Scales the list's value by 2^shift; a null list is left alone.
void csd_ldexp(csd_term* terms, unsigned n, int shift);

// The list's value; 0.0 for a null list or n = 0.
double csd_to_double(const csd_term* terms, unsigned n);

// Replaces buf with C statements that set out to in x (value of the list), shifting in in
// place (empty for an empty list). A null in, out or list instead appends "0" to buf.
// Returns buf.
std::string& csd_to_func(std::string& buf, const char* in, const char* out, const csd_term* terms,
                         unsigned n);
