// Tidemark with the real Wellhead and the real Mailwright on the demo post office: every item of
// every folder previews with its body, properties, recipients and attachments, as the user sees
// them, and every folder of the tree has its picture.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app/tests/tidemark_fixture.h"
#include "app/views/item_view.h"
#include "app/views/preview_view.h"
#include "app/views/view_roles.h"
#include "platform/ui/mail_document_view.h"
#include "platform/ui/testing/mail_view_probe.h"
#include "platform/ui/testing/tree_rows.h"
#include "reader/testing/fixture_post_office.h"

namespace {

using ui::testing::CountPixels;
using ui::testing::GrabWhen;
using ui::testing::PageText;
using ui::testing::TreeRows;

const QString kNewsletter = QStringLiteral("Newsletter with pictures");
constexpr QRgb kPictureColour = qRgb(0x33, 0x66, 0xcc);

// What the preview pane showed for one item.
struct Shown {
  int kind = -1;
  QString bodyFile;
  QString bodyText;
  int bodyColourPixels = 0;  // pixels of the picture colour on the newsletter's body page
  QStringList properties, recipients, attachments;

  bool HasProperty(const QString& row) const { return properties.contains(row); }
};

class DemoPreviewTest : public TidemarkFixture {
 protected:
  void SetUp() override {
    TidemarkFixture::SetUp();
    postOffice_ = std::make_unique<reader::testing::FixturePostOffice>();
    ASSERT_TRUE(postOffice_->isValid());
    Start(reader::testing::AutoLoginWellheadProgram(), MAILWRIGHT_LIBRARY);
    ASSERT_TRUE(WaitAfterWellheadStart(
        [&] {
          return tree().topLevelItemCount() == 1 && tree().topLevelItem(0)->childCount() > 0 &&
                 !frame().bridge()->IsRequestInFlight() && frame().folderView().isEnabled();
        },
        dialogs_));
  }
  void TearDown() override {
    TidemarkFixture::TearDown();
    postOffice_.reset();
  }

  QTreeWidget& tree() { return frame().folderView().tree(); }

  std::unique_ptr<reader::testing::FixturePostOffice> postOffice_;

  // Every node below the root, depth first.
  void ForEachNode(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& visit) {
    for (int i = 0; i < node->childCount(); ++i) {
      visit(node->child(i));
      ForEachNode(node->child(i), visit);
    }
  }

  // Lists every folder, previews every row, and keeps what the pane showed by subject.
  QMap<QString, Shown> PreviewEverything() {
    QMap<QString, Shown> shown;
    QList<QTreeWidgetItem*> folders;
    ForEachNode(tree().topLevelItem(0), [&](QTreeWidgetItem* node) {
      if (node->parent() != tree().topLevelItem(0)) folders << node;
    });
    CQvItemList& grid = frame().itemView().grid();
    CPriviewtab& tabs = frame().previewView().tabs();
    for (QTreeWidgetItem* folder : folders) {
      tree().setCurrentItem(folder);
      EXPECT_TRUE(WaitUntil([&] { return !frame().bridge()->IsRequestInFlight() && frame().itemView().isEnabled(); }));
      for (int r = 0; r < grid.topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = grid.topLevelItem(r);
        grid.clearSelection();
        row->setSelected(true);
        grid.OnSelectionChange();
        EXPECT_TRUE(WaitUntil([&] { return !frame().PreviewPending(); }));
        const QString subject = row->text(itemgrid::kSubject);
        SCOPED_TRACE(subject.toStdString());
        EXPECT_FALSE(frame().previewView().showingDefault());
        Shown& item = shown[subject];
        item.kind = ItemKindOf(*row);
        item.bodyFile = tabs.bodyPage().shownPath();
        ui::MailDocumentView& body = tabs.bodyPage().bodyView();
        item.bodyText = PageText(body);
        if (subject == kNewsletter) {
          body.resize(400, 300);
          const QImage page =
              GrabWhen(body, [](const QImage& grab) { return CountPixels(grab, kPictureColour) > 300; });
          item.bodyColourPixels = CountPixels(page, kPictureColour);
        }
        item.properties = TreeRows(tabs.propertyGrid());
        item.recipients = TreeRows(tabs.recipientGrid());
        item.attachments = TreeRows(tabs.attachmentGrid());
      }
    }
    return shown;
  }
};

// One start for everything: Wellhead's login on the demo post office takes a while.
TEST_F(DemoPreviewTest, EveryFolderHasItsPictureAndEveryItemClassPreviews) {
  QStringList withoutPicture;
  ForEachNode(tree().topLevelItem(0), [&](QTreeWidgetItem* node) {
    if (node->icon(0).isNull()) withoutPicture << node->text(0);
  });
  EXPECT_EQ(withoutPicture, QStringList());

  const QMap<QString, Shown> shown = PreviewEverything();
  EXPECT_EQ(Messages().size(), 0) << (Messages().isEmpty() ? "" : Messages().first().text.toStdString());
  ASSERT_GT(shown.size(), 25);
  for (auto it = shown.begin(); it != shown.end(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    EXPECT_FALSE(it->bodyFile.isEmpty());
    // Every message shows its subject among its properties; an entry its name, when it has one.
    if (it->kind != 17) {
      EXPECT_TRUE(it->HasProperty("Subject|String|" + it.key()));
    }
  }

  struct Expected {
    const char* subject;
    int kind;
    const char* body;  // a line of the body page
    QStringList properties, recipients, attachments;  // rows each grid holds among others
  } expected[] = {
      {"Welcome to the demo mailbox", 1, "this mailbox shows every kind of item",
       {"Categories|String|Demo,Welcome"},
       {"Alice Archer|NGW|alice@demo.kelvara.test|TO", "Carol Chen|NGW|carol@demo.kelvara.test|CC"}, {}},
      {"Quarterly figures", 1, "Revenue grew by 12 %", {"Priority|Long|2"}, {}, {"|figures.csv|.csv|30"}},
      {"Newsletter with pictures", 1, "Our new office:", {}, {}, {"|office.png|.png|136", "|programme.pdf|.pdf|32"}},
      {"Fwd: Original travel plan", 1, "See the plan below.", {}, {}, {"|Original travel plan|.msg|0"}},
      {"Kelp kick-off", 1, "Kick-off is on Monday.", {}, {"Bob Baker|NGW|bob@demo.kelvara.test|BCC"}, {}},
      {"Design review", 7, "Agenda: Design review.", {"Place|String|Room 4.12", "StartDate|Date Time|Mon 03/24/2025 10:00 AM"},
       {"Alice Archer|NGW|alice@demo.kelvara.test|TO"}, {}},
      {"Write the quarterly report", 14, "Please take care of: Write the quarterly report.",
       {"Due Date|Date Time|Mon 03/31/2025 12:00 AM", "Task Completed Percentage|Double|0.4"}, {}, {}},
      {"Parking permit renewed", 16, "Valid until December.", {"Categories|String|Personal"}, {}, {}},
      {"Discussion: coffee machine", 16, "Shall we buy a new one?", {}, {}, {}},
      {"Budget 2025.txt", 8, "", {}, {}, {"|Budget 2025.txt|.txt|0"}},
      {"Erin Evans", 17, "", {"Organization|String|Kelp Harvest Ltd", "Categories|String|Customers,Project Kelp"}, {},
       {"|ContactImage.jpg|.jpg|0"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.subject);
    ASSERT_TRUE(shown.contains(e.subject));
    const Shown& item = shown[e.subject];
    EXPECT_EQ(item.kind, e.kind);
    EXPECT_TRUE(item.bodyText.contains(e.body)) << item.bodyText.toStdString();
    for (const QString& row : e.properties) EXPECT_TRUE(item.properties.contains(row)) << row.toStdString();
    for (const QString& row : e.recipients) EXPECT_TRUE(item.recipients.contains(row)) << row.toStdString();
    for (const QString& row : e.attachments) EXPECT_TRUE(item.attachments.contains(row)) << row.toStdString();
  }
  // The HTML mail renders through the builder with its inline picture on the page.
  EXPECT_TRUE(shown[kNewsletter].bodyFile.endsWith(".mht"));
  EXPECT_GT(shown[kNewsletter].bodyColourPixels, 300);
}

}  // namespace
