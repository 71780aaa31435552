#include "operations/run/grown_folder_path.h"

#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"

namespace {

// More than ShownValue takes from either end of a value.
constexpr qsizetype kKeptEnd = kShownValueLength;

}  // namespace

GrownFolderPath::GrownFolderPath(const QString& level, bool keepText) : text_(level), length_(level.size()) {
  if (!keepText) {
    whole_ = false;
    shownStart_ = ShownFolderPath(text_);
    text_.clear();
  }
}

GrownFolderPath GrownFolderPath::Below(const QString& level, bool keepText) const {
  GrownFolderPath below = *this;
  below.length_ = length_ + kFolderPathSeparator.size() + level.size();
  if (whole_ && keepText) {
    below.text_ = text_ + kFolderPathSeparator + level;
    return below;
  }
  if (whole_) {
    below.whole_ = false;
    below.shownStart_ = ShownFolderPath(text_);
    below.text_.clear();
  }
  // A shown path short enough is kept whole; past that only its two ends, and only the end moves on.
  if (below.shownEnd_.isEmpty()) {
    below.shownStart_ += u'\\' + ShownFolderPath(level);
    if (below.shownStart_.size() >= 2 * kKeptEnd) {
      below.shownEnd_ = below.shownStart_.mid(kKeptEnd);
      below.shownStart_.truncate(kKeptEnd);
    }
  } else {
    below.shownEnd_ += u'\\' + ShownFolderPath(level);
    if (below.shownEnd_.size() > kKeptEnd) below.shownEnd_ = below.shownEnd_.right(kKeptEnd);
  }
  return below;
}

QString GrownFolderPath::Shown() const {
  if (whole_) return ShownValue(ShownFolderPath(text_));
  return ShownValue(shownStart_ + shownEnd_);
}
