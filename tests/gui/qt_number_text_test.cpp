// Numbers of numeric controls as text and back, in the C locale whatever the desktop's.
#include "gui_fixture.h"
#include "platform/qt/number_text.h"

#include <QLocale>

namespace guitest {
namespace {

using qtfe::NumberFormat;
using uir::Format;
using uir::ValueType;

// A value, the control's format and the exact text it must show.
struct Shown {
    double value;
    NumberFormat format;
    const char* text;
};

// A desktop with a decimal comma and group separators.
class GermanDesktop : public ::testing::Test {
  protected:
    // Every test starts with a decimal comma and group separators as the default locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Restored so that later tests see the C locale.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

class FormatTest : public GermanDesktop, public ::testing::WithParamInterface<Shown> {};

TEST_P(FormatTest, ShowsTheValueInTheControlsFormat) {
    EXPECT_EQ(qtfe::format_number(GetParam().value, GetParam().format).toStdString(),
              GetParam().text);
}

// 1234567.26 shows as "1234567.3", with neither comma nor group separator; hex shows the value at
// the type's width: -1 as Int is "FFFFFFFF", -2 as SChar is "FE", a UChar 0x0C is "0C", while an
// Int 24 is "18".
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(Shown{868.3, {ValueType::Double, Format::Decimal, 4}, "868.3000"},
                      Shown{1234567.26, {ValueType::Double, Format::Decimal, 1}, "1234567.3"},
                      Shown{-90, {ValueType::Int, Format::Decimal, 3}, "-90"},
                      Shown{0xFFFFFFFF, {ValueType::UInt, Format::Hex}, "FFFFFFFF"},
                      Shown{-1, {ValueType::Int, Format::Hex}, "FFFFFFFF"},
                      Shown{0x0C, {ValueType::UChar, Format::Hex}, "0C"},
                      Shown{-2, {ValueType::SChar, Format::Hex}, "FE"},
                      Shown{24, {ValueType::Int, Format::Hex}, "18"}));

// std::nullopt means that the text is rejected.
struct Typed {
    const char* text;
    NumberFormat format;
    std::optional<double> value;
};

class ParseTest : public GermanDesktop, public ::testing::WithParamInterface<Typed> {};

TEST_P(ParseTest, ReadsTheValueOfTheControlsType) {
    const Typed& t = GetParam();
    EXPECT_EQ(qtfe::parse_number(t.text, t.format), t.value) << t.text;
}

// Spaces around a number and an exponent are accepted, while commas, "inf" and empty text are not;
// a fraction is rejected for Int, and UChar 300 stays 300, but hex takes "0x" and lower case, caps
// "1FF" at 255 for UChar, reads "FF" as -1 for SChar and rejects a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(Typed{" 12.5 ", {ValueType::Double}, 12.5},
                      Typed{"1e3", {ValueType::Double}, 1000.0},
                      Typed{"12,5", {ValueType::Double}, std::nullopt},
                      Typed{"1.234,5", {ValueType::Double}, std::nullopt},
                      Typed{"inf", {ValueType::Double}, std::nullopt},
                      Typed{"", {ValueType::Double}, std::nullopt},
                      Typed{"-96", {ValueType::SChar}, -96.0},
                      Typed{"300", {ValueType::UChar}, 300.0}, // the model saturates it
                      Typed{"2.5", {ValueType::Int}, std::nullopt},
                      Typed{"ffffffff", {ValueType::UInt, Format::Hex}, 4294967295.0},
                      Typed{"0x1A", {ValueType::UChar, Format::Hex}, 26.0},
                      Typed{"1FF", {ValueType::UChar, Format::Hex}, 255.0},
                      Typed{"FF", {ValueType::SChar, Format::Hex}, -1.0},
                      Typed{"FFFFFFFF", {ValueType::Int, Format::Hex}, -1.0},
                      Typed{"12G", {ValueType::Int, Format::Hex}, std::nullopt},
                      Typed{"-1", {ValueType::UInt, Format::Hex}, std::nullopt}));

} // namespace
} // namespace guitest
