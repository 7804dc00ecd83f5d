#include "model/store/DrawnVertexValues.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a plain decimal: a sign, digits with at most one point
// among them (at least one digit), and an exponent of digits. from_chars
// alone would also take "nan", "inf" and hexadecimal digits.
bool IsDecimal(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == text.size();
}
}

std::optional<double> ReadGivenNumber(const CString& text, CString& why)
{
    std::string_view digits(text.GetString(), (size_t)text.GetLength());
    if (digits.empty()) {
        why = "No number is given.";
        return std::nullopt;
    }
    if (!IsDecimal(digits)) {
        why = "\"" + text + "\" is not a number: write digits with a point before the fraction, as 123.456.";
        return std::nullopt;
    }
    // from_chars takes no leading plus.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range || (error == std::errc() && !std::isfinite(value))) {
        why = "\"" + text + "\" is beyond the numbers a vertex can hold.";
        return std::nullopt;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        why = "\"" + text + "\" is not a number: write digits with a point before the fraction, as 123.456.";
        return std::nullopt;
    }
    return value;
}
