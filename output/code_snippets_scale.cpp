#include "output/code_snippets_scale.h"

#include "engine/settings_timing.h"
#include "engine/state.h"
#include "output/csd.h"
#include "output/truncate.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// r = (f * x) / 2^24 from 8 x 8 bit products, x the factor in 8.24 fixed point. Byte i of
// |f| times byte j of x has the weight 2^(8 (i + j)): the products of weight 2^16 are summed
// and shifted right by 8 bits, those of 2^24 and up are added at their weight, the lower ones
// are left out; the sign of f is applied to the result. CONSTMULFIX16 takes only the low 16
// bits of f, as a signed value. Both branches give the same result, modulo 2^32.
//
// Under SDCC the argument and the result are in dpl, dph, b, a (lowest byte first). r0 holds
// the sign mask (0x00 or 0xFF), r4 to r7 the magnitude and then, as each column of products
// is complete, the result bytes; r1 to r3 are the running column sum. A product is assembled
// only where its byte of x is not zero. CONST stands for the assembler's immediate prefix,
// which a function-like macro cannot hold as a plain "#".
constexpr const char* constmul_block =
    R"(#if defined SDCC
#define CONST #
#define CONSTMULFIX_ADD(rn, j, x) \
	.if ((x) >> (8 * (j))) & 0xff \
	mov a,rn \
	mov b,CONST (((x) >> (8 * (j))) & 0xff) \
	mul ab \
	add a,r1 \
	mov r1,a \
	mov a,b \
	addc a,r2 \
	mov r2,a \
	clr a \
	addc a,r3 \
	mov r3,a \
	.endif
#define CONSTMULFIX_CLEAR \
	clr a \
	mov r1,a \
	mov r2,a \
	mov r3,a
#define CONSTMULFIX_SHIFT \
	mov a,r2 \
	mov r1,a \
	mov a,r3 \
	mov r2,a \
	mov r3,CONST 0
#define CONSTMULFIX_STORE(rn) \
	mov a,r1 \
	mov rn,a
#define CONSTMULFIX_SIGNMASK \
	rlc a \
	clr a \
	subb a,CONST 0 \
	mov r0,a
#define CONSTMULFIX_NEG(rn) \
	mov a,rn \
	xrl a,r0 \
	addc a,CONST 0 \
	mov rn,a
#define CONSTMULFIX_SIGN4 \
	mov a,r0 \
	rlc a \
	CONSTMULFIX_NEG(r4) \
	CONSTMULFIX_NEG(r5) \
	CONSTMULFIX_NEG(r6) \
	CONSTMULFIX_NEG(r7)
#define CONSTMULFIX_RESULT \
	mov dpl,r4 \
	mov dph,r5 \
	mov b,r6 \
	mov a,r7
#define CONSTMULFIX24(x) __asm \
	mov r7,a \
	CONSTMULFIX_SIGNMASK \
	mov r4,dpl \
	mov r5,dph \
	mov r6,b \
	CONSTMULFIX_SIGN4 \
	CONSTMULFIX_CLEAR \
	CONSTMULFIX_ADD(r4, 2, x) \
	CONSTMULFIX_ADD(r5, 1, x) \
	CONSTMULFIX_ADD(r6, 0, x) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r4, 3, x) \
	CONSTMULFIX_ADD(r5, 2, x) \
	CONSTMULFIX_ADD(r6, 1, x) \
	CONSTMULFIX_ADD(r7, 0, x) \
	CONSTMULFIX_STORE(r4) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r5, 3, x) \
	CONSTMULFIX_ADD(r6, 2, x) \
	CONSTMULFIX_ADD(r7, 1, x) \
	CONSTMULFIX_STORE(r5) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r6, 3, x) \
	CONSTMULFIX_ADD(r7, 2, x) \
	CONSTMULFIX_STORE(r6) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r7, 3, x) \
	CONSTMULFIX_STORE(r7) \
	CONSTMULFIX_SIGN4 \
	CONSTMULFIX_RESULT \
	__endasm
#define CONSTMULFIX16(x) __asm \
	mov a,dph \
	mov r5,a \
	CONSTMULFIX_SIGNMASK \
	mov r4,dpl \
	mov a,r0 \
	rlc a \
	CONSTMULFIX_NEG(r4) \
	CONSTMULFIX_NEG(r5) \
	CONSTMULFIX_CLEAR \
	CONSTMULFIX_ADD(r4, 2, x) \
	CONSTMULFIX_ADD(r5, 1, x) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r4, 3, x) \
	CONSTMULFIX_ADD(r5, 2, x) \
	CONSTMULFIX_STORE(r4) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_ADD(r5, 3, x) \
	CONSTMULFIX_STORE(r5) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_STORE(r6) \
	CONSTMULFIX_SHIFT \
	CONSTMULFIX_STORE(r7) \
	CONSTMULFIX_SIGN4 \
	CONSTMULFIX_RESULT \
	__endasm
#else
#define MUL8_16(x,y) ((uint16_t)((uint8_t)(x) * (uint8_t)(y)))
#define CONSTMULFIX24(x) { \
	uint32_t m = (uint32_t)f; \
	uint32_t r; \
	if (f < 0) \
		m = 0u - m; \
	r = ((uint32_t)MUL8_16(m, (x) >> 16) + MUL8_16(m >> 8, (x) >> 8) + MUL8_16(m >> 16, (x))) >> 8; \
	r += (uint32_t)MUL8_16(m, (x) >> 24) + MUL8_16(m >> 8, (x) >> 16) + MUL8_16(m >> 16, (x) >> 8) + MUL8_16(m >> 24, (x)); \
	r += ((uint32_t)MUL8_16(m >> 8, (x) >> 24) + MUL8_16(m >> 16, (x) >> 16) + MUL8_16(m >> 24, (x) >> 8)) << 8; \
	r += ((uint32_t)MUL8_16(m >> 16, (x) >> 24) + MUL8_16(m >> 24, (x) >> 16)) << 16; \
	r += (uint32_t)MUL8_16(m >> 24, (x) >> 24) << 24; \
	return (int32_t)(f < 0 ? 0u - r : r); \
}
#define CONSTMULFIX16(x) { \
	uint16_t m = (uint16_t)f; \
	uint32_t r; \
	if (m & 0x8000) \
		m = (uint16_t)(0u - m); \
	r = ((uint32_t)MUL8_16(m, (x) >> 16) + MUL8_16(m >> 8, (x) >> 8)) >> 8; \
	r += (uint32_t)MUL8_16(m, (x) >> 24) + MUL8_16(m >> 8, (x) >> 16); \
	r += (uint32_t)MUL8_16(m >> 8, (x) >> 24) << 8; \
	return (int32_t)((f & 0x8000) ? 0u - r : r); \
}
#endif // SDCC

)";

struct ScaleRoutine {
    const char* name;
    const char* macro; // null: always the statements
    unsigned maxdigits;
    const char* statement_param;    // the parameter's name in the statement variant
    const char* statement_prologue; // first lines of the statement variant's body
    const char* input;              // the variable that the statements shift
};

constexpr ScaleRoutine fromhz{"qmradio_conv_freq_fromhz", "CONSTMULFIX24", 3, "f", "", "f"};
constexpr ScaleRoutine tohz{"qmradio_conv_freq_tohz", "CONSTMULFIX24", 3, "f", "", "f"};
constexpr ScaleRoutine fromreg{
    "qmradio_conv_freq_fromreg", "CONSTMULFIX16", 3, "f1", "\tint32_t f = f1;\n", "f"};
constexpr ScaleRoutine totimer0{"qmradio_conv_timeinterval_totimer0", nullptr, 4, "dt", "", "dt"};

constexpr double macro_min_factor = 0.0001;
constexpr double macro_max_factor = 255.0;

void routine_head(std::string& file, const char* name, const char* param, double q, double s) {
    append_printf(file,
                  "#if defined SDCC\n// do not mark as reentrant, otherwise the register "
                  "allocator will generate suboptimal code\n#pragma nooverlay\nint32_t "
                  "%s(int32_t %s)\n#else\n__reentrantb int32_t %s(int32_t %s) "
                  "__reentrant\n#endif\n{\n\t/* scale by %f (true %f) */\n",
                  name, param, name, param, q, s);
}

void macro_routine(std::string& file, const ScaleRoutine& r, double s) {
    const uint32_t x = truncate_to<uint32_t>(std::ldexp(s, 24));
    routine_head(file, r.name, "f", std::ldexp(static_cast<double>(x), -24), s);
    append_printf(file, "\t%s(0x%x);\n}\n\n", r.macro, static_cast<unsigned>(x));
}

void statement_routine(std::string& file, const ScaleRoutine& r, double s) {
    csd_term terms[4];
    const unsigned n = csd_round(terms, truncate_to<int32_t>(std::ldexp(s, 16)), r.maxdigits);
    csd_ldexp(terms, n, -16);
    // A factor too small for any term would leave r unassigned.
    std::string statements = "\tr = 0;\n";
    if (n > 0) csd_to_func(statements, r.input, "r", terms, n);
    routine_head(file, r.name, r.statement_param, csd_to_double(terms, n), s);
    append_printf(file, "%s\tint32_t r;\n%s\treturn r;\n}\n\n", r.statement_prologue,
                  statements.c_str());
}

void scale_routine(std::string& file, const ScaleRoutine& r, double s) {
    if (r.macro != nullptr && s >= macro_min_factor && s <= macro_max_factor)
        macro_routine(file, r, s);
    else
        statement_routine(file, r, s);
}

} // namespace

void snippets_scale(std::string& file, const SnippetSettings& s) {
    const double fxtal = s.phy.fxtal;
    file += constmul_block;
    scale_routine(file, fromhz, std::ldexp(1.0, 24) / fxtal);
    scale_routine(file, tohz, fxtal / std::ldexp(1.0, 24));
    const int innerloop = state_get_useinnerafcloop();
    append_printf(file, "const uint8_t __code qmradio_phy_innerfreqloop = %u;\n\n",
                  static_cast<unsigned>(innerloop));
    scale_routine(file, fromreg, innerloop != 0 ? s.phy.br * 256.0 / fxtal : 1.0);
    scale_routine(file, totimer0, 16.0 * get_lpxoscfrequency() / fxtal);
}
