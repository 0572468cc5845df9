// A run's front half: its input files read once each, checked, and turned into the points and steps
// the computation works on.
#include "app/run_loading.h"

#include "datafiles/camera_file.h"
#include "datafiles/coordinate_files.h"
#include "datafiles/correction_table.h"
#include "datafiles/data_limits.h"
#include "datafiles/line_text.h"
#include "datafiles/list_file.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "report/file_digest.h"

#include <cmath>
#include <string>

namespace kavo {

const char* const kCameraFileRole = "Файл внутренней геометрии";
const char* const kSceneFileRole = "Файл координат точек сцены";
const char* const kListFileRole = "Список калибровочных файлов";
const char* const kCorrectionTableRole = "Таблица коррекции";

std::string imageRole(int imageNumber) {
  return "Изображение " + std::to_string(imageNumber);
}

// Throws instead of returning, so a stop asked for anywhere in the loading unwinds straight to
// loadRunInputs, which turns it into an abandoned run; later checkpoints unwind to Run::compute's
// own catch.
void checkStop(const RunHooks& hooks) {
  if (hooks.shouldStop && hooks.shouldStop()) {
    throw RunAbandoned(AbandonReason::Cancelled, "счёт остановлен по запросу");
  }
}

namespace {

const char* const kNotEnoughPoints = "Недостаточно точек! Процедура прервана!";
const char* const kImageReadFailed = "Ошибка чтения файла координат точек изображения!";

// The catch-all box's text, used for a broken list, for steps that give no distances and for any
// exception thrown while reading.
const char* const kInternalError = "Внутренняя ошибка! Проверьте входные данные.";

UserMessage readerBox(const ReadStatus& status) {
  // A reader's box has no owner.
  return {status.message, status.caption, status.detail, BoxOwner::None, BoxIcon::Error};
}

UserMessage windowBox(std::string text, std::string caption, std::string detail, BoxIcon icon) {
  return {std::move(text), std::move(caption), std::move(detail), BoxOwner::MainWindow, icon};
}

// The file as the run read it, with the digest of those very bytes.
RunInputFile recorded(const std::string& role, const FileBytes& file) {
  // A file that could not be read still gets a record with its path, its read error standing where
  // the digest would be.
  RunInputFile record;
  record.role = role;
  record.path = file.path;
  if (file.ok) {
    record.sha256 = sha256OfBytes(file.bytes);
  } else {
    record.digestProblem = file.error;
  }
  return record;
}

// Keeps the file's order: point j of an image is matched with point j of the scene, so the lists
// are copied as they are.
std::vector<Point2> toPoints(const std::vector<CoordinatePair>& pairs) {
  std::vector<Point2> points;
  points.reserve(pairs.size());
  for (const CoordinatePair& p : pairs) {
    points.push_back({p.first, p.second});
  }
  return points;
}

// Fills the caller's result and points in place through references, so what was read before a stop
// or a throw stays in them; record is the same object as result.inputs.
class Loader {
public:
  Loader(const RunRequest& r, const RunHooks& h, RunResult& out, LoadedPoints& p)
      : request(r), hooks(h), result(out), points(p), record(out.inputs), separator(r.decimalSeparator) {}

  bool load();

private:
  // Always false, so each failing step can end load with return stop(...). Stopped here differs
  // from Abandoned, which only loadRunInputs sets; an empty message is passed when the user
  // declines the question.
  bool stop(UserMessage message) {
    result.status = RunStatus::Stopped;
    result.message = std::move(message);
    return false;
  }
  bool readCamera(RunInputFile& tableRecord);
  bool readImages();
  std::string stepsProblem(const ListFileValues& list) const;
  std::string imagePath(const std::string& name) const;

  const RunRequest& request;
  const RunHooks& hooks;
  RunResult& result;
  LoadedPoints& points;
  RunInputs& record;
  char separator;
};

// The correction table is read only through readTable, which parseCameraFile may call with the
// path it finds in the camera file. The callback returns "" once the table's lines are decoded
// into camera.correctionTable, or the problem text otherwise. Its record goes to tableRecord,
// which load adds to the files only after the list.
bool Loader::readCamera(RunInputFile& tableRecord) {
  const FileBytes file = readFileBytes(request.cameraFile, kMaxCameraFileBytes);
  CameraFacts& camera = result.camera;
  camera.file = request.cameraFile;
  CameraFileValues values;
  const auto readTable = [&](const std::string& tablePath) {
    const FileBytes table = readFileBytes(tablePath, kMaxCorrectionTableBytes);
    tableRecord = recorded(kCorrectionTableRole, table);
    if (!table.ok) {
      return table.error;
    }
    // The encoding is checked before decoding, so a table that fails it leaves
    // camera.correctionTable untouched.
    if (const std::string problem = encodingProblem(table.bytes); !problem.empty()) {
      return problem;
    }
    camera.correctionTable = decodeLines(table.bytes);
    return std::string();
  };
  const ReadStatus status = parseCameraFile(file, values, readTable, separator);
  // The camera file is recorded, and its lines kept, whenever its bytes were read, even when
  // parsing failed, so a stopped run still shows the file that stopped it.
  if (file.ok) {
    record.files.push_back(recorded(kCameraFileRole, file));
    camera.lines = decodeLines(file.bytes);
  }
  if (!status.ok) {
    return stop(readerBox(status));
  }
  camera.imageCentreX = values.imageCentreX;
  camera.imageCentreY = values.imageCentreY;
  camera.focalLength = values.focalLength;
  camera.imageWidth = values.imageWidth;
  camera.imageHeight = values.imageHeight;
  camera.hasPrincipalPoint = values.hasPrincipalPoint;
  camera.principalPointX = values.principalPointX;
  camera.principalPointY = values.principalPointY;
  camera.exifFocalLength = values.exifFocalLength;
  camera.correctionTablePath = values.correctionTablePath;
  camera.verticalScale = correctionVerticalScale(camera.correctionTable, separator).value_or(1.0);
  return true;
}

// A name that starts with '/', or a request without a folder, is used as it is. Otherwise the two
// are joined with exactly one slash: folder "data" or "data/" with "a.txt" both give "data/a.txt".
// folder.back() is reached only when the folder is not empty.
std::string Loader::imagePath(const std::string& name) const {
  const std::string path = nativePath(name);
  if (request.imageFolder.empty() || (!path.empty() && path.front() == '/')) {
    return path;
  }
  const std::string& folder = request.imageFolder;
  return folder.back() == '/' ? folder + path : folder + '/' + path;
}

bool Loader::readImages() {
  const CameraFacts& camera = result.camera;
  points.images.reserve(points.imageFiles.size());
  for (std::size_t j = 0; j < points.imageFiles.size(); ++j) {
    const int number = static_cast<int>(j) + 1;
    // Checked before each file, so a stop lands between two images rather than inside one.
    checkStop(hooks);
    const FileBytes file = readFileBytes(imagePath(points.imageFiles[j]), kMaxCoordinateFileBytes);
    std::vector<CoordinatePair> pairs;
    // Each point is corrected through the camera's table against its image centre while it is
    // read, so points.images holds corrected coordinates.
    const ReadStatus status = parseImagePoints(file, pairs, camera.correctionTable, camera.imageCentreX,
                                               camera.imageCentreY, separator);
    if (file.ok) {
      record.files.push_back(recorded(imageRole(number), file));
    }
    if (!status.ok) {
      return stop(readerBox(status));
    }
    // Counted before the checks below, so an image that then fails for too few or too many points
    // still adds to the total.
    record.measuredPointCount += static_cast<long long>(pairs.size());
    if (pairs.size() < 4) {
      return stop(windowBox(kNotEnoughPoints, "Ошибка!",
                            file.path + ": измеренных точек: " + std::to_string(pairs.size()) +
                                "; нужно не меньше 4 (изображение " + std::to_string(number) + ")",
                            BoxIcon::Error));
    }
    // An image with more points than the scene has every point after the extra one matched with the
    // wrong reference point, and would still give a plausible number. (One with fewer ends the run when
    // the enumeration meets the missing point.)
    if (pairs.size() > points.scene.size()) {
      return stop(readerBox(ReadStatus::failure(
          kImageReadFailed, file.path + ": точек " + std::to_string(pairs.size()) + ", а в файле сцены " +
                                std::to_string(points.scene.size()) + " (изображение " +
                                std::to_string(number) +
                                "): точки изображения соответствуют точкам сцены по порядку строк")));
    }
    points.images.push_back(toPoints(pairs));
  }
  return true;
}

// Why the steps cannot give distances between the images ("" when they can): a step that the list
// does not give, or one of 0, or steps that bring the camera back to where it was, would make the
// distance between two images 0 and every value from them 0.
std::string Loader::stepsProblem(const ListFileValues& list) const {
  const std::string& path = request.listFile;
  const std::size_t images = list.imageFiles.size();
  // A list with a single number uses it as every step, so that number's line is the one to point
  // at; otherwise step k has its own line.
  const auto lineOf = [&list](std::size_t step) {
    return list.numbers.size() == 1 ? list.numberLines[0] : list.numberLines[step];
  };
  // Images need one step after each but the last: 5 images with 3 numbers fail at k = 3, with no
  // step after image 4, while a single number covers them all.
  for (std::size_t k = 0; k + 1 < images; ++k) {
    if (list.numbers.size() != 1 && k >= list.numbers.size()) {
      return path + ": шагов " + std::to_string(list.numbers.size()) + ", а изображений " +
             std::to_string(images) + ": нет шага после изображения " + std::to_string(k + 1);
    }
    if (list.steps[k] == 0.0) {
      return lineAt(path, lineOf(k)) + "шаг после изображения " + std::to_string(k + 1) +
             " равен 0: расстояние между изображениями " + std::to_string(k + 1) + " и " +
             std::to_string(k + 2) + " не может быть нулевым";
    }
  }
  // Every base image is paired with each later one, adding the steps between them: steps 2 then -2
  // put images 1 and 3 at the same place. Only a sum of exactly 0.0 is caught, and the pairs grow
  // with the square of the images.
  for (std::size_t base = 0; base + 1 < images; ++base) {
    double distance = 0.0;
    for (std::size_t partner = base + 1; partner < images; ++partner) {
      distance += list.steps[partner - 1];
      if (distance == 0.0) {
        return path + ": шаги между изображениями " + std::to_string(base + 1) + " и " +
               std::to_string(partner + 1) + " в сумме дают 0: камера вернулась туда, где была";
      }
    }
  }
  return {};
}

bool Loader::load() {
  // Settings and separator are recorded first, so even a run that stops at the camera file reports
  // them.
  record.settings = request.settings;
  record.decimalSeparator = separator;
  RunInputFile tableRecord;
  if (!readCamera(tableRecord)) {
    return false;
  }

  const FileBytes scene = readFileBytes(request.sceneFile, kMaxCoordinateFileBytes);
  std::vector<CoordinatePair> scenePairs;
  const ReadStatus sceneStatus = parseScenePoints(scene, scenePairs, separator);
  if (!sceneStatus.ok) {
    if (scene.ok) {
      record.files.push_back(recorded(kSceneFileRole, scene));
    }
    return stop(readerBox(sceneStatus));
  }
  record.files.push_back(recorded(kSceneFileRole, scene));
  record.scenePointCount = static_cast<int>(scenePairs.size());
  points.scene = toPoints(scenePairs);

  // Any focal length other than -1.0 in the camera file asks whether to go on. Without a confirm
  // hook the run goes on unasked; a refusal stops it with an empty message, and going on keeps the
  // question's text as a warning.
  if (result.camera.focalLength != -1.0) {
    const UserMessage question = windowBox("Фокусное расстояние уже вычислено. Продолжить работу?",
                                           "Предупреждение", {}, BoxIcon::Question);
    if (hooks.confirm && !hooks.confirm(question)) {
      return stop({});
    }
    record.warnings.push_back(question.text);
  }

  const FileBytes list = readFileBytes(request.listFile, kMaxListFileBytes);
  ListFileValues listValues;
  const ReadStatus listStatus = parseListFile(list, listValues, separator);
  if (list.ok) {
    record.files.push_back(recorded(kListFileRole, list));
  }
  if (!listStatus.ok) {
    // A broken list is no reader's box of its own: the command's catch-all words it.
    return stop(windowBox(kInternalError, "Отказ", listStatus.detail, BoxIcon::Exclamation));
  }
  // The path stays empty unless readTable recorded a table.
  if (!tableRecord.path.empty()) {
    record.files.push_back(tableRecord);
  }
  // Checked before the list's values are moved into points, so a bad list puts nothing of it
  // there.
  if (const std::string problem = stepsProblem(listValues); !problem.empty()) {
    return stop(windowBox(kInternalError, "Отказ", problem, BoxIcon::Exclamation));
  }
  points.imageFiles = std::move(listValues.imageFiles);
  points.steps = std::move(listValues.steps);
  record.imageCount = static_cast<int>(points.imageFiles.size());

  if (points.scene.size() < 4) {
    return stop(windowBox(kNotEnoughPoints, "Ошибка!",
                          fileNameOf(request.sceneFile) + ": реперных точек: " +
                              std::to_string(points.scene.size()) + "; нужно не меньше 4",
                          BoxIcon::Error));
  }
  if (!readImages()) {
    return false;
  }
  // Points too close together only warn: the warning is recorded and sent to hooks.warn, and
  // loading still succeeds.
  if (!pointsSpreadEnough(points.images, result.camera.imageWidth, result.camera.imageHeight,
                          hooks.shouldStop)) {
    const UserMessage warning = windowBox(kClusteredPointsWarning, "Предупреждение!", {}, BoxIcon::Warning);
    record.warnings.push_back(warning.text);
    if (hooks.warn) {
      hooks.warn(warning);
    }
  }
  return true;
}

} // namespace

// Takes the largest distance between any two points of each image and needs it to reach half the
// diagonal. A 1000 by 750 image has a diagonal of 1250, so its farthest pair must be at least 625
// apart. An image of fewer than two points has spread 0 and fails for any nonzero size; no images
// at all pass.
bool pointsSpreadEnough(const std::vector<std::vector<Point2>>& images, double imageWidth, double imageHeight,
                        const std::function<bool()>& shouldStop) {
  const double diagonal = std::sqrt(imageWidth * imageWidth + imageHeight * imageHeight);
  for (const std::vector<Point2>& points : images) {
    double spread = 0.0;
    for (std::size_t j = 0; j < points.size(); ++j) {
      // A stop is looked for once every 64 rows of pairs, not at each pair.
      if (j % 64 == 0 && shouldStop && shouldStop()) {
        throw RunAbandoned(AbandonReason::Cancelled, "счёт остановлен по запросу");
      }
      // k starts at j, so each pair is measured once; a point's distance to itself is 0 and
      // changes nothing.
      for (std::size_t k = j; k < points.size(); ++k) {
        const double dx = points[j].x - points[k].x;
        const double dy = points[j].y - points[k].y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > spread) {
          spread = distance;
        }
      }
    }
    if (0.5 * diagonal > spread) {
      return false;
    }
  }
  return true;
}

bool loadRunInputs(const RunRequest& request, const RunHooks& hooks, RunResult& result,
                   LoadedPoints& points) {
  // Fields written before a throw stay in result and points. The catches tell a stop (Abandoned,
  // with its reason) from any other error, running out of memory included (Stopped, with the
  // catch-all box and the exception's text).
  try {
    return Loader(request, hooks, result, points).load();
  } catch (const RunAbandoned& e) {
    // Stopped while reading: an abandoned run, as a stop later on makes it.
    result.status = RunStatus::Abandoned;
    result.end = {e.reason, e.what()};
    return false;
  } catch (const std::exception& e) {
    // Any other error of the reading: the command's catch-all box.
    result.status = RunStatus::Stopped;
    result.message = windowBox(kInternalError, "Отказ", e.what(), BoxIcon::Exclamation);
    return false;
  }
}

} // namespace kavo
