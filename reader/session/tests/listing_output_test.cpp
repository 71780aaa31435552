// A listing's rows and progress on their way: several rows to a notification, in order, none held
// longer than the row wait, the dialog stepped at once and then at most every interval, and
// nothing left behind at the end.
#include <QStringList>
#include <gtest/gtest.h>

#include "reader/session/listing_output.h"
#include "reader/session/reader_messages.h"

namespace reader {
namespace {

using std::chrono::milliseconds;

class Dialog : public ItemDialogWindow {
 public:
  // Records each progress post so the steps can be compared in order.
  void PostListProgress(int code, int value) override { steps.push_back({code, value}); }
  std::vector<std::pair<int, int>> steps;
};

class ListingOutputTest : public ::testing::Test {
 protected:
  // A fake clock that the output reads through the lambda below, so tests move time by hand.
  ListingOutput::Clock::time_point now_{};
  std::vector<QStringList> sent_;  // the subjects of each notification
  Dialog dialog_;
  // Splits each notification payload into fixed-size rows and records their subjects. A payload
  // that is not a whole number of rows fails the check.
  ListingOutput output_{[this](const QByteArray& payload) {
                          QStringList subjects;
                          constexpr qsizetype kRowSize = sizeof(ST_GW_LIST_ROW);
                          EXPECT_EQ(payload.size() % kRowSize, 0);
                          for (qsizetype at = 0; at + kRowSize <= payload.size(); at += kRowSize)
                            subjects << SlotText(ReadPayload<ST_GW_LIST_ROW>(payload.mid(at, kRowSize))->subject);
                          sent_.push_back(subjects);
                        },
                        &dialog_, [this] { return now_; }};
  int added_ = 0;

  // Numbers subjects in sequence across calls, so sent rows can be matched with Numbers(from,
  // count).
  void Add(int rows) {
    for (int i = 0; i < rows; ++i) {
      ST_GW_LIST_ROW row;
      InitListRow(row);
      WriteSlot(row.subject, QString::number(added_++));
      output_.AddRow(row);
    }
  }
  static QStringList Numbers(int from, int count) {
    QStringList numbers;
    for (int i = from; i < from + count; ++i) numbers << QString::number(i);
    return numbers;
  }
};

TEST_F(ListingOutputTest, FullNotificationsGoAtOnceAndTheRestAtTheEndInOrder) {
  // The static_assert pins kRowsPerNotification as the most rows that fit in one copy-data
  // message.
  constexpr int kFull = ListingOutput::kRowsPerNotification;
  static_assert(kFull * sizeof(ST_GW_LIST_ROW) <= win::kMaxCopyDataSize &&
                (kFull + 1) * sizeof(ST_GW_LIST_ROW) > win::kMaxCopyDataSize);
  // 2*kFull+3 rows: two full notifications go out as they fill, and the last three wait.
  Add(2 * kFull + 3);
  ASSERT_EQ(sent_.size(), 2u) << "a full notification waits for nothing";
  EXPECT_EQ(sent_[0], Numbers(0, kFull));
  EXPECT_EQ(sent_[1], Numbers(kFull, kFull));
  output_.Finish();
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[2], Numbers(2 * kFull, 3));
  output_.Finish();
  EXPECT_EQ(sent_.size(), 3u) << "nothing is sent twice";
}

TEST_F(ListingOutputTest, ARowWaitsNoLongerThanTheRowWait) {
  Add(1);
  // One millisecond short of the row wait, HandOnDue sends nothing; at the row wait the row goes
  // out.
  now_ += ListingOutput::kRowWait - milliseconds(1);
  output_.HandOnDue();
  EXPECT_TRUE(sent_.empty());
  now_ += milliseconds(1);
  output_.HandOnDue();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], Numbers(0, 1));

  // The wait counts from the first row that waits, and a row added late takes the others along.
  Add(1);
  now_ += ListingOutput::kRowWait / 2;
  Add(1);
  EXPECT_EQ(sent_.size(), 1u);
  now_ += ListingOutput::kRowWait / 2;
  // The third row arrives a full row wait after the first waiting row, so rows 1, 2 and 3 go out
  // together.
  Add(1);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1], Numbers(1, 3));
}

TEST_F(ListingOutputTest, TheDialogSeesTheFirstRowAtOnceAndThenAStepPerInterval) {
  using Steps = std::vector<std::pair<int, int>>;
  output_.Finish();
  EXPECT_TRUE(dialog_.steps.empty()) << "a listing without rows steps nothing";
  Add(1);
  // The first row is posted at once.
  EXPECT_EQ(dialog_.steps, (Steps{{LPN_ROW, 1}}));
  Add(4);
  now_ += ListingOutput::kProgressInterval - milliseconds(1);
  output_.HandOnDue();
  EXPECT_EQ(dialog_.steps.size(), 1u);
  now_ += milliseconds(1);
  Add(1);
  // The value is the number of rows since the last step. The four rows held back and the one just
  // added make 5, posted by the Add that comes at the interval.
  EXPECT_EQ(dialog_.steps, (Steps{{LPN_ROW, 1}, {LPN_ROW, 5}}));
  Add(2);
  output_.Finish();
  // Finish posts the 2 rows added since the last step.
  EXPECT_EQ(dialog_.steps, (Steps{{LPN_ROW, 1}, {LPN_ROW, 5}, {LPN_ROW, 2}}));
}

// With a null dialog there is no progress to post, and all ten rows still reach the callback.
TEST(ListingOutputWithoutDialog, SendsItsRowsAll) {
  int rows = 0;
  ListingOutput output([&](const QByteArray& payload) { rows += static_cast<int>(payload.size() / sizeof(ST_GW_LIST_ROW)); },
                       nullptr);
  ST_GW_LIST_ROW row;
  InitListRow(row);
  for (int i = 0; i < 10; ++i) output.AddRow(row);
  output.Finish();
  EXPECT_EQ(rows, 10);
}

}  // namespace
}  // namespace reader
