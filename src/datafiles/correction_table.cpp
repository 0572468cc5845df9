#include "datafiles/correction_table.h"

#include "datafiles/line_text.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

namespace kavo {
namespace {

constexpr std::size_t kMaxCoefficients = 10;

// One polynomial of a range line: coefficients of the powers 0, 1, ... and of -1, -2, ...
struct Polynomial {
  double positive[kMaxCoefficients] = {};
  std::size_t positiveCount = 0;
  double negative[kMaxCoefficients] = {};
  std::size_t negativeCount = 0;
};

std::string tableLine(std::size_t index) {
  return "таблица коррекции, строка " + std::to_string(index + 1) + ": ";
}

// Reads the space-separated tokens of one range line. Every token must be followed by a space, and
// the scanner never reads past the end of the line. A read that fails gives nothing (or false) and
// fault() says what was wrong, naming the line; a line is read no further after its first fault.
class RangeScanner {
public:
  RangeScanner(std::string_view line, std::size_t index, char separator)
      : line_(line), index_(index), separator_(separator) {}

  std::optional<std::string_view> token() {
    const std::size_t space = pos_ < line_.size() ? line_.find(' ', pos_) : std::string_view::npos;
    if (space == std::string_view::npos) {
      const std::string_view rest = pos_ < line_.size() ? line_.substr(pos_) : std::string_view();
      fail(rest.empty() ? "строка кончается там, где ожидаются значение и пробел"
                        : "строка кончается после " + quoted(rest) + ", а ожидается пробел");
      return std::nullopt;
    }
    const std::string_view text = line_.substr(pos_, space - pos_);
    pos_ = space + 1;
    return text;
  }

  std::optional<double> number() {
    const auto text = token();
    if (!text) {
      return std::nullopt;
    }
    std::string why;
    const auto value = numberOrReason(*text, separator_, why);
    if (!value) {
      fail(text->empty() ? "пустое значение (лишний пробел)" : why);
      return std::nullopt;
    }
    return value;
  }

  // Moves to the coefficients after the first occurrence of the letter; one space may follow it.
  bool startAfter(char letter) {
    const std::size_t at = line_.find(letter);
    if (at == std::string_view::npos) {
      fail(std::string("нет «") + letter + "»");
      return false;
    }
    pos_ = at + 1;
    if (pos_ < line_.size() && line_[pos_] == ' ') {
      ++pos_;
    }
    return true;
  }

  // Reads coefficients up to the token whose last character is the end mark.
  bool group(double (&into)[kMaxCoefficients], std::size_t& count, char endMark, const char* what) {
    for (;;) {
      const auto text = token();
      if (!text) {
        return false;
      }
      if (!text->empty() && text->back() == endMark) {
        return true;
      }
      if (count == kMaxCoefficients) {
        fail(std::string("больше 10 коэффициентов ") + what);
        return false;
      }
      std::string why;
      const auto value = numberOrReason(*text, separator_, why);
      if (!value) {
        fail((text->empty() ? std::string("пустое значение (лишний пробел)") : why) +
             " среди коэффициентов " + what + " (они кончаются знаком «" + endMark + "»)");
        return false;
      }
      into[count++] = *value;
    }
  }

  const std::string& fault() const { return fault_; }

private:
  // Keeps what was wrong, naming the line.
  void fail(const std::string& why) { fault_ = tableLine(index_) + why; }

  std::string_view line_;
  std::size_t index_;
  char separator_;
  std::size_t pos_ = 0;
  std::string fault_;
};

struct Bounds {
  double xmin, ymin, xmax, ymax;
};

bool readBounds(RangeScanner& scanner, Bounds& b) {
  double* const values[] = {&b.xmin, &b.ymin, &b.xmax, &b.ymax};
  for (double* value : values) {
    const auto read = scanner.number();
    if (!read) {
      return false;
    }
    *value = *read;
  }
  return true;
}

// Both polynomials of a matching line are read, so a line is never used half-understood.
bool readPolynomials(RangeScanner& scanner, Polynomial& x, Polynomial& y) {
  return scanner.startAfter('X') && scanner.group(x.positive, x.positiveCount, '-', "при x^0, x^1, ...") &&
         scanner.group(x.negative, x.negativeCount, 'Y', "при x^-1, x^-2, ...") && scanner.startAfter('Y') &&
         scanner.group(y.positive, y.positiveCount, '-', "при y^0, y^1, ...") &&
         scanner.group(y.negative, y.negativeCount, ';', "при y^-1, y^-2, ...");
}

// Sums the terms in the order of the table: a0·v^0 + a1·v^1 + ... + b1·v^-1 + ...
std::optional<double> evaluate(const Polynomial& p, double v, const char* name, std::size_t index,
                               std::string& why) {
  if (v == 0.0 && p.negativeCount > 0) {
    why = tableLine(index) + "измеренный " + name + " равен 0, а в этом диапазоне есть отрицательные степени";
    return std::nullopt;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < p.positiveCount; ++i) {
    sum += p.positive[i] * std::pow(v, static_cast<double>(i));
  }
  for (std::size_t i = 0; i < p.negativeCount; ++i) {
    sum += p.negative[i] * std::pow(v, -static_cast<double>(i + 1));
  }
  if (!std::isfinite(sum)) {
    why = tableLine(index) + "коррекция измеренного " + name + " не даёт конечного числа";
    return std::nullopt;
  }
  return sum;
}

std::string shown(double v, char separator) {
  return formatGeneral(v, separator);
}

} // namespace

// Both polynomials of a range line, or why they do not read.
struct PreparedCorrection::Polynomials {
  Polynomial x, y;
  std::string fault;
};

// A range line as far as corrections have needed it: its bounds (or why they do not read) and, once
// a value fell inside them, its polynomials.
struct PreparedCorrection::Range {
  Bounds bounds{};
  std::string boundsFault;
  std::unique_ptr<Polynomials> polynomials;
};

PreparedCorrection::PreparedCorrection(const std::vector<std::string>& table, char decimalSeparator)
    : table_(table), separator_(decimalSeparator) {}

PreparedCorrection::~PreparedCorrection() = default;

const PreparedCorrection::Range& PreparedCorrection::range(std::size_t n) {
  // Lines are reached in order, so the lines read so far are always lines 1 .. ranges_.size().
  while (ranges_.size() < n) {
    const std::size_t index = ranges_.size() + 1;
    Range read;
    RangeScanner scanner(table_[index], index, separator_);
    if (!readBounds(scanner, read.bounds)) {
      read.boundsFault = scanner.fault();
    }
    ranges_.push_back(std::move(read));
  }
  return ranges_[n - 1];
}

const PreparedCorrection::Polynomials& PreparedCorrection::polynomials(std::size_t n) {
  Range& line = ranges_[n - 1];
  if (!line.polynomials) {
    auto read = std::make_unique<Polynomials>();
    // The coefficients are read after the bounds, as a line is always read.
    RangeScanner scanner(table_[n], n, separator_);
    Bounds bounds{};
    if (!readBounds(scanner, bounds) || !readPolynomials(scanner, read->x, read->y)) {
      read->fault = scanner.fault();
    }
    line.polynomials = std::move(read);
  }
  return *line.polynomials;
}

// Finds the first range line whose bounds for the chosen axis hold the value and evaluates its
// polynomial for that axis. Line 1 is always examined.
std::optional<double> PreparedCorrection::correct(double v, bool isX, std::string& why) {
  const char* name = isX ? "x" : "y";
  if (table_.size() < 2) {
    why = "в таблице коррекции нет строк диапазонов (в ней " + lineCount(table_.size()) + ")";
    return std::nullopt;
  }
  for (std::size_t n = 1; n < table_.size(); ++n) {
    const Range& line = range(n);
    if (!line.boundsFault.empty()) {
      why = line.boundsFault;
      return std::nullopt;
    }
    const Bounds& b = line.bounds;
    const bool inside = isX ? (b.xmin <= v && v <= b.xmax) : (b.ymin <= v && v <= b.ymax);
    if (!inside) {
      continue;
    }
    const Polynomials& p = polynomials(n);
    if (!p.fault.empty()) {
      why = p.fault;
      return std::nullopt;
    }
    return evaluate(isX ? p.x : p.y, v, name, n, why);
  }
  // An uncovered point would otherwise enter every quadruple with a made-up coordinate.
  why = std::string("измеренный ") + name + " = " + shown(v, separator_) +
        " не лежит ни в одном диапазоне таблицы коррекции";
  return std::nullopt;
}

std::optional<double> PreparedCorrection::correctX(double x, double imageCentreX, std::string& why) {
  const auto corrected = correct(x, true, why);
  if (!corrected) {
    return std::nullopt;
  }
  const double result = *corrected - imageCentreX;
  if (!std::isfinite(result)) {
    why = "исправленный x для измеренного x = " + shown(x, separator_) + " не конечное число";
    return std::nullopt;
  }
  return result;
}

std::optional<double> PreparedCorrection::correctY(double y, double imageCentreY, std::string& why) {
  if (table_.empty()) {
    why = "таблица коррекции пуста: в строке 1 должен быть вертикальный масштаб";
    return std::nullopt;
  }
  if (!scaleRead_) {
    scale_ = numberOrReason(table_[0], separator_, scaleFault_);
    scaleRead_ = true;
  }
  if (!scale_) {
    why = tableLine(0) + "вертикальный масштаб: " + scaleFault_;
    return std::nullopt;
  }
  const double k = *scale_;
  if (k == 0.0) {
    why = tableLine(0) + "вертикальный масштаб равен 0";
    return std::nullopt;
  }
  const auto q = correct(y, false, why);
  if (!q) {
    return std::nullopt;
  }
  const double result = imageCentreY / k - *q / k;
  if (!std::isfinite(result)) {
    why = "исправленный y для измеренного y = " + shown(y, separator_) + " не конечное число";
    return std::nullopt;
  }
  return result;
}

namespace {

// A prepared correction's value, or its failure thrown as a CorrectionError.
double valueOrThrow(const std::optional<double>& value, const std::string& why) {
  if (!value) {
    throw CorrectionError(why);
  }
  return *value;
}

} // namespace

double CorrectX(double x, const std::vector<std::string>& table, double imageCentreX, char decimalSeparator) {
  std::string why;
  return valueOrThrow(PreparedCorrection(table, decimalSeparator).correctX(x, imageCentreX, why), why);
}

double CorrectY(double y, const std::vector<std::string>& table, double imageCentreY, char decimalSeparator) {
  std::string why;
  return valueOrThrow(PreparedCorrection(table, decimalSeparator).correctY(y, imageCentreY, why), why);
}

std::optional<double> correctionVerticalScale(const std::vector<std::string>& table, char decimalSeparator) {
  if (table.empty()) {
    return std::nullopt;
  }
  return parseNumber(table[0], decimalSeparator);
}

std::vector<std::string> undistortedCorrectionTable(double imageWidth, double imageHeight,
                                                    char decimalSeparator) {
  const auto number = [decimalSeparator](double v) { return formatGeneral(v, decimalSeparator); };
  return {"1", number(-imageWidth) + " " + number(-imageHeight) + " " + number(2 * imageWidth) + " " +
                   number(2 * imageHeight) + " X 0 1 - Y 0 1 - ; без искажений"};
}

std::string writeUndistortedCorrectionTable(const std::string& path, double imageWidth, double imageHeight,
                                            char decimalSeparator) {
  // Twice the size must still be finite, or the range's bounds would not read back.
  if (!(imageWidth > 0.0) || !(imageHeight > 0.0) || !std::isfinite(2 * imageWidth) ||
      !std::isfinite(2 * imageHeight)) {
    return path + ": размер изображения " + formatGeneral(imageWidth, decimalSeparator) + " × " +
           formatGeneral(imageHeight, decimalSeparator) + " не положительные конечные числа";
  }
  return saveLines(path, undistortedCorrectionTable(imageWidth, imageHeight, decimalSeparator));
}

} // namespace kavo
