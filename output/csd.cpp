/*
 * Turns an int32 into its canonical-signed-digit terms, rounds a constant to a nearby value that
 * needs fewer terms, and turns a term list back into a double or into C shift-and-add statements.
 * int_to_csd is the one encoder: csd_round calls it on each candidate and writes into the caller's
 * array, and csd_to_func reads lists in the order int_to_csd stores them, least significant first.
 */
#include "output/csd.h"

#include "output/code_snippets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A 32-bit magnitude below 2^31 has at most 16 nonzero digits.
constexpr unsigned max_digits = 16;
constexpr int32_t max_search_distance = 8191;

bool fits_int32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

} // namespace

unsigned int_to_csd(csd_term* out, unsigned maxlen, int32_t value) {
    // Every slot is cleared first, so slots past the last digit hold sign 0 and the other
    // functions skip them.
    if (out != nullptr) std::fill_n(out, maxlen, csd_term{0, 0});
    if (value == 0) return 0;
    const int32_t s = value < 0 ? -1 : 1;
    // Unsigned, so that the magnitude of -2^31 is representable.
    uint32_t x = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // carry is 1 while a run of ones is being replaced by a -1 at its foot and a +1 above its top.
    // For example, 7 (binary 111) gives -1 at p=0, carries through p=1 and p=2, and gives +1 at
    // p=3, so 7 = 8 - 1.
    unsigned carry = 0;
    unsigned k = 0;
    for (int32_t p = 0; x != 0 || carry != 0; ++p, x >>= 1) {
        int32_t digit = 0;
        switch (x & 3) {
        case 0:
            if (carry) {
                digit = s;
                carry = 0;
            }
            break;
        case 1:
            if (!carry) digit = s;
            break;
        case 2:
            if (carry) digit = -s;
            break;
        case 3:
            if (!carry) {
                digit = -s;
                carry = 1;
            }
            break;
        }
        if (digit == 0) continue;
        if (out != nullptr && k < maxlen) out[k] = {p, digit};
        ++k;
    }
    return k;
}

unsigned csd_round(csd_term* out, int32_t value, unsigned maxdigits) {
    unsigned count = int_to_csd(out, maxdigits, value);
    if (count <= maxdigits) return count;
    int32_t best = value;
    unsigned best_count = count;
    // Each candidate overwrites out, so on an early return out already holds that candidate's
    // digits. +d is tried before -d, so a tie goes to the larger value.
    for (int32_t d = 1; d <= max_search_distance; ++d) {
        for (const int64_t candidate : {int64_t{value} + d, int64_t{value} - d}) {
            // Neighbours beyond the 32-bit range are not values at all.
            if (!fits_int32(candidate)) continue;
            count = int_to_csd(out, maxdigits, static_cast<int32_t>(candidate));
            if (count <= maxdigits) return count;
            if (count < best_count) {
                best = static_cast<int32_t>(candidate);
                best_count = count;
            }
        }
    }
    csd_term scratch[max_digits];
    // The fallback re-encodes best into scratch, which holds up to 16 digits. It then copies the
    // most significant kept digits, which sit at the end of the least-significant-first list, and
    // drops the low ones.
    const unsigned stored = std::min(int_to_csd(scratch, max_digits, best), max_digits);
    const unsigned kept = std::min(stored, maxdigits);
    if (out != nullptr) std::copy_n(scratch + (stored - kept), kept, out);
    return kept;
}

void csd_ldexp(csd_term* terms, unsigned n, int shift) {
    if (terms == nullptr) return;
    for (unsigned i = 0; i < n; ++i)
        if (terms[i].sign != 0) terms[i].exponent += shift;
}

double csd_to_double(const csd_term* terms, unsigned n) {
    double sum = 0.0;
    if (terms == nullptr) return sum;
    for (unsigned i = 0; i < n; ++i)
        if (terms[i].sign != 0) sum += terms[i].sign * std::ldexp(1.0, terms[i].exponent);
    return sum;
}

std::string& csd_to_func(std::string& buf, const char* in, const char* out, const csd_term* terms,
                         unsigned n) {
    if (in == nullptr || out == nullptr || terms == nullptr) {
        buf += "0";
        return buf;
    }
    buf.clear();
    bool assigned = false;
    // The exponent-0 term needs no shift, so it is taken first, before in is shifted.
    const csd_term* unit = std::find_if(
        terms, terms + n, [](const csd_term& t) { return t.sign != 0 && t.exponent == 0; });
    if (unit != terms + n) {
        append_printf(buf, "\t%s = %s%s;\n", out, unit->sign < 0 ? "-" : "", in);
        assigned = true;
    }
    bool first = true;
    int64_t previous = 0;
    // The remaining terms are walked from the most significant down, and in is shifted by the
    // exponent difference each time. For 7 = {0,-1},{3,+1} this emits "out = -in; in <<= 3; out +=
    // in;".
    for (const csd_term* t = terms + n; t != terms;) {
        --t;
        if (t->sign == 0 || t == unit) continue;
        const int64_t d = first ? t->exponent : t->exponent - previous;
        first = false;
        previous = t->exponent;
        if (d != 0)
            append_printf(buf, "\t%s %s= %lld;\n", in, d > 0 ? "<<" : ">>",
                          static_cast<long long>(d > 0 ? d : -d));
        if (assigned) {
            append_printf(buf, "\t%s %c= %s;\n", out, t->sign > 0 ? '+' : '-', in);
        } else {
            append_printf(buf, "\t%s = %s%s;\n", out, t->sign < 0 ? "-" : "", in);
            assigned = true;
        }
    }
    return buf;
}
