// Paths grown level by level show as the whole path would, however deep, once their text is no
// longer kept.
#include <gtest/gtest.h>

#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"
#include "operations/run/grown_folder_path.h"

namespace {

TEST(GrownFolderPath, ShowsAndCountsAsTheWholePathAtEveryDepth) {
  const struct {
    const char* label;
    QString level;
    qsizetype keptLength;  // the text is kept while the path is at most this long
  } cases[] = {
      {"one letter a level", QStringLiteral("a"), 1023},
      {"nine letters a level", QStringLiteral("abcdefghi"), 1023},
      {"a name of 255 characters", QString(255, u'n'), 1023},
      {"pairs of surrogates", QStringLiteral("\U0001F600x\U0001F600"), 1023},
      {"cut from the first level", QStringLiteral("Mailbox"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QString whole = QStringLiteral("Mailbox");
    GrownFolderPath grown(whole, whole.size() <= c.keptLength);
    for (int depth = 1; depth <= 400; ++depth) {
      whole += kFolderPathSeparator + c.level;
      grown = grown.Below(c.level, whole.size() <= c.keptLength);
      ASSERT_EQ(grown.Length(), whole.size()) << depth;
      ASSERT_EQ(grown.IsWhole(), whole.size() <= c.keptLength) << depth;
      if (grown.IsWhole()) {
        ASSERT_EQ(grown.Text(), whole) << depth;
      }
      ASSERT_EQ(grown.Shown(), ShownValue(ShownFolderPath(whole))) << depth;
    }
  }
}

// A path once cut stays cut, even where a shorter level would fit again.
TEST(GrownFolderPath, StaysCutOnceCut) {
  const GrownFolderPath cut = GrownFolderPath(QStringLiteral("Mailbox"), true).Below(QStringLiteral("Long"), false);
  const GrownFolderPath below = cut.Below(QStringLiteral("x"), true);
  EXPECT_FALSE(below.IsWhole());
  EXPECT_EQ(below.Shown(), QStringLiteral("Mailbox\\Long\\x"));
}

}  // namespace
