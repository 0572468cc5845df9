#pragma once
#include "detect/target.h"

#include <algorithm>

namespace kavo {

// The kind of target at a place in the target dialogs' pattern list (PatternBox), whose items come
// in this order in both forms.
inline detect::TargetKind patternBoxKind(int index) {
  constexpr detect::TargetKind kinds[] = {detect::TargetKind::Chessboard, detect::TargetKind::Circles,
                                          detect::TargetKind::AsymmetricCircles, detect::TargetKind::Charuco};
  return kinds[std::clamp(index, 0, 3)];
}

} // namespace kavo
