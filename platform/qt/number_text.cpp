/*
 * Converts between numbers and text in the C locale. Integral types in hexadecimal take their own
 * width's bits, and every other case goes through decimal text.
 */
#include "platform/qt/number_text.h"

#include "platform/ui/value_conv.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qtfe {

namespace {

using uir::ValueType;

QString hex_digits(std::uint64_t u, int width = 0) {
    // Pads with zeros to width and upper-cases the digits: hex_digits(12, 2) is "0C".
    return QStringLiteral("%1").arg(u, width, 16, QLatin1Char('0')).toUpper();
}

QString format_hex(double value, ValueType type) {
    switch (type) {
    case ValueType::UChar:
        return hex_digits(ui::convert_number<std::uint8_t>(value), 2);
    case ValueType::SChar:
        // A signed char is converted in its own type, then its bits are read as unsigned: -1 gives
        // FF.
        return hex_digits(static_cast<std::uint8_t>(ui::convert_number<std::int8_t>(value)), 2);
    case ValueType::Int:
        return hex_digits(static_cast<std::uint32_t>(ui::convert_number<std::int32_t>(value)));
    case ValueType::UInt:
        return hex_digits(ui::convert_number<std::uint32_t>(value));
    default: {
        // Every other type, double among them, goes through long long and keeps a minus sign in
        // front of the magnitude.
        const long long v = ui::convert_number<long long>(value);
        // The magnitude of the most negative value still fits the unsigned type.
        return v < 0 ? "-" + hex_digits(0 - static_cast<std::uint64_t>(v)) : hex_digits(v);
    }
    }
}

std::optional<double> parse_hex(QString text, ValueType type) {
    bool negative = false;
    // Only a double takes a leading minus sign; the integral types show negatives through their
    // width's bits.
    if (type == ValueType::Double && text.startsWith('-')) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.startsWith("0x", Qt::CaseInsensitive)) text.remove(0, 2);
    // More than 16 hexadecimal digits cannot fit in 64 bits.
    if (text.isEmpty() || text.size() > 16) return std::nullopt;
    for (QChar ch : text)
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch)) return std::nullopt;
    bool ok = false;
    std::uint64_t u = text.toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    switch (type) {
    case ValueType::UChar:
        // Wider input saturates at the type's all ones. Int and SChar then read those bits as
        // signed, so "1FF" as a signed char is 0xFF, which is -1.
        return std::min<std::uint64_t>(u, 0xFF);
    case ValueType::SChar:
        return static_cast<std::int8_t>(std::min<std::uint64_t>(u, 0xFF));
    case ValueType::Int:
        return static_cast<std::int32_t>(std::min<std::uint64_t>(u, 0xFFFFFFFF));
    case ValueType::UInt:
        return std::min<std::uint64_t>(u, 0xFFFFFFFF);
    default:
        return negative ? -static_cast<double>(u) : static_cast<double>(u);
    }
}

} // namespace

QString format_number(double value, const NumberFormat& f) {
    // A non-finite value falls through to the decimal path, since it has no hexadecimal form.
    if (f.format == uir::Format::Hex && std::isfinite(value)) return format_hex(value, f.type);
    if (f.type == ValueType::Double || f.type == ValueType::None)
        return QLocale::c().toString(value, 'f', std::max(f.precision, 0));
    return QString::number(ui::convert_number<long long>(value));
}

std::optional<double> parse_number(const QString& text, const NumberFormat& f) {
    const QString t = text.trimmed();
    if (f.format == uir::Format::Hex) return parse_hex(t, f.type);
    bool ok = false;
    if (f.type == ValueType::Double || f.type == ValueType::None) {
        const double v = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        return v;
    }
    // Integral text must be a whole number: "1.5" fails toLongLong and yields nothing.
    const long long v = QLocale::c().toLongLong(t, &ok);
    if (!ok) return std::nullopt;
    return static_cast<double>(v);
}

} // namespace qtfe
