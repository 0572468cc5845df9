/*
 * Reads the scene's and the images' coordinate files, one point per line as two numbers around a
 * single ';', and writes such files back. Each parser first rejects a file that was not read or is
 * wrongly encoded, and one with more lines than kMaxPointsPerFile. It then decodes line by line
 * and stops at the first faulty line, naming its place. Image points are corrected through the
 * camera's correction table as they are read, x against the centre's x and y against its y.
 * ReadScenePoints and ReadImagePoints run the same parsers and copy what was read into a VT_Points
 * list.
 */
#include "datafiles/coordinate_files.h"

#include "datafiles/correction_table.h"
#include "datafiles/data_limits.h"
#include "datafiles/line_text.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

namespace kavo {
namespace {

const char* const kSceneFailed = "Ошибка чтения файла сцены!";
const char* const kImageFailed = "Ошибка чтения файла координат точек изображения!";

// Why the file cannot be read as a coordinate file at all: not read, or not Windows-1251 text.
std::string unreadable(const FileBytes& file) {
  // An empty string means the file can be parsed; a read error comes as the reader gave it, an
  // encoding problem with the path before it.
  if (!file.ok) {
    return file.error;
  }
  const std::string problem = encodingProblem(file.bytes);
  return problem.empty() ? std::string() : file.path + ": " + problem;
}

std::string tooManyPoints(const std::string& path, std::size_t lines) {
  return path + ": строк " + std::to_string(lines) + ", а точек в файле координат может быть не больше " +
         std::to_string(kMaxPointsPerFile);
}

void addPoint(VT_Points& target, double x, double y) {
  // The point stays in the unique_ptr until Add returns, so a throw from Add frees it rather than
  // leaking it.
  auto point = std::make_unique<VT_Point>(x, y);
  target.Add(point.get());
  (void)point.release(); // the list owns it now
}

} // namespace

// Exactly one ';' is allowed: "1;2;3" fails at the second one before any number is parsed. why
// carries numberOrReason's reason, prefixed with which number failed.
std::optional<CoordinatePair> readPointLine(const std::string& line, char decimalSeparator,
                                            std::string& why) {
  if (line.empty()) {
    why = "строка пуста";
    return std::nullopt;
  }
  const std::size_t semicolon = line.find(';');
  if (semicolon == std::string::npos) {
    why = "в " + quoted(line) + " нет «;» между двумя числами";
    return std::nullopt;
  }
  if (line.find(';', semicolon + 1) != std::string::npos) {
    why = "в " + quoted(line) + " вторая «;»";
    return std::nullopt;
  }
  const std::string_view text(line);
  const auto first = numberOrReason(text.substr(0, semicolon), decimalSeparator, why);
  if (!first) {
    why = "первое число: " + why;
    return std::nullopt;
  }
  const auto second = numberOrReason(text.substr(semicolon + 1), decimalSeparator, why);
  if (!second) {
    why = "второе число: " + why;
    return std::nullopt;
  }
  return CoordinatePair{*first, *second};
}

std::string pointLine(double first, double second, char decimalSeparator) {
  // The numbers are written in the given decimal separator with " ; " between them.
  return formatGeneral(first, decimalSeparator) + " ; " + formatGeneral(second, decimalSeparator);
}

std::string writeCoordinateFile(const std::string& path, const std::vector<CoordinatePair>& points,
                                char decimalSeparator) {
  // Every point is checked before anything is written, so a NaN or an infinity leaves the file
  // untouched and returns its line's place; otherwise the result is what saveLines returns.
  std::vector<std::string> lines;
  lines.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CoordinatePair& p = points[i];
    if (!std::isfinite(p.first) || !std::isfinite(p.second)) {
      return lineAt(path, i) + pointLine(p.first, p.second, decimalSeparator) +
             " не прочитается: числа должны быть конечными";
    }
    lines.push_back(pointLine(p.first, p.second, decimalSeparator));
  }
  return saveLines(path, lines);
}

ReadStatus parseScenePoints(const FileBytes& file, std::vector<CoordinatePair>& points,
                            char decimalSeparator) {
  // Cleared first, so on failure points hold only the lines before the faulty one.
  points.clear();
  if (const std::string problem = unreadable(file); !problem.empty()) {
    return ReadStatus::failure(kSceneFailed, problem);
  }
  const std::string& path = file.path;
  const std::size_t lineTotal = countLines(file.bytes);
  if (lineTotal > kMaxPointsPerFile) {
    return ReadStatus::failure(kSceneFailed, tooManyPoints(path, lineTotal));
  }
  // The count is capped before reserving, so no file reserves room for more than kMaxPointsPerFile
  // points.
  points.reserve(lineTotal);
  // Lines are decoded as they are read: a faulty line ends the read with nothing after it decoded.
  LineCursor cursor(file.bytes);
  std::string line;
  for (std::size_t i = 0; cursor.next(line); ++i) {
    std::string why;
    const auto pair = readPointLine(line, decimalSeparator, why);
    if (!pair) {
      return ReadStatus::failure(kSceneFailed, lineAt(path, i) + why);
    }
    points.push_back(*pair);
  }
  return ReadStatus::success();
}

ReadStatus parseImagePoints(const FileBytes& file, std::vector<CoordinatePair>& points,
                            const std::vector<std::string>& table, double imageCentreX, double imageCentreY,
                            char decimalSeparator) {
  points.clear();
  if (const std::string problem = unreadable(file); !problem.empty()) {
    return ReadStatus::failure(kImageFailed, problem);
  }
  const std::string& path = file.path;
  const std::size_t lineTotal = countLines(file.bytes);
  if (lineTotal > kMaxPointsPerFile) {
    return ReadStatus::failure(kImageFailed, tooManyPoints(path, lineTotal));
  }
  points.reserve(lineTotal);
  // The table is read once for all the points, each range line when a point first reaches it.
  PreparedCorrection correction(table, decimalSeparator);
  // Lines are decoded as they are read: a faulty line ends the read with nothing after it decoded.
  LineCursor cursor(file.bytes);
  std::string line;
  for (std::size_t i = 0; cursor.next(line); ++i) {
    std::string why;
    const auto pair = readPointLine(line, decimalSeparator, why);
    if (!pair) {
      return ReadStatus::failure(kImageFailed, lineAt(path, i) + why);
    }
    // A correction failure names its axis after the line's place, and no later line is read.
    const auto x = correction.correctX(pair->first, imageCentreX, why);
    if (!x) {
      return ReadStatus::failure(kImageFailed, lineAt(path, i) + "коррекция x: " + why);
    }
    const auto y = correction.correctY(pair->second, imageCentreY, why);
    if (!y) {
      return ReadStatus::failure(kImageFailed, lineAt(path, i) + "коррекция y: " + why);
    }
    points.push_back(CoordinatePair{*x, *y});
  }
  return ReadStatus::success();
}

namespace {

// The points read so far go into the list, also those before a failing line.
ReadStatus intoList(const ReadStatus& status, const std::vector<CoordinatePair>& points, VT_Points& target) {
  for (const CoordinatePair& p : points) {
    addPoint(target, p.first, p.second);
  }
  return status;
}

} // namespace

ReadStatus ReadScenePoints(const std::string& path, VT_Points& target, char decimalSeparator) {
  // Emptied before reading, so after a failed read the list holds only the points before the
  // faulty line.
  target.Clear();
  std::vector<CoordinatePair> points;
  return intoList(parseScenePoints(readFileBytes(path, kMaxCoordinateFileBytes), points, decimalSeparator),
                  points, target);
}

ReadStatus ReadImagePoints(const std::string& path, VT_Points& target, const std::vector<std::string>& table,
                           double imageCentreX, double imageCentreY, char decimalSeparator) {
  // As ReadScenePoints, with the image's correction applied to every point before it enters the
  // list.
  target.Clear();
  std::vector<CoordinatePair> points;
  return intoList(
      parseImagePoints(readFileBytes(path), points, table, imageCentreX, imageCentreY, decimalSeparator),
      points, target);
}

} // namespace kavo
