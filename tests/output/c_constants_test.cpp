// The reader of generated constants and declarations that the firmware tests rely on: known
// lines, inside and outside their types, the texts it must not take for numbers, the
// declarations it finds with their type, array form and scope, and the integers of a source
// with the types that hold them.
#include "support/c_constants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::c_declarations;
using testsupport::c_sum_value;
using testsupport::c_type_range;
using testsupport::CInteger;
using testsupport::constants_outside_their_types;
using testsupport::firmware_integers;

// Expects c_type_range to know exactly the six signed and unsigned 8-, 16- and 32-bit fixed-width
// names, each with the full range of its width, and to refuse any other spelling.
TEST(CTypeRange, EachFixedWidthTypeAndNoOther) {
    // The bounds are long long so that uint32_t's maximum, 4294967295, fits beside INT32_MIN
    // without wrapping.
    const struct {
        const char* type;
        long long min, max;
    } known[] = {
        {"int8_t", -128, 127},
        {"uint8_t", 0, 255},
        {"int16_t", -32768, 32767},
        {"uint16_t", 0, 65535},
        {"int32_t", INT32_MIN, INT32_MAX},
        {"uint32_t", 0, 4294967295LL},
    };
    for (const auto& k : known) {
        const auto r = c_type_range(k.type);
        // ASSERT rather than EXPECT: the two checks below dereference r, so the test has to stop
        // here when a known type yields no range.
        ASSERT_TRUE(r) << k.type;
        EXPECT_EQ(r->min, k.min) << k.type;
        EXPECT_EQ(r->max, k.max) << k.type;
    }
    // Plain C types, 64-bit types, a name without its _t and a name with a trailing blank all give
    // no range, so the name has to match exactly, with no trimming.
    for (const char* other : {"int", "char", "uint64_t", "int64_t", "uint8", "uint8_t ", ""})
        EXPECT_FALSE(c_type_range(other)) << other;
}

// One text to read as a sum, the signedness of the type that would hold it, and the value
// expected.
struct SumCase {
    const char* text;
    bool is_signed;
    // nullopt means the text is refused as a whole, not read as zero.
    std::optional<long long> value; // none: no sum of numbers
};

// Names each case in gtest's output by its text and signedness; the expected value is left out.
void PrintTo(const SumCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << (c.is_signed ? "signed" : "unsigned");
}

class CSum : public ::testing::TestWithParam<SumCase> {};

// The optionals are compared whole, so a refused text must give nullopt and a read text must give
// exactly the listed value.
TEST_P(CSum, ValueOrNone) {
    EXPECT_EQ(c_sum_value(GetParam().text, GetParam().is_signed), GetParam().value);
}

// Worked cases: a two-digit hexadecimal number read as signed is the byte it encodes, so 0xF7 is
// 247 - 256 = -9; "0xF7 + 64" is then -9 + 64 = 55 signed and 247 + 64 = 311 unsigned, and "-0xF7"
// is 9. With more digits there is no such reading: "0x0F7" stays 247 and "0xFFFF" stays 65535.
// Saturation differs by sign: a too-large negative number gives -LLONG_MAX, while a sum that falls
// below it gives LLONG_MIN.
INSTANTIATE_TEST_SUITE_P(
    Texts, CSum,
    ::testing::Values(
        SumCase{"0", false, 0}, SumCase{"255", false, 255}, SumCase{"-1", true, -1},
        SumCase{"+7", false, 7}, SumCase{" \t12\n", false, 12}, SumCase{"-90 + 64", true, -26},
        SumCase{"1 - 2 - 3", true, -4}, SumCase{"- 5", true, -5}, SumCase{"0x1f", false, 31},
        SumCase{"0X1F", false, 31},
        // A hexadecimal byte in a signed type is the signed byte it encodes.
        SumCase{"0xF7", false, 247}, SumCase{"0xF7", true, -9}, SumCase{"0x80", true, -128},
        SumCase{"0x7F", true, 127}, SumCase{"0xF7 + 64", true, 55},
        SumCase{"0xF7 + 64", false, 311}, SumCase{"-0xF7", true, 9}, SumCase{"0x0F7", true, 247},
        SumCase{"0xFFFF", true, 65535},
        // Beyond 64 bits a number or a sum saturates.
        SumCase{"99999999999999999999", false, LLONG_MAX},
        SumCase{"-99999999999999999999", true, -LLONG_MAX},
        SumCase{"0x10000000000000000", false, LLONG_MAX},
        SumCase{"9223372036854775807 + 1", false, LLONG_MAX},
        SumCase{"-9223372036854775807 - 9", true, LLONG_MIN},
        // No suffix, cast, name or other operator: the value is not taken.
        SumCase{"", false, std::nullopt}, SumCase{"  ", false, std::nullopt},
        SumCase{"3U", false, std::nullopt}, SumCase{"300u", false, std::nullopt},
        SumCase{"1L", true, std::nullopt}, SumCase{"0x10UL", false, std::nullopt},
        SumCase{"(uint8_t)3", false, std::nullopt}, SumCase{"FREQINC", false, std::nullopt},
        SumCase{"FREQSTART * FREQINC", false, std::nullopt},
        SumCase{"3 + FOO", false, std::nullopt}, SumCase{"3 4", false, std::nullopt},
        SumCase{"2 * 3", false, std::nullopt}, SumCase{"1.5", false, std::nullopt},
        SumCase{"1e3", false, std::nullopt}, SumCase{"3_", false, std::nullopt},
        SumCase{"0x", false, std::nullopt}, SumCase{"0xG", false, std::nullopt},
        SumCase{"--3", true, std::nullopt}, SumCase{"3 +", false, std::nullopt},
        SumCase{"'a'", false, std::nullopt}));

// A source text and the messages expected from constants_outside_their_types, in the order given.
struct LineCase {
    const char* source;
    std::vector<std::string> outside;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.source;
}

// The Bounds, Hexadecimal, Declarations and NotLookedAt suites below all run this fixture's single
// test.
class COutside : public ::testing::TestWithParam<LineCase> {};

// ElementsAreArray checks both count and order, so the source order of the messages is part of the
// contract, and so is the form "<name> = <initializer as written>: outside <type>".
TEST_P(COutside, NamesEachConstantOutsideItsType) {
    EXPECT_THAT(constants_outside_their_types(GetParam().source),
                ::testing::ElementsAreArray(GetParam().outside));
}

// Each type at both of its bounds and one past each. The 20-digit value saturates while being
// read, yet the message still repeats the digits as written.
INSTANTIATE_TEST_SUITE_P(
    Bounds, COutside,
    ::testing::Values(
        LineCase{"const int8_t __code a = -128;", {}}, LineCase{"const int8_t __code a = 127;", {}},
        LineCase{"const int8_t __code a = -129;", {"a = -129: outside int8_t"}},
        LineCase{"const int8_t __code a = 128;", {"a = 128: outside int8_t"}},
        LineCase{"const uint8_t __code b = 0;", {}}, LineCase{"const uint8_t __code b = 255;", {}},
        LineCase{"const uint8_t __code b = -1;", {"b = -1: outside uint8_t"}},
        LineCase{"const uint8_t __code b = 256;", {"b = 256: outside uint8_t"}},
        LineCase{"const int16_t __code c = -32768;", {}},
        LineCase{"const int16_t __code c = 32767;", {}},
        LineCase{"const int16_t __code c = -32769;", {"c = -32769: outside int16_t"}},
        LineCase{"const int16_t __code c = 32768;", {"c = 32768: outside int16_t"}},
        LineCase{"const uint16_t __code d = 0;", {}},
        LineCase{"const uint16_t __code d = 65535;", {}},
        LineCase{"const uint16_t __code d = -1;", {"d = -1: outside uint16_t"}},
        LineCase{"const uint16_t __code d = 65536;", {"d = 65536: outside uint16_t"}},
        LineCase{"const int32_t __code e = -2147483648;", {}},
        LineCase{"const int32_t __code e = 2147483647;", {}},
        LineCase{"const int32_t __code e = -2147483649;", {"e = -2147483649: outside int32_t"}},
        LineCase{"const int32_t __code e = 2147483648;", {"e = 2147483648: outside int32_t"}},
        LineCase{"const uint32_t __code f = 0;", {}},
        LineCase{"const uint32_t __code f = 4294967295;", {}},
        LineCase{"const uint32_t __code f = -1;", {"f = -1: outside uint32_t"}},
        LineCase{"const uint32_t __code f = 4294967296;", {"f = 4294967296: outside uint32_t"}},
        LineCase{"const uint32_t __code f = 99999999999999999999;",
                 {"f = 99999999999999999999: outside uint32_t"}}));

// Unsigned types take hexadecimal up to their maximum. int8_t reads two-digit bytes as signed, so
// 0xF7 (-9) and 0x80 (-128) fit, while 0x0F7 is 247 and is outside; "0xF7 - 120" is -9 - 120 =
// -129, also outside. For int16_t no wrapping happens: 0xFF is 255 and fits, while 0x8000 is 32768
// and is outside.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, COutside,
    ::testing::Values(LineCase{"const uint8_t __code g = 0xFF;", {}},
                      LineCase{"const uint8_t __code g = 0x100;", {"g = 0x100: outside uint8_t"}},
                      LineCase{"const int8_t __code g = 0xF7;", {}},
                      LineCase{"const int8_t __code g = 0x80;", {}},
                      LineCase{"const int8_t __code g = 0x0F7;", {"g = 0x0F7: outside int8_t"}},
                      LineCase{"const int8_t __code g = 0xF7 - 120;",
                               {"g = 0xF7 - 120: outside int8_t"}},
                      LineCase{"const uint16_t __code lposckfiltmax = 0xffff;", {}},
                      LineCase{"const uint16_t __code lposckfiltmax = 0x10000;",
                               {"lposckfiltmax = 0x10000: outside uint16_t"}},
                      LineCase{"const int16_t __code h = 0xFF;", {}},
                      LineCase{"const int16_t __code h = 0x8000;", {"h = 0x8000: outside int16_t"}},
                      LineCase{"const uint32_t __code freqincmhz = 0xffffffff;", {}},
                      LineCase{"const uint32_t __code freqincmhz = 0x100000000;",
                               {"freqincmhz = 0x100000000: outside uint32_t"}}));

// A sum is checked by its total: -90 + 64 = -26 fits int8_t, -90 - 64 = -154 does not. Each array
// element is checked on its own and named by the array's name without an index, its text kept with
// the blanks around it, hence the two spaces in "demo_packet =  0x100". Declarations inside a
// function, an initializer on the next line, and several declarations in one source are all
// covered.
INSTANTIATE_TEST_SUITE_P(
    Declarations, COutside,
    ::testing::Values(
        // Sums, arrays, storage keywords and local initializations.
        LineCase{"const int8_t __code s = -90 + 64;", {}},
        LineCase{"const int8_t __code s = -90 - 64;", {"s = -90 - 64: outside int8_t"}},
        // Each element is described as written, blanks and all.
        LineCase{"const uint8_t __code demo_packet[] =  { 0x01, 0xFF, 0x100, 255, -1 };",
                 {"demo_packet =  0x100: outside uint8_t", "demo_packet =  -1 : outside uint8_t"}},
        LineCase{"const uint8_t __code t[4] = {0x00,0x100};", {"t = 0x100: outside uint8_t"}},
        LineCase{"uint8_t __xdata x = 300;", {"x = 300: outside uint8_t"}},
        LineCase{"const uint8_t __code __xdata y = 300;", {"y = 300: outside uint8_t"}},
        LineCase{"void f(void) {\n\tint16_t local = 40000;\n}", {"local = 40000: outside int16_t"}},
        LineCase{"const uint8_t __code m =\n    300;", {"m = 300: outside uint8_t"}},
        LineCase{"const uint8_t __code p = 1;\nconst uint8_t __code q = 256;\n"
                 "const int8_t __code r = -200;",
                 {"q = 256: outside uint8_t", "r = -200: outside int8_t"}}));

// Suffixes, macro names, products, casts, types it does not know, an extern without an
// initializer, a struct initializer, a type name inside a longer word, "==" and a declaration
// without its semicolon all produce no message, even where the value would be out of range.
INSTANTIATE_TEST_SUITE_P(
    NotLookedAt, COutside,
    ::testing::Values(
        // Initializers that are no sums of numbers, and types that it does not know.
        LineCase{"const uint8_t __code u = 300U;", {}},
        LineCase{"const uint32_t __code freqinc = FREQINC;", {}},
        LineCase{"const uint32_t __code freqstart = FREQSTART * FREQINC;", {}},
        LineCase{"const uint8_t __code v = (uint8_t)300;", {}},
        LineCase{"const int x = 99999;", {}}, LineCase{"const uint64_t __code w = -1;", {}},
        LineCase{"const char __code k = 300;", {}},
        LineCase{"extern const uint8_t __code framing_counter_pos;", {}},
        LineCase{"const struct qmradio_address __code remoteaddr = { { 0x100 } };", {}},
        LineCase{"xuint8_t z = 300;", {}}, LineCase{"uint8_t z == 300;", {}},
        LineCase{"const uint8_t __code unterminated = 300", {}}));

// Declarations by their types, struct constants by the members of the struct's definition in
// the header, and register assignments by the type of the header's address macro; names that
// are neither, and values that are no numbers, are not taken.
TEST(FirmwareIntegers, EachIntegerWithTheTypeThatHoldsIt) {
    // The struct gives the type and length of each member; REG's address cast makes R_ONE's type
    // uint8_t, while HOST_REG carries no type, so per the expectation R_HOST gives nothing.
    const std::string header =
        "struct addr_mask {\n    uint8_t addr[2];\n    int16_t mask[1];\n};\n"
        "#define REG(a) (*(volatile uint8_t __xdata*)(0x4000 + (a)))\n"
        "#define HOST_REG(a) (host_regs[a])\n"
        "#define R_ONE REG(0x010)\n#define R_HOST HOST_REG(0x011)\n";
    // The trailing comment on period is not part of its value; named is skipped because FREQINC is
    // no number. local's members map to 0x32 = 50, 0x34 = 52 and -5, and R_ONE = 0xAB gives 171;
    // R_HOST and the undeclared "other" are expected to be absent.
    const std::string source = "const uint16_t __code period = 41943; // 65535ms\n"
                               "const int8_t __code busy = -90 + 64;\n"
                               "const uint8_t __code list[2] = { 0x01, 7 };\n"
                               "const uint32_t __code named = FREQINC;\n"
                               "const struct addr_mask __code local = {\n\t{ 0x32, 0x34},\n"
                               "\t{ -5}\n};\n"
                               "void f(void)\n{\n\tR_ONE = 0xAB;\n\tR_HOST = 0x01;\n"
                               "\tother = 3;\n}\n";
    // Flattens each found integer into "name type value" so the whole list can be matched as
    // strings.
    const auto described = [](const std::vector<CInteger>& found) {
        std::vector<std::string> d;
        for (const CInteger& i : found)
            d.push_back(i.name + " " + i.type + " " + std::to_string(i.value));
        return d;
    };
    // ElementsAre fixes the order: source order, with array elements and struct members indexed
    // within their declaration.
    EXPECT_THAT(described(firmware_integers(source, header)),
                ::testing::ElementsAre("period uint16_t 41943", "busy int8_t -26",
                                       "list[0] uint8_t 1", "list[1] uint8_t 7",
                                       "local.addr[0] uint8_t 50", "local.addr[1] uint8_t 52",
                                       "local.mask[0] int16_t -5", "R_ONE uint8_t 171"));
}

// "[extern ]<type> <name>[[]][ = <init>] (<base>, file|local)"
std::string describe(const testsupport::CDeclaration& d) {
    // The initializer appears only when present, exactly as the reader kept it, and base is the
    // type without const or storage keywords, as the expectations below show.
    return (d.is_extern ? "extern " : "") + d.type + " " + d.name + (d.array ? "[]" : "") +
           (d.init ? " = " + *d.init : "") + " (" + d.base +
           (d.file_scope ? ", file)" : ", local)");
}

// A source text and the describe() strings expected for each declaration found, in source order.
struct DeclarationCase {
    const char* source;
    std::vector<std::string> found;
};

void PrintTo(const DeclarationCase& c, std::ostream* os) {
    *os << c.source;
}

class CDeclarations : public ::testing::TestWithParam<DeclarationCase> {};

// Each found declaration is described and the list is matched in order against the expected one.
TEST_P(CDeclarations, FindsEachObjectWithItsTypeArrayAndScope) {
    std::vector<std::string> found;
    for (const auto& d : c_declarations(GetParam().source))
        found.push_back(describe(d));
    EXPECT_THAT(found, ::testing::ElementsAreArray(GetParam().found));
}

// An array's size is dropped to "[]". The blanks between words collapse to one, but the
// initializer keeps its own, so "5 ;" becomes "5  (". A struct type's base includes "struct"; an
// extern declaration and its definition are listed separately. Members and function locals are
// local, and later declarations are file-scope again. xuint8_t, functions, parameters, casts and
// int are not taken.
INSTANTIATE_TEST_SUITE_P(
    Sources, CDeclarations,
    ::testing::Values(
        DeclarationCase{"extern const uint8_t __code a[];",
                        {"extern const uint8_t __code a[] (uint8_t, file)"}},
        DeclarationCase{"extern const uint8_t __code demo_packet[3];",
                        {"extern const uint8_t __code demo_packet[] (uint8_t, file)"}},
        DeclarationCase{"uint8_t __xdata b[3];", {"uint8_t __xdata b[] (uint8_t, file)"}},
        DeclarationCase{"const int8_t __code c = 0xF7 + 64;",
                        {"const int8_t __code c = 0xF7 + 64 (int8_t, file)"}},
        // Blanks between the words count once; the initializer is kept as written.
        DeclarationCase{"const  uint16_t\t__code\n d =  5 ;",
                        {"const uint16_t __code d = 5  (uint16_t, file)"}},
        DeclarationCase{"const uint8_t __code __xdata e = 1;",
                        {"const uint8_t __code __xdata e = 1 (uint8_t, file)"}},
        DeclarationCase{"extern const struct qmradio_address_mask __code localaddr;\n"
                        "const struct qmradio_address_mask __code localaddr = {\n\t{ 0x01},\n"
                        "\t{ 0x02}\n};",
                        {"extern const struct qmradio_address_mask __code localaddr "
                         "(struct qmradio_address_mask, file)",
                         "const struct qmradio_address_mask __code localaddr = {\n\t{ 0x01},\n"
                         "\t{ 0x02}\n} (struct qmradio_address_mask, file)"}},
        // Within a function or a struct a declaration is local; after it, at file scope again.
        DeclarationCase{
            "int32_t f(int32_t x)\n{\n\tint32_t r;\n\treturn r;\n}\n"
            "const uint32_t __code g = 1;",
            {"int32_t r (int32_t, local)", "const uint32_t __code g = 1 (uint32_t, file)"}},
        DeclarationCase{
            "struct s {\n\tuint8_t addr[4];\n};\nextern uint8_t __xdata h;",
            {"uint8_t addr[] (uint8_t, local)", "extern uint8_t __xdata h (uint8_t, file)"}},
        // Declarations without a blank between them, and a type name that is part of a longer
        // name.
        DeclarationCase{
            "uint8_t __xdata p;uint16_t __xdata q;xuint8_t r;",
            {"uint8_t __xdata p (uint8_t, file)", "uint16_t __xdata q (uint16_t, file)"}},
        // Functions, parameters, casts and other types are no objects of these types.
        DeclarationCase{"int32_t qmradio_conv_freq_fromhz(int32_t f);", {}},
        DeclarationCase{"__reentrantb void m(uint8_t __xdata* pkt, uint8_t offs, uint8_t cnt);",
                        {}},
        DeclarationCase{"x = (uint8_t)3;", {}}, DeclarationCase{"const int i = 1;", {}}));

} // namespace
