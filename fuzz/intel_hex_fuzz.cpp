// libFuzzer target: the flash tool's check of Intel HEX images. An image it accepts must
// keep every promise of the check, verified here by decoding the image plainly: each
// non-empty line a record with its checksum, the end-of-file record last, data before it,
// and every data byte inside the 64 KiB code memory. Line ends in CR LF change nothing.
#include "tools/qmprog/intel_hex.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "intel hex: %s\n", what.c_str());
    std::abort();
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

int byte_at(std::string_view digits, std::size_t i) {
    const char hi = digits[2 * i];
    const char lo = digits[2 * i + 1];
    if (!std::isxdigit(static_cast<unsigned char>(hi)) ||
        !std::isxdigit(static_cast<unsigned char>(lo)))
        fail("an accepted record holds a character that is no hexadecimal digit");
    return static_cast<int>(std::stoul(std::string{hi, lo}, nullptr, 16));
}

// Decodes an accepted image and checks it; returns its count of data bytes.
std::size_t decode(std::string_view text) {
    std::size_t data = 0;
    uint64_t base = 0;
    bool eof = false;
    for (const std::string_view line : lines_of(text)) {
        if (line.empty()) continue;
        if (eof) fail("a record after the end-of-file record was accepted");
        if (line.front() != ':' || line.size() % 2 == 0 || line.size() < 11)
            fail("an accepted line is no record");
        const std::string_view digits = line.substr(1);
        std::vector<int> r;
        int sum = 0;
        for (std::size_t i = 0; i < digits.size() / 2; ++i) {
            r.push_back(byte_at(digits, i));
            sum += r.back();
        }
        if (sum % 256 != 0) fail("an accepted record has a wrong checksum");
        const std::size_t count = static_cast<std::size_t>(r[0]);
        if (r.size() != count + 5) fail("an accepted record has the wrong length");
        const uint64_t offset = static_cast<uint64_t>(r[1] * 256 + r[2]);
        switch (r[3]) {
        case 0x00:
            if (count > 0 && base + offset + count > 0x10000) fail("accepted data above 0xFFFF");
            data += count;
            break;
        case 0x01:
            eof = true;
            break;
        case 0x02:
            base = static_cast<uint64_t>(r[4] * 256 + r[5]) * 16;
            break;
        case 0x04:
            base = static_cast<uint64_t>(r[4] * 256 + r[5]) << 16;
            break;
        case 0x03:
        case 0x05:
            break;
        default:
            fail("an accepted record of unknown type");
        }
    }
    if (!eof) fail("an image without an end-of-file record was accepted");
    return data;
}

std::string with_crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qmprog::HexCheck c = qmprog::check_intel_hex(text);
    if (c.ok != c.error.empty()) fail("the verdict and the message disagree");
    if (c.ok) {
        if (c.data_bytes == 0) fail("an image without data was accepted");
        if (decode(text) != c.data_bytes) fail("the count of data bytes is wrong");
    } else if (c.error.rfind("line ", 0) == 0) {
        const std::size_t n = std::strtoul(c.error.c_str() + 5, nullptr, 10);
        if (n == 0 || n > lines_of(text).size()) fail("the message names no line of the text");
    } else if (c.error != "no end-of-file record" && c.error != "the image holds no data") {
        fail("an unexpected message: " + c.error);
    }
    // Lines already ending in CR would end in CR CR; only LF texts are compared.
    if (text.find('\r') == std::string_view::npos) {
        const qmprog::HexCheck crlf = qmprog::check_intel_hex(with_crlf(text));
        if (crlf.ok != c.ok || crlf.error != c.error || crlf.data_bytes != c.data_bytes)
            fail("CR LF line ends change the verdict");
    }
    return 0;
}
