/*
 * Reads and writes numbers as text with a chosen decimal separator. parseNumber respells the text
 * for from_chars and turns underflow into a signed zero. parseInteger adds up digits in a long
 * long. roundToSignificant takes digits and an exponent from to_chars scientific output.
 * formatGeneral uses that result to choose between mantissaDigits with an E exponent and
 * plainDigits, and formatFixed swaps the separator into fixed output.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace kavo {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Only the space character is trimmed; a tab stays and makes parsing fail.
std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

} // namespace

std::optional<double> parseNumber(std::string_view text, char decimalSeparator) {
  text = trimSpaces(text);
  // The same number spelled for from_chars: '.' separator, no '+'. The spelling is never longer than
  // the text, so a number of ordinary length is spelled on the stack and reading it allocates nothing.
  char shortSpelling[128];
  std::string longSpelling;
  char* spelling = shortSpelling;
  if (text.size() > sizeof shortSpelling) {
    longSpelling.resize(text.size());
    spelling = longSpelling.data();
  }
  std::size_t length = 0;
  const auto spell = [spelling, &length](char c) { spelling[length++] = c; };
  std::size_t pos = 0;
  // A '+' is dropped and a '-' kept, since from_chars takes no '+'.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') {
      spell('-');
    }
    ++pos;
  }
  int mantissaDigits = 0;
  bool separatorSeen = false;
  // A second separator ends the mantissa, so "1.2.3" with '.' stops at the second '.' and fails
  // the end check below.
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigit(c)) {
      ++mantissaDigits;
      spell(c);
    } else if (c == decimalSeparator && !separatorSeen) {
      separatorSeen = true;
      spell('.');
    } else {
      break;
    }
  }
  // Rejects "", "-" and a lone separator; ".5" passes with one digit.
  if (mantissaDigits == 0) {
    return std::nullopt;
  }
  // The exponent needs at least one digit, so "1E" and "1E+" fail.
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    spell('e');
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      spell(text[pos]);
      ++pos;
    }
    int exponentDigits = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
      spell(text[pos]);
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return std::nullopt;
    }
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  const std::string_view normal(spelling, length);
  double value = 0.0;
  const char* first = normal.data();
  const char* last = normal.data() + normal.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last) {
    return std::nullopt;
  }
  // Example "1E-400": the mantissa "1" has its point at 1 and its first significant digit at 0, so
  // the magnitude is 1 - 400 = -399 and the result is zero. "1E400" gives 401 and fails.
  if (error == std::errc::result_out_of_range) {
    // Too small reads as zero; too large is not a number we keep. The order of magnitude is the
    // position of the first significant digit against the separator plus the written exponent.
    const std::size_t e = normal.find('e');
    const std::string_view mantissa(normal.data(), e == std::string_view::npos ? normal.size() : e);
    const std::size_t point =
        mantissa.find('.') == std::string_view::npos ? mantissa.size() : mantissa.find('.');
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    long long magnitude = static_cast<long long>(point) - static_cast<long long>(firstSignificant);
    if (e != std::string_view::npos) {
      const std::string_view exponentText(normal.data() + e + 1, normal.size() - e - 1);
      long long written = 0;
      for (const char c : exponentText) {
        // Digits beyond the cap are ignored, so a very long exponent cannot overflow; its sign
        // still decides tiny or huge.
        if (isDigit(c) && written < 100000) {
          written = written * 10 + (c - '0');
        }
      }
      magnitude += exponentText.front() == '-' ? -written : written;
    }
    const bool tiny = magnitude < 0;
    if (!tiny) {
      return std::nullopt;
    }
    // The sign survives: "-1E-400" reads as -0.0.
    return normal.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc{}) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> parseInteger(std::string_view text) {
  text = trimSpaces(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign with no digits fails.
  if (text.empty()) {
    return std::nullopt;
  }
  long long magnitude = 0;
  for (const char c : text) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + (c - '0');
    // Stopping just past INT_MAX + 1 keeps the long long from overflowing and still lets
    // "-2147483648" through, while "2147483648" fails below.
    if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1) {
      return std::nullopt;
    }
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

SignificantDigits roundToSignificant(double value, int significant) {
  char buffer[64];
  // Precision significant - 1 in scientific form gives significant digits: 1234.5 with 3 gives
  // "1.23e+03", so the digits are "123" and the exponent is 3.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, significant - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = text.find('e');
  SignificantDigits rounded;
  for (const char c : text.substr(0, e)) {
    if (isDigit(c)) {
      rounded.digits.push_back(c);
    }
  }
  // 100 gives "1.00e+02", which becomes the digits "1" with exponent 2; one digit is always kept.
  while (rounded.digits.size() > 1 && rounded.digits.back() == '0') {
    rounded.digits.pop_back();
  }
  // from_chars for an int takes no leading '+', so it is skipped.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  rounded.exponent);
  return rounded;
}

std::string formatGeneral(double value, char decimalSeparator) {
  // Also catches -0.0, which compares equal to 0.0.
  if (value == 0.0) {
    return "0";
  }
  if (std::isnan(value)) {
    return "NAN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "INF" : "-INF";
  }
  const SignificantDigits rounded = roundToSignificant(value, 15);
  const int exponent = rounded.exponent; // value = d.ddd × 10^exponent

  std::string out = value < 0 ? "-" : "";
  const int pointExponent = exponent + 1; // value = 0.ddd × 10^pointExponent
  // Example 1e-5 has exponent -5 and pointExponent -4, so it becomes "1E-5"; 0.001 has
  // pointExponent -2 and stays "0.001"; 1e15 has pointExponent 16 and becomes "1E15".
  if (pointExponent > 15 || pointExponent < -3) {
    return out + mantissaDigits(rounded, decimalSeparator) + 'E' + std::to_string(exponent);
  }
  return out + plainDigits(rounded, decimalSeparator);
}

std::string mantissaDigits(const SignificantDigits& rounded, char decimalSeparator) {
  // Needs at least one digit, which roundToSignificant always leaves.
  std::string out(1, rounded.digits[0]);
  if (rounded.digits.size() > 1) {
    out.push_back(decimalSeparator);
    out.append(rounded.digits, 1, std::string::npos);
  }
  return out;
}

std::string plainDigits(const SignificantDigits& rounded, char decimalSeparator) {
  const std::string& digits = rounded.digits;
  std::string out;
  // Example digits "15" with exponent -3 give "0." plus two zeros plus "15", that is "0.0015".
  if (rounded.exponent < 0) {
    out.push_back('0');
    out.push_back(decimalSeparator);
    out.append(static_cast<std::size_t>(-rounded.exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto intDigits = static_cast<std::size_t>(rounded.exponent) + 1;
  // Digits "12" with exponent 3 give four integer places, "1200"; digits "12345" with exponent 1
  // give "12.345".
  if (digits.size() <= intDigits) {
    out += digits;
    out.append(intDigits - digits.size(), '0');
  } else {
    out.append(digits, 0, intDigits);
    out.push_back(decimalSeparator);
    out.append(digits, intDigits, std::string::npos);
  }
  return out;
}

std::string formatFixed(double value, char decimalSeparator, int digits) {
  // NaN and infinities take the NAN and INF spellings of formatGeneral.
  if (!std::isfinite(value)) {
    return formatGeneral(value, decimalSeparator);
  }
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  std::string out(buffer, written.ptr);
  // With digits 0 there is no point, and the text is left as written.
  const std::size_t point = out.find('.');
  if (point != std::string::npos) {
    out[point] = decimalSeparator;
  }
  return out;
}

} // namespace kavo
