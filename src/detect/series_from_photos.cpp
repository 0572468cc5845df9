/*
 * Checks a request to build a calibration series from photos, searches the photos for the target,
 * plans the series, and writes the camera, correction, scene, list and coordinate files plus
 * optional overlay drawings. The output folders are prepared for staging before any search, and
 * every file goes into the staged folders first; they are published only after all of them are
 * written, so a run stopped or failed before that writes nothing into the chosen folders. The
 * paths in the outcome are indexed by each photo's place in the request, and stay empty for photos
 * left out of the series.
 */
#include "detect/series_from_photos.h"

#include "detect/output_folder.h"
#include "detect/overlay.h"
#include "detect/parallel.h"
#include "detect/photo_exif.h"
#include "detect/series_files.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace kavo::detect {

namespace {

// Adds a slash only when the folder lacks one; an empty folder yields the bare name.
std::string finalPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

namespace {

// Compares two files in 64 KiB chunks; false when either cannot be opened or any chunk differs in
// length or content.
bool sameBytes(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  if (!fa || !fb) {
    return false;
  }
  std::vector<char> ba(std::size_t{1} << 16);
  std::vector<char> bb(ba.size());
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() ||
        std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0) {
      return false;
    }
    // A zero-length read or a failed stream ends the loop; the files match only if both reached
    // their end together, so a read error on either gives false.
    if (fa.gcount() == 0 || !fa || !fb) {
      return fa.eof() && fb.eof();
    }
  }
}

// Two photos of the same bytes (a copy, or a second link to one file) are one shot given twice: the
// camera cannot have moved between them. Only files of one size are compared.
std::string samePhotoTwice(const std::vector<std::string>& photos) {
  // Files are grouped by the size stat gives, and only regular files that stat can read take part,
  // so a missing path is not reported here.
  std::map<std::uintmax_t, std::vector<std::size_t>> bySize;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    struct stat info {};
    if (::stat(photos[i].c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      bySize[static_cast<std::uintmax_t>(info.st_size)].push_back(i);
    }
  }
  // Pairs are compared only within one size group; the first match, smallest size first and then
  // in request order, is reported with the later photo named first.
  for (const auto& [size, same] : bySize) {
    for (std::size_t a = 0; a < same.size(); ++a) {
      for (std::size_t b = a + 1; b < same.size(); ++b) {
        if (sameBytes(photos[same[a]], photos[same[b]])) {
          return photos[same[b]] + ": тот же снимок, что и " + photos[same[a]] +
                 " (файлы совпадают байт в байт): между снимками камера должна сдвинуться";
        }
      }
    }
  }
  return {};
}

} // namespace

// Returns the first problem found, in this order, or an empty string when the request can run;
// writeSeriesFromPhotos calls it before touching any folder.
std::string photoSeriesRequestProblem(const PhotoSeriesRequest& r) {
  if (std::string why = targetSpecProblem(r.target); !why.empty()) {
    return why;
  }
  // A negative step passes; only zero, infinity and NaN are refused.
  if (!std::isfinite(r.step) || r.step == 0.0) {
    return "шаг камеры должен быть ненулевым числом миллиметров";
  }
  if (r.photos.size() < 2) {
    return "для серии нужно хотя бы два снимка";
  }
  // With skipUndetected set, the photo limit is not applied here.
  if (r.photos.size() > kMaxSeriesPhotos && !r.skipUndetected) {
    return "в серии может быть не больше " + std::to_string(kMaxSeriesPhotos) + " снимков, а их " +
           std::to_string(r.photos.size());
  }
  std::set<std::string> seen;
  for (const auto& photo : r.photos) {
    std::error_code ec;
    // Paths are compared after making them absolute and resolving links and dots; if that fails,
    // the path as given is compared instead.
    const auto same = std::filesystem::weakly_canonical(std::filesystem::absolute(photo, ec), ec).string();
    if (!seen.insert(ec ? photo : same).second) {
      return photo + ": снимок указан дважды";
    }
  }
  // Runs after the path check, so it catches copies and other links to one file whose paths
  // resolve differently.
  if (std::string why = samePhotoTwice(r.photos); !why.empty()) {
    return why;
  }
  if (r.outFolder.empty()) {
    return "не указана папка для файлов серии";
  }
  if (r.decimalSeparator != '.' && r.decimalSeparator != ',') {
    return "десятичный разделитель должен быть «.» или «,»";
  }
  return {};
}

PhotoSeriesOutcome writeSeriesFromPhotos(const PhotoSeriesRequest& request,
                                         const std::function<void(const PhotoSeriesProgress&)>& progress,
                                         const std::function<bool()>& stop) {
  PhotoSeriesOutcome out;
  out.error = photoSeriesRequestProblem(request);
  if (!out.error.empty()) {
    return out;
  }
  // An empty overlay folder means no overlays are drawn.
  const bool overlays = !request.overlayFolder.empty();
  // The folders are checked before the photos are searched, which may take minutes.
  std::vector<OutputTarget> targets{
      {request.outFolder, seriesFilesOf(request.outFolder), keptBesideSeries()}};
  if (overlays) {
    // The overlay folder owns only top-level files ending in kOverlaySuffix.
    targets.push_back({request.overlayFolder, [](const std::string& relative, bool folder) {
                         return !folder && relative.find('/') == std::string::npos &&
                                relative.ends_with(kOverlaySuffix);
                       }});
  }
  // On failure prepare leaves its reason in out.error, which is returned as is.
  auto staged = StagedOutput::prepare(targets, out.error);
  if (!staged) {
    return out;
  }

  SeriesOptions options;
  options.threads = request.threads;
  options.stopRequested = stop;
  // Passes the caller's progress, which may be empty, on as the Searching stage with the photo
  // just done.
  options.progress = [&](const PhotoDetection& photo, int done, int total) {
    if (progress) {
      progress({PhotoSeriesProgress::Stage::Searching, done, total, &photo});
    }
  };
  out.detection = detectSeries(request.photos, request.target, options);
  if (out.detection.cancelled) {
    out.status = PhotoSeriesOutcome::Status::Cancelled;
    out.error = "поиск мишени прерван; ничего не записано";
    return out;
  }
  // Plan warnings are copied before its error is checked, so they come back with a failed plan
  // too.
  out.plan = planSeries(out.detection.photos, request.step, request.skipUndetected);
  out.warnings = out.plan.warnings;
  if (!out.plan.error.empty()) {
    out.error = out.plan.error;
    return out;
  }

  // The focal length the camera states, from the photos kept, for compute's check of its result.
  std::vector<std::string> keptPhotos;
  std::vector<std::optional<double>> exifFocals;
  for (const std::size_t i : out.plan.kept) {
    const PhotoDetection& photo = out.detection.photos[i];
    keptPhotos.push_back(photo.photo);
    // Gathered only for kept photos, in plan order, matching keptPhotos one to one.
    exifFocals.push_back(photoExifFocalPixels(photo.photo, photo.width, photo.height));
  }
  const SeriesExifFocal exif = seriesExifFocal(keptPhotos, exifFocals, request.decimalSeparator);
  if (!exif.warning.empty()) {
    out.warnings.push_back(exif.warning);
  }
  if (exif.focal) {
    // Rounded to one decimal, e.g. 3456.78 becomes 3456.8; left empty when seriesExifFocal gives
    // none.
    out.exifFocalLength = std::round(*exif.focal * 10.0) / 10.0;
  }

  // Names are made for every requested photo, so they are indexed like request.photos and the
  // detection results.
  const std::vector<std::string> names = photoBaseNames(request.photos);
  out.error = writeSeriesFiles(staged->stagedFolder(0), out.detection.photos, out.plan, names, request.target,
                               request.decimalSeparator, out.exifFocalLength);
  if (!out.error.empty()) {
    return out;
  }
  if (overlays) {
    std::mutex reporting;
    // Each task writes only its own slot, so problems needs no lock; the mutex guards the shared
    // counter and the progress callback, which then runs on worker threads.
    std::vector<std::string> problems(out.plan.kept.size());
    int done = 0;
    const int total = static_cast<int>(out.plan.kept.size());
    const int drawn = forEachInParallel(
        total, request.threads,
        [&](int k) {
          const PhotoDetection& photo = out.detection.photos[out.plan.kept[static_cast<std::size_t>(k)]];
          // The points drawn are those of the coordinate file, numbered as there.
          PhotoDetection drawnPoints = photo;
          drawnPoints.points = pointsInSeries(photo.points, out.plan);
          problems[static_cast<std::size_t>(k)] = writeOverlay(
              drawnPoints,
              staged->stagedFolder(1) + names[out.plan.kept[static_cast<std::size_t>(k)]] + kOverlaySuffix);
          const std::lock_guard<std::mutex> lock(reporting);
          ++done;
          if (progress) {
            progress({PhotoSeriesProgress::Stage::Drawing, done, total, &photo});
          }
        },
        stop);
    // Fewer tasks done than asked means stop was requested; the staged files are then never
    // published.
    if (drawn < total) {
      out.status = PhotoSeriesOutcome::Status::Cancelled;
      out.error = "рисование точек на снимках прервано; ничего не записано";
      return out;
    }
    // The first failing overlay in plan order is reported, after all have been tried.
    for (const auto& problem : problems) {
      if (!problem.empty()) {
        out.error = problem;
        return out;
      }
    }
  }
  // Only now do the staged files reach the chosen folders; a failure here is returned as the
  // error.
  out.error = staged->publish();
  if (!out.error.empty()) {
    return out;
  }

  out.status = PhotoSeriesOutcome::Status::Written;
  out.cameraFile = finalPath(request.outFolder, kCameraFileName);
  out.sceneFile = finalPath(request.outFolder, kSceneFileName);
  out.listFile = finalPath(request.outFolder, kListFileName);
  // Sized to all requested photos; entries of photos left out stay empty.
  out.coordinateFiles.assign(request.photos.size(), {});
  out.overlayFiles.assign(request.photos.size(), {});
  for (const std::size_t i : out.plan.kept) {
    out.coordinateFiles[i] = finalPath(request.outFolder, names[i] + ".crd");
    if (overlays) {
      out.overlayFiles[i] = finalPath(request.overlayFolder, names[i] + kOverlaySuffix);
    }
  }
  return out;
}

} // namespace kavo::detect
