// The MIME form of a message whose attachments embed the same messages many times over: the
// rendering stops at its limits with a text naming the message, and renders whole below them.
#include <gtest/gtest.h>

#include "platform/com/exceptions.h"
#include "platform/groupwise/tests/stored_message.h"

namespace groupwise {
namespace {

using fixture::StoredMessage;
using postoffice::MessageSpec;

// A chain of depth messages below the top one, each embedded width times by the one above it.
MessageSpec Fan(int width, int depth, const QByteArray& file = {}) {
  MessageSpec top;
  top.subject = QStringLiteral("Level 0");
  if (!file.isNull()) top.attachments.push_back({QStringLiteral("file.bin"), file, {}, {}, nullptr});
  MessageSpec* above = &top;
  for (int level = 1; level <= depth; ++level) {
    auto inner = std::make_shared<MessageSpec>();
    inner->subject = QStringLiteral("Level %1").arg(level);
    for (int i = 0; i < width; ++i) above->attachments.push_back({inner->subject, {}, {}, {}, inner});
    above = inner.get();
  }
  return top;
}


TEST(MimeLimits, StopAtThePartsOrBytesOfOneRendering) {
  struct Case {
    const char* label;
    MessageSpec message;
    RenderLimits limits;
    bool renders;
    int deepestCopies = 0;  // of "Level 3" in what was rendered
  } cases[] = {
      // 1 + 3 + 9 + 27 messages
      {"fan within the parts", Fan(3, 3), {40, 1 << 20}, true, 27},
      {"fan beyond the parts", Fan(3, 3), {39, 1 << 20}, false},
      // the top message and its file
      {"file within the bytes", Fan(0, 0, QByteArray(1000, 'x')), {2, 1000}, true},
      {"file beyond the bytes", Fan(0, 0, QByteArray(1001, 'x')), {2, 1000}, false},
      {"file beyond the parts", Fan(0, 0, QByteArray(1, 'x')), {1, 1000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StoredMessage rendering(c.message);
    try {
      QByteArray mime = rendering.Render(c.limits);
      EXPECT_TRUE(c.renders);
      EXPECT_EQ(mime.count("Subject: Level 3"), c.deepestCopies);
    } catch (const com::DispatchException& e) {
      EXPECT_FALSE(c.renders);
      EXPECT_EQ(e.code(), com::status::kOutOfMemory);
      EXPECT_TRUE(e.ErrorMessage().startsWith(QStringLiteral("The message \"Level 0\" cannot be written as a MIME file")))
          << e.ErrorMessage().toStdString();
    }
  }
}

TEST(MimeLimits, AFanOfEmbeddedMessagesIsRefusedAndTheNextMessageRenders) {
  StoredMessage fan(Fan(5, 7));  // 5^7 copies of the innermost message
  EXPECT_THROW(fan.Render(), com::DispatchException);
  StoredMessage plain(Fan(1, 7));
  EXPECT_EQ(plain.Render().count("Subject: Level 7"), 1);
}

}  // namespace
}  // namespace groupwise
