#pragma once
#include "core/error.h"

#include <optional>
#include <string>
#include <vector>

namespace kavo {

// A correction that cannot be made: a malformed table line that was read, a point in no range,
// or a value the polynomial cannot be evaluated at. what() is the detail for people.
class CorrectionError : public Error {
  using Error::Error;
};

// The measured x corrected by the first table range whose x bounds hold it, relative to the image
// centre. The table is read afresh on every call (PreparedCorrection reads it once for many).
double CorrectX(double x, const std::vector<std::string>& table, double imageCentreX, char decimalSeparator);

// The measured y corrected by the first range whose y bounds hold it, relative to the image centre,
// pointing up and divided by the table's vertical scale (line 0).
double CorrectY(double y, const std::vector<std::string>& table, double imageCentreY, char decimalSeparator);

// A correction table read once for many corrections, such as every point of an image file: each range
// line is read the first time a correction reaches it and kept, so every correction gives exactly the
// value, or fails with exactly the detail, that CorrectX or CorrectY give for the same table. The
// table must outlive this object and stay unchanged.
class PreparedCorrection {
public:
  PreparedCorrection(const std::vector<std::string>& table, char decimalSeparator);
  ~PreparedCorrection();
  PreparedCorrection(const PreparedCorrection&) = delete;
  PreparedCorrection& operator=(const PreparedCorrection&) = delete;

  // CorrectX and CorrectY, with the failure's detail in `why` instead of a CorrectionError.
  std::optional<double> correctX(double x, double imageCentreX, std::string& why);
  std::optional<double> correctY(double y, double imageCentreY, std::string& why);

private:
  struct Polynomials;
  struct Range;
  const Range& range(std::size_t n);
  const Polynomials& polynomials(std::size_t n);
  std::optional<double> correct(double v, bool isX, std::string& why);

  const std::vector<std::string>& table_;
  char separator_;
  std::vector<Range> ranges_; // lines 1 .. ranges_.size(), as far as corrections have reached
  bool scaleRead_ = false;
  std::optional<double> scale_;
  std::string scaleFault_;
};

// The table's vertical scale (line 0) as a number, or nothing when line 0 does not hold one.
std::optional<double> correctionVerticalScale(const std::vector<std::string>& table, char decimalSeparator);

// A table that leaves measured coordinates as they are: vertical scale 1 and one range, reaching an
// image width and height beyond every side of an image of the given size, with x' = x and y' = y.
std::vector<std::string> undistortedCorrectionTable(double imageWidth, double imageHeight,
                                                    char decimalSeparator);

// Writes undistortedCorrectionTable(...) atomically in Windows-1251 with CR LF. Returns "" on success,
// otherwise the reason naming the file (a size that is not a positive finite number included).
std::string writeUndistortedCorrectionTable(const std::string& path, double imageWidth, double imageHeight,
                                            char decimalSeparator);

} // namespace kavo
