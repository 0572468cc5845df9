/*
 * Finds a grid of circles on a photo. Dark and then light blobs are detected in reduced copies of
 * the stretched photo, and blobs of similar size are linked into a lattice that grows outwards
 * from a seed; the largest lattice is kept. A lattice whose places, turned diagonally for an
 * asymmetric grid, match the target's shape has its centres refined in the grey photo and is
 * reported. Otherwise the largest grid seen over every copy and polarity decides the reason for
 * failure.
 */
#include "detect/circle_grid_finder.h"

#include "detect/grid_shape.h"
#include "detect/subpixel.h"

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace kavo::detect {

namespace {

// A neighbour is accepted within this fraction of the step from where the lattice predicts it.
constexpr double kTolerance = 0.3;

double distance(const cv::Point2d& a, const cv::Point2d& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Sizes are similar when neither is twice the other or more: 10 and 19 are similar, 10 and 20 are
// not.
bool similarSize(double a, double b) {
  return a < 2.0 * b && b < 2.0 * a;
}

// Finds blobs of one polarity (dark ones when dark is set) on a smoothed copy. One blob may cover
// at most the image's area shared among the expected spots, so 1000×800 pixels and 40 spots allow
// 20000.
std::vector<cv::KeyPoint> blobs(const cv::Mat& image, int spotCount, bool dark) {
  cv::SimpleBlobDetector::Params p;
  p.minThreshold = 30;
  p.maxThreshold = 230;
  p.thresholdStep = 10;
  p.minDistBetweenBlobs = 4;
  p.filterByColor = true;
  p.blobColor = dark ? 0 : 255;
  p.filterByArea = true;
  p.minArea = 12;
  p.maxArea = static_cast<float>(image.total()) / static_cast<float>(std::max(1, spotCount));
  p.filterByCircularity = true;
  p.minCircularity = 0.6f;
  p.filterByInertia = true;
  p.minInertiaRatio = 0.2f;
  p.filterByConvexity = true;
  p.minConvexity = 0.85f;
  // A little smoothing first keeps the noise of a dim photo from breaking into blobs that the lattice
  // would link up with the circles.
  cv::Mat smooth;
  cv::GaussianBlur(image, smooth, cv::Size(), 1.0);
  std::vector<cv::KeyPoint> found;
  cv::SimpleBlobDetector::create(p)->detect(smooth, found);
  return found;
}

// The two steps from a lattice place to its neighbours in the image; they may change from place to
// place as the perspective changes.
struct Step {
  cv::Point2d a; // to the next place along the first direction
  // to the next place along the second direction, across the first
  cv::Point2d b;
};

// The seed's two neighbour directions: its nearest neighbour, and the nearest one that lies clearly
// across it (between 60 and 120 degrees) at a similar distance.
std::optional<Step> seedStep(const std::vector<cv::Point2d>& c, const std::vector<double>& sizes, int seed) {
  // Only blobs of a size similar to the seed's count as neighbours. At most the eight nearest are
  // sorted and tried for b, which must also lie closer than 1.6 times the nearest distance.
  std::vector<std::pair<double, int>> near;
  for (int j = 0; j < static_cast<int>(c.size()); ++j) {
    if (j != seed && similarSize(sizes[static_cast<std::size_t>(j)], sizes[static_cast<std::size_t>(seed)])) {
      near.emplace_back(distance(c[static_cast<std::size_t>(seed)], c[static_cast<std::size_t>(j)]), j);
    }
  }
  if (near.size() < 2) {
    return std::nullopt;
  }
  std::partial_sort(near.begin(), near.begin() + std::min<std::ptrdiff_t>(8, std::ssize(near)), near.end());
  const cv::Point2d origin = c[static_cast<std::size_t>(seed)];
  const cv::Point2d a = c[static_cast<std::size_t>(near[0].second)] - origin;
  for (std::size_t k = 1; k < std::min<std::size_t>(8, near.size()); ++k) {
    const cv::Point2d b = c[static_cast<std::size_t>(near[k].second)] - origin;
    const double cosine = a.dot(b) / (near[0].first * near[k].first);
    if (std::abs(cosine) < 0.5 && near[k].first < 1.6 * near[0].first) {
      return Step{a, b};
    }
  }
  return std::nullopt;
}

// The index of the blob closest to where, or -1 when none lies strictly nearer than radius; on
// equal distances the lower index wins.
int nearestWithin(const std::vector<cv::Point2d>& c, const cv::Point2d& where, double radius) {
  int best = -1;
  double bestDistance = radius;
  for (int j = 0; j < static_cast<int>(c.size()); ++j) {
    const double d = distance(c[static_cast<std::size_t>(j)], where);
    if (d < bestDistance) {
      bestDistance = d;
      best = j;
    }
  }
  return best;
}

// Grows a lattice from one seed: every linked blob predicts its four neighbours from its own steps,
// which follow the perspective across the target.
Lattice grow(const std::vector<cv::Point2d>& c, const std::vector<double>& sizes, int seed,
             const Step& first) {
  Lattice lattice;
  // linked keeps each blob on one place and taken keeps each place for one blob; steps holds, by
  // lattice index, the steps each place predicts from.
  std::map<int, std::size_t> linked; // blob -> index in lattice
  std::map<std::pair<int, int>, int> taken;
  std::vector<Step> steps;
  std::deque<std::size_t> queue;
  auto link = [&](int blob, GridPosition place, const Step& step) {
    linked.emplace(blob, lattice.blob.size());
    taken.emplace(std::make_pair(place.column, place.row), blob);
    lattice.blob.push_back(blob);
    lattice.place.push_back(place);
    steps.push_back(step);
    queue.push_back(lattice.blob.size() - 1);
  };
  link(seed, {0, 0}, first);
  while (!queue.empty()) {
    const std::size_t at = queue.front();
    queue.pop_front();
    const int blob = lattice.blob[at];
    const cv::Point2d origin = c[static_cast<std::size_t>(blob)];
    const Step step = steps[at];
    const GridPosition place = lattice.place[at];
    const struct {
      cv::Point2d offset;
      int dColumn, dRow;
    } ways[] = {{step.a, 1, 0}, {-step.a, -1, 0}, {step.b, 0, 1}, {-step.b, 0, -1}};
    for (const auto& way : ways) {
      const GridPosition next{place.column + way.dColumn, place.row + way.dRow};
      if (taken.count({next.column, next.row}) != 0) {
        continue;
      }
      // The look reaches 0.3 of the shorter step, so steps of 20 and 25 pixels give 6. If the
      // nearest blob is already linked or of a dissimilar size, that direction is given up without
      // trying the next nearest.
      const double reach = kTolerance * std::min(cv::norm(step.a), cv::norm(step.b));
      const int found = nearestWithin(c, origin + way.offset, reach);
      if (found < 0 || linked.count(found) != 0 ||
          !similarSize(sizes[static_cast<std::size_t>(found)], sizes[static_cast<std::size_t>(blob)])) {
        continue;
      }
      // The new blob measures its own step in the direction it was reached by.
      Step own = step;
      // dColumn + dRow is +1 or −1, so a step found going back is turned round: reached leftwards
      // at (−21, 1), the new place's a becomes (21, −1), still pointing towards increasing
      // columns.
      const cv::Point2d measured = (c[static_cast<std::size_t>(found)] - origin) * (way.dColumn + way.dRow);
      (way.dColumn != 0 ? own.a : own.b) = measured;
      link(found, next, own);
    }
  }
  return lattice;
}

} // namespace

// Seeds are tried in index order, skipping blobs an earlier lattice took. The lattice with the
// most blobs wins, the earlier one on a tie, and an empty lattice is returned when no seed finds
// two directions.
Lattice largestLattice(const std::vector<cv::Point2d>& centres, const std::vector<double>& sizes) {
  Lattice best;
  std::vector<bool> used(centres.size(), false);
  for (int seed = 0; seed < static_cast<int>(centres.size()); ++seed) {
    if (used[static_cast<std::size_t>(seed)]) {
      continue;
    }
    const auto step = seedStep(centres, sizes, seed);
    if (!step) {
      continue;
    }
    Lattice lattice = grow(centres, sizes, seed, *step);
    for (const int b : lattice.blob) {
      used[static_cast<std::size_t>(b)] = true;
    }
    if (lattice.blob.size() > best.blob.size()) {
      best = std::move(lattice);
    }
  }
  return best;
}

FinderOutcome findCircleGrid(const PhotoImage& photo, const TargetSpec& targetSpec) {
  FinderOutcome out;
  if (photo.flat) {
    out.why = "снимок пуст: на нём нет перепадов яркости";
    return out;
  }
  const bool staggered = targetSpec.kind == TargetKind::AsymmetricCircles;
  const std::vector<GridPosition> target = finderGrid(targetSpec);
  const int count = targetSpec.columns * targetSpec.rows;
  const int longer = std::max(photo.width, photo.height);
  std::string seen;
  std::size_t seenCount = 0;
  for (const int side : kSearchSides) {
    const ReducedImage image = reduced(photo.stretched, side);
    for (const bool dark : {true, false}) {
      const std::vector<cv::KeyPoint> keys = blobs(image.image, count, dark);
      std::vector<cv::Point2d> centres;
      std::vector<double> sizes;
      for (const auto& k : keys) {
        centres.push_back(image.toPhoto(k.pt));
        sizes.push_back(k.size);
      }
      const Lattice lattice = largestLattice(centres, sizes);
      std::vector<GridPosition> grid;
      // Diagonal steps become grid places, e.g. (1, 0) goes to (1, 1) and (0, 1) to (1, −1), so
      // neighbouring places differ by two in a sum.
      for (const auto& p : lattice.place) {
        // On a staggered grid the neighbour directions are the diagonals.
        grid.push_back(staggered ? GridPosition{p.column + p.row, p.column - p.row} : p);
      }
      if (sameShape(grid, target)) {
        std::vector<cv::Point2d> points;
        std::vector<double> radii;
        for (const int b : lattice.blob) {
          points.push_back(centres[static_cast<std::size_t>(b)]);
          // The blob's size is its diameter in the reduced copy.
          radii.push_back(sizes[static_cast<std::size_t>(b)] / 2.0 * std::max(image.factorX, image.factorY));
        }
        const std::vector<double> areas = refineCircleCentres(photo.grey, points, radii, dark);
        out.found = true;
        out.grid = normalised(grid);
        std::vector<cv::Point2d> places;
        for (const auto& g : out.grid) {
          places.emplace_back(g.column, g.row);
        }
        correctEllipseCentres(points, places, areas);
        for (const auto& p : points) {
          out.points.push_back({p.x, p.y});
        }
        return out;
      }
      // The largest grid over every copy and polarity, with its shape text, is kept for the
      // failure reason; the first one seen wins on equal counts.
      if (grid.size() > seenCount) {
        seenCount = grid.size();
        seen = shapeText(grid, targetSpec);
      }
    }
    // No larger copy is tried once the side reaches the photo's longer side.
    if (side >= longer) {
      break;
    }
  }
  const std::string wanted = std::to_string(targetSpec.columns) + " × " + std::to_string(targetSpec.rows);
  const std::string circles = " (" + std::to_string(seenCount) + " кругов)";
  // More circles than the target holds means a larger grid. With at least four circles, a shape
  // text equal to the target's size text means circles are missing, and any other shape is
  // reported as the largest found.
  if (seenCount > static_cast<std::size_t>(count)) {
    out.why = "сетка кругов на снимке — " + seen + circles + ", больше заданной " + wanted;
  } else if (seenCount >= 4 && seen == sizeText(targetSpec.columns, targetSpec.rows, targetSpec)) {
    // The grid's rows and columns are all there, but some circles of it are not.
    out.why = "сетка " + wanted + " кругов видна не целиком: найдено кругов " + std::to_string(seenCount) +
              " из " + std::to_string(count) + " (проверьте, что ни один круг не закрыт и не засвечен)";
  } else if (seenCount >= 4) {
    seen += circles;
    out.why = "сетка " + wanted + " кругов не найдена; самая большая найденная сетка — " + seen +
              " (проверьте размер мишени и что она целиком в кадре)";
  } else {
    out.why = "сетка кругов не найдена";
  }
  return out;
}

} // namespace kavo::detect
