// The preview: its grids' tables, the route from a selected row to the body file, and the
// document view that shows message files without running or fetching anything.
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QMimeDatabase>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "app/preview/item_preview.h"
#include "app/tests/test_mailwright.h"
#include "app/tests/tidemark_fixture.h"
#include "app/views/item_view.h"
#include "app/views/preview_fill.h"
#include "app/views/preview_view.h"
#include "app/views/view_roles.h"
#include "model/item/item.h"
#include "platform/ui/mail_document_view.h"
#include "platform/ui/testing/cut_headers.h"
#include "platform/ui/testing/mail_view_probe.h"
#include "platform/ui/testing/tree_rows.h"

namespace {

using ui::testing::CountPixels;
using ui::testing::CutHeaders;
using ui::testing::GrabWhen;
using ui::testing::PageText;
using ui::testing::TreeRows;

// The expected rows show how the grid is filled. Message Class and the whitespace-only Topic get
// no row. Multi-string parts are joined with commas at their separator. A Boolean shows its
// boolValue, and a binary value shows as an empty String. The day count 42005.75 appears as Thu
// 01/01/2015 06:00 PM, its .75 of a day giving 6 PM.
TEST(PreviewFillTest, PropertyGridShowsNamesTypesAndValues) {
  QtTestApp();
  CQvGWItem item;
  item.ResetContent();
  CQvGWPropertySet& set = *item.propertySet;
  set.AddProperty(0x001A, mapi::PropType::Unicode, "IPM.Note", "Message Class");
  set.AddProperty(0x0037, mapi::PropType::Unicode, "Quarterly figures", "Subject");
  set.AddProperty(0x0070, mapi::PropType::Unicode, "   ", "Topic");
  set.AddProperty(0x0071, mapi::PropType::MultiString8, "Red<<TAG_SEP>>Blue", "Categories");
  set.AddLongProperty(0x0E08, 4096, "Size");
  set.AddProperty(0x0E1F, mapi::PropType::Boolean, "", "Read");
  // Set after AddProperty, which is why the Read row shows 0.
  set.FindProperty(0x0E1F)->boolValue = 0;
  set.AddProperty(0x3001, mapi::PropType::Binary, "", "Search Key");
  set.AddDateProperty(0x8501, "Reminder", 0x8502, "{00062008-0000-0000-C000-000000000046}", "", 42005.75);
  QTreeWidget grid;
  grid.setColumnCount(3);
  FillProperties(grid, &item);
  EXPECT_EQ(TreeRows(grid), QStringList({"Subject|String|Quarterly figures", "Categories|String|Red,Blue",
                                         "Size|Long|4096", "Read|Boolean|0", "Search Key|String|",
                                         "Reminder|Date Time|Thu 01/01/2015 06:00 PM"}));
  // A null item leaves the grid empty.
  FillProperties(grid, nullptr);
  EXPECT_EQ(grid.topLevelItemCount(), 0);
}

TEST(PreviewFillTest, RecipientAndAttachmentGrids) {
  QtTestApp();
  CQvGWItem item;
  item.ResetContent();
  // Types 1, 2 and 3 show as TO, CC and BCC, and type 0 also shows as TO, as the expected rows
  // read.
  const int types[] = {1, 2, 3, 0};
  for (int type : types) {
    auto recipient = std::make_unique<CQvGWRecipient>();
    recipient->Set(QString("R%1").arg(type), "SMTP", QString("r%1@example.org").arg(type), type);
    item.recipients->Add(std::move(recipient));
  }
  for (auto [name, type] : {std::pair{"report.pdf", 1}, {".profile", 1}, {"README", 1}, {"Meeting", 2}}) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = name;
    attachment->attachmentType = type;
    attachment->size = 1234;
    item.attachments->Add(std::move(attachment));
  }
  QTreeWidget recipients, attachments;
  recipients.setColumnCount(4);
  attachments.setColumnCount(4);
  FillRecipients(recipients, &item);
  FillAttachments(attachments, &item);
  EXPECT_EQ(TreeRows(recipients), QStringList({"R1|SMTP|r1@example.org|TO", "R2|SMTP|r2@example.org|CC",
                                               "R3|SMTP|r3@example.org|BCC", "R0|SMTP|r0@example.org|TO"}));
  // The third column holds the extension of the name: ".profile" and "README" have none, and type
  // 2 shows ".msg" whatever its name.
  EXPECT_EQ(TreeRows(attachments), QStringList({"|report.pdf|.pdf|1234", "|.profile||1234", "|README||1234",
                                                "|Meeting|.msg|1234"}));
  const QMimeDatabase mime;
  // Each icon is the one QMimeDatabase gives for the extension, so the same lookup is made here
  // for comparison.
  EXPECT_EQ(attachments.topLevelItem(0)->data(0, kImageRole).toString(),
            mime.mimeTypeForFile("x.pdf", QMimeDatabase::MatchExtension).iconName());
  EXPECT_EQ(attachments.topLevelItem(3)->data(0, kImageRole).toString(),
            mime.mimeTypeForFile("Meeting.msg", QMimeDatabase::MatchExtension).iconName());
}

// An MHT with an HTML part that shows an inline red image, loads a remote image and holds a
// script that would rewrite the page.
QByteArray InlineImageMessage() {
  // The 40x40 red PNG, encoded in base64, is the part the HTML names by content ID. The remote
  // image and the script must neither load nor run.
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  return "From: a@example.org\r\nSubject: Picture\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/related; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<html><body><p>Look</p><img src=\"cid:pic1@example.org\" width=40 height=40>"
         "<img src=\"http://images.example.invalid/track.png\">"
         "<script>document.body.innerHTML = 'SCRIPT RAN';</script></body></html>\r\n"
         "--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-ID: <pic1@example.org>\r\n\r\n" +
         png.toBase64() + "\r\n--b1--\r\n";
}

// In this platform's font, whose letters are wider than those the design widths were chosen for.
TEST(PreviewFillTest, GridHeaderTextsAreNotCut) {
  QtTestApp();
  CPriviewtab tabs;
  for (QTreeWidget* grid : {&tabs.propertyGrid(), &tabs.recipientGrid(), &tabs.attachmentGrid()}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    // CutHeaders lists the grid's headers whose text does not fit its section.
    const QStringList cut = CutHeaders(*grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
  }
}

// An arrow claims an order: it shows only while the rows are in the order of a header click.
TEST(PreviewFillTest, GridsShowASortArrowOnlyWhileSorted) {
  QtTestApp();
  CPriviewtab tabs;
  CQvGWItem item;
  item.ResetContent();
  item.propertySet->AddProperty(0x0070, mapi::PropType::Unicode, "Apples", "Topic");
  item.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, "Zebra", "Subject");
  // A sort indicator section of -1 means no arrow is shown.
  const auto arrows = [&] {
    QList<int> sections;
    for (QTreeWidget* grid : {&tabs.propertyGrid(), &tabs.recipientGrid(), &tabs.attachmentGrid()})
      sections << grid->header()->sortIndicatorSection();
    return sections;
  };
  EXPECT_EQ(arrows(), QList<int>({-1, -1, -1}));
  tabs.FillItemTabs(&item);
  EXPECT_EQ(arrows(), QList<int>({-1, -1, -1}));
  QHeaderView* header = tabs.propertyGrid().header();
  EXPECT_EQ(TreeRows(tabs.propertyGrid()), QStringList({"Topic|String|Apples", "Subject|String|Zebra"}));
  // Emitting sectionClicked stands for a user's click on the Name header; the rows then sort by
  // name, Subject before Topic.
  emit header->sectionClicked(0);
  EXPECT_EQ(TreeRows(tabs.propertyGrid()), QStringList({"Subject|String|Zebra", "Topic|String|Apples"}));
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  // Refilling puts the rows back in the item's order and drops the arrow.
  tabs.FillItemTabs(&item);
  EXPECT_EQ(TreeRows(tabs.propertyGrid()), QStringList({"Topic|String|Apples", "Subject|String|Zebra"}));
  EXPECT_EQ(arrows(), QList<int>({-1, -1, -1})) << "the new rows are in the item's order";
}

TEST(MailDocumentViewTest, InlineImageShowsAndNothingElseLoadsOrRuns) {
  QtTestApp();
  QTemporaryDir dir;
  QFile file(dir.filePath("body.mht"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(InlineImageMessage());
  file.close();
  ui::MailDocumentView view;
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(view.ShowFile(file.fileName()));
  // GrabWhen keeps grabbing until the predicate holds. The image is 1600 pixels, so more than 1000
  // red ones means it was drawn.
  const QImage page = GrabWhen(view, [](const QImage& grab) { return CountPixels(grab, qRgb(255, 0, 0)) > 1000; });
  EXPECT_GT(CountPixels(page, qRgb(255, 0, 0)), 1000) << "the inline image is on the page";
  // Only the remote image is refused; the content-ID image is served from the message itself.
  EXPECT_EQ(view.refusedResources(), QStringList({"http://images.example.invalid/track.png"}));
  const QString text = PageText(view);
  EXPECT_TRUE(text.contains("Look"));
  EXPECT_FALSE(text.contains("SCRIPT RAN"));
}

// A page of the HTML route: everything it refers to lies outside the message.
TEST(MailDocumentViewTest, HtmlPageLoadsNothingAndRunsNothing) {
  QtTestApp();
  QTemporaryDir dir;
  QImage green(20, 20, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(dir.filePath("beside.png")));
  QFile file(dir.filePath("body.htm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<html><body>"
             "<p>Hello</p><img src=\"beside.png\"><img src=\"file:///etc/passwd\">"
             "<img src=\"" + QUrl::fromLocalFile(dir.filePath("beside.png")).toEncoded() + "\">"
             "<script>document.write('SCRIPT RAN')</script></body></html>");
  file.close();
  ui::MailDocumentView view;
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(view.ShowFile(file.fileName()));
  const QString text = PageText(view);
  // The page is drawn once it is no longer of one colour.
  const QImage page = GrabWhen(view, [](const QImage& grab) {
    // True once some pixel differs from the top-left one.
    return CountPixels(grab, grab.pixel(0, 0)) < grab.width() * grab.height();
  });
  // The page may not read files at all: the engine refuses both file URLs before they reach the
  // gate, which refuses the relative one, resolved against the page.
  const QUrl shown = view.page()->url();
  // The relative "beside.png", resolved against the page's own URL, is the only refused entry. The
  // page itself is the only allowed one. No green pixel shows that neither copy of the file was
  // drawn.
  EXPECT_EQ(view.refusedResources(), QStringList({shown.resolved(QUrl("beside.png")).toString()}));
  EXPECT_EQ(view.allowedResources(), QStringList({shown.toString()}));
  EXPECT_TRUE(text.contains("Hello"));
  EXPECT_FALSE(text.contains("SCRIPT RAN"));
  EXPECT_EQ(CountPixels(page, qRgb(0, 255, 0)), 0);
}

TEST(MailDocumentViewTest, PlainTextMessageShowsPreformatted) {
  QtTestApp();
  QTemporaryDir dir;
  QFile file(dir.filePath("body.mht"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("From: a@example.org\r\nSubject: Plain\r\nContent-Type: text/plain\r\n\r\nLine <one>\r\n  indented\r\n");
  file.close();
  ui::MailDocumentView view;
  ASSERT_TRUE(view.ShowFile(file.fileName()));
  // Angle brackets stay literal, leading spaces stay, and CRLF line ends read as newlines.
  EXPECT_TRUE(PageText(view).contains("Line <one>\n  indented"));
  // A file that does not exist makes ShowFile return false.
  EXPECT_FALSE(view.ShowFile(dir.filePath("missing.mht")));
}

TEST(CanPreviewAsMhtTest, AttachmentsWithAMimeTypeOrContentIdGoThroughTheLibrary) {
  struct Case {
    const char* name;
    bool holder;
    std::vector<std::pair<QString, QString>> attachments;  // MIME type, content ID; "-" no property set
    bool expected;
  } cases[] = {
      {"no attachment holder", false, {}, true},
      {"no attachments", true, {}, true},
      {"one bare attachment", true, {{"", ""}}, false},
      {"one without a property set", true, {{"-", ""}}, false},
      {"MIME type alone", true, {{"text/plain", ""}}, true},
      {"content ID alone", true, {{"", "pic@x"}}, true},
      {"a bare one, then a typed one", true, {{"-", ""}, {"", ""}, {"image/png", ""}}, true},
  };
  // The rule the cases lay out: no holder or no attachments gives true; only bare attachments
  // gives false; any attachment with a MIME tag or a content ID gives true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQvGWItem item;
    item.ResetContent();
    if (!c.holder) item.attachments.reset();
    for (const auto& [mime, cid] : c.attachments) {
      auto attachment = std::make_unique<CQvGWAttachment>();
      if (mime == "-") {
        // "-" drops the property set, so a null property set counts as bare.
        attachment->propertySet.reset();
      } else {
        if (!mime.isEmpty()) attachment->propertySet->AddProperty(0x370E, mapi::PropType::Unicode, mime, "MIME Tag");
        if (!cid.isEmpty()) attachment->propertySet->AddProperty(0x3712, mapi::PropType::Unicode, cid, "Content ID");
      }
      item.attachments->Add(std::move(attachment));
    }
    EXPECT_EQ(CanPreviewAsMht(&item), c.expected);
  }
}

// Each row maps to one body route: M1 has no attachments, M2 attachments with neither tag, M3 a
// content ID, M4 a bare attachment and no body, M5 a plain body, M6 a MIME type, and M7 a MIME
// message.
const char kPreviewScript[] = R"({
  "folders": [["Acme", 12, 16, 10, 1795, 1795], ["Inbox", 3, 18, 11, 12, 1795], ["Contacts", 11, 18, 11, 13, 1795]],
  "rows": {
    "Acme<<GWTAG>>Inbox": [
      {"subject": "Plain", "sender": "Ann", "date": "d1", "id": "M1", "kind": 1, "attachment": 0, "type": 3},
      {"subject": "Files", "sender": "Ben", "date": "d2", "id": "M2", "kind": 1, "attachment": 1, "type": 3},
      {"subject": "Inline", "sender": "Cy", "date": "d3", "id": "M3", "kind": 8, "attachment": 1, "type": 3},
      {"subject": "Bare", "sender": "Di", "date": "d4", "id": "M4", "kind": 1, "attachment": 1, "type": 3},
      {"subject": "Texted", "sender": "Ed", "date": "d5", "id": "M5", "kind": 1, "attachment": 1, "type": 3},
      {"subject": "Typed", "sender": "Flo", "date": "d6", "id": "M6", "kind": 1, "attachment": 1, "type": 3},
      {"subject": "Forwarded", "sender": "Gil", "date": "d7", "id": "M7", "kind": 1, "attachment": 1, "type": 3}],
    "Acme<<GWTAG>>Contacts": [
      {"subject": "Carla", "sender": "", "date": "", "id": "1", "kind": 17, "attachment": 0, "type": 16}]},
  "items": {
    "M1": {"subject": "Plain"},
    "M2": {"subject": "Files", "html": "<p>Body of M2</p>", "attachments": [{"name": "a.pdf"}]},
    "M3": {"subject": "Inline", "attachments": [{"name": "b.doc"}, {"name": "pic.png", "cid": "pic@x"}]},
    "M4": {"subject": "Bare", "attachments": [{"name": "c.txt"}]},
    "M5": {"subject": "Texted", "text": "Line <1>\r\nLine 2", "attachments": [{"name": "Original"}]},
    "M6": {"subject": "Typed", "attachments": [{"name": "d.txt"}, {"name": "e.png", "mime": "image/png"}]},
    "M7": {"subject": "Forwarded", "text": "not this", "attachments": [{"name": "Original"}],
           "mime": "Subject: Forwarded\r\nContent-Type: text/plain\r\n\r\nSee the original below.\r\n"},
    "1": {"subject": "Carla"}}
})";

class PreviewPipelineTest : public TidemarkFixture {
 protected:
  QByteArray Script() const override { return kPreviewScript; }
  // Library state is reset and its built body text set before Start, since the frame begins
  // talking to the library as it starts; the tree's single root shows that the script was loaded.
  void SetUp() override {
    TidemarkFixture::SetUp();
    library_ = dlopen(TEST_MAILWRIGHT_FULL, RTLD_NOW);
    ASSERT_TRUE(library_);
    state_ = reinterpret_cast<TestMailwrightStateFn>(dlsym(library_, kTestMailwrightStateExport))();
    *state_ = TestMailwrightState{};
    state_->mht = "From: a@example.org\r\nSubject: Built\r\nContent-Type: text/plain\r\n\r\nBuilt by the library\r\n";
    Start();
    ASSERT_TRUE(WaitUntil([&] { return frame().folderView().tree().topLevelItemCount() == 1; }));
  }
  void TearDown() override {
    TidemarkFixture::TearDown();
    dlclose(library_);
  }
  void List(const QString& folder) {
    QTreeWidget& tree = frame().folderView().tree();
    // The folders hang under the first child of the tree's one root. The folder is selected by its
    // name, then the wait lasts until no request is in flight and the item view is enabled again.
    QTreeWidgetItem* acme = tree.topLevelItem(0)->child(0);
    for (int i = 0; i < acme->childCount(); ++i)
      if (acme->child(i)->text(0) == folder) tree.setCurrentItem(acme->child(i));
    ASSERT_TRUE(WaitUntil([&] { return !frame().bridge()->IsRequestInFlight() && frame().itemView().isEnabled(); }));
  }
  // Clicks a row of the item list and waits for its body.
  void Click(int row) {
    // Selects only the given row and notifies the grid directly, then waits until the frame
    // reports no preview pending.
    CQvItemList& grid = frame().itemView().grid();
    grid.clearSelection();
    grid.topLevelItem(row)->setSelected(true);
    grid.OnSelectionChange();
    ASSERT_TRUE(WaitUntil([&] { return !frame().PreviewPending(); }));
  }
  // Path of the file that the body page is showing.
  QString Body() { return frame().previewView().tabs().bodyPage().shownPath(); }
  QString BodyText() { return PageText(frame().previewView().tabs().bodyPage().bodyView()); }
  // Only the library's build calls, in the order they were made.
  QStringList Builds() { return state_->calls.filter("CreateMailInPST"); }

  void* library_ = nullptr;
  TestMailwrightState* state_ = nullptr;
};

TEST_F(PreviewPipelineTest, BodyRouteFollowsTheAttachmentsMimeTagsAndContentIds) {
  List("Inbox");
  // Rows follow the order of the script's rows.
  Click(0);  // no attachments: built and saved as MHT by the library
  EXPECT_TRUE(Body().endsWith(".mht")) << Body().toStdString();
  EXPECT_TRUE(BodyText().contains("Built by the library"));
  EXPECT_EQ(Builds(), QStringList({"CreateMailInPST record 0"}));
  EXPECT_FALSE(frame().previewView().showingDefault());

  Click(1);  // attachments without MIME tag or content ID: the HTML body as Wellhead saved it
  EXPECT_TRUE(Body().endsWith(".htm"));
  QFile html(Body());
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  EXPECT_EQ(html.readAll(), "<p>Body of M2</p>");
  EXPECT_EQ(Builds().size(), 1);
  EXPECT_EQ(TreeRows(frame().previewView().tabs().attachmentGrid()), QStringList({"|a.pdf|.pdf|10"}));

  Click(2);  // one attachment with a content ID: the library again, as a document reference
  EXPECT_TRUE(Body().endsWith(".mht"));
  // M3 is the second build, so its record index is 1.
  EXPECT_EQ(Builds().last(), "CreateMailInPST record 1");

  Click(3);  // no body to copy: an empty page
  EXPECT_TRUE(Body().endsWith(".htm"));
  EXPECT_EQ(QFileInfo(Body()).size(), 0);
  // Only the last preview's files stay.
  EXPECT_EQ(QDir(QFileInfo(Body()).path()).entryList(QDir::Files), QStringList({QFileInfo(Body()).fileName()}));

  Click(6);  // no HTML body but the message as MIME: shown from there, not from the plain body
  EXPECT_TRUE(Body().endsWith(".mht"));
  EXPECT_EQ(BodyText().trimmed(), "See the original below.");

  Click(4);  // no HTML body, no MIME, but a plain body: shown as it is written
  EXPECT_TRUE(Body().endsWith(".htm"));
  EXPECT_EQ(BodyText(), "Line <1>\nLine 2");

  Click(5);  // one attachment with a MIME type alone: the library
  EXPECT_TRUE(Body().endsWith(".mht"));
  // M6 is the third build, after M1 and M3.
  EXPECT_EQ(Builds().size(), 3);
  // Each click fetched its item once, in click order: rows 0, 1, 2, 3, 6, 4, 5 give M1, M2, M3,
  // M4, M7, M5, M6.
  EXPECT_EQ(LogOf("fetch"), QStringList({"607 M1", "607 M2", "607 M3", "607 M4", "607 M7", "607 M5", "607 M6"}));
}

TEST_F(PreviewPipelineTest, NoPreviewFileOutlivesTheWindow) {
  List("Inbox");
  Click(0);
  ASSERT_TRUE(Body().endsWith(".mht"));
  const QString folder = QFileInfo(Body()).path();
  ASSERT_TRUE(QFile::exists(Body()));
  Stop();
  // Stopping the frame removes the whole preview folder, not just its files.
  EXPECT_FALSE(QDir(folder).exists()) << QDir(folder).entryList(QDir::Files).join(',').toStdString();
}

TEST_F(PreviewPipelineTest, ReclickDoesNotFetchAgainButANewListingDoes) {
  List("Inbox");
  Click(0);
  Click(0);
  // A second click on the row already shown fetches nothing.
  EXPECT_EQ(LogOf("fetch").size(), 1);
  frame().itemView().grid().clearSelection();
  frame().itemView().grid().OnSelectionChange();
  // With no row selected, the preview returns to its default page.
  EXPECT_TRUE(frame().previewView().showingDefault());
  List("Contacts");
  List("Inbox");
  Click(0);
  // Listing another folder and coming back makes a new listing, so the same row is fetched again.
  EXPECT_EQ(LogOf("fetch"), QStringList({"607 M1", "607 M1"}));
}

TEST_F(PreviewPipelineTest, AddressBookEntryIsFetchedWithTheContactRequest) {
  List("Contacts");
  Click(0);
  // The contact is fetched with a request number other than the one messages use.
  EXPECT_EQ(LogOf("fetch"), QStringList({"608 1"}));
  EXPECT_EQ(TreeRows(frame().previewView().tabs().propertyGrid()), QStringList({"Subject|String|Carla"}));
}

// The body is built off the window's thread: the window's timer keeps firing while the build
// runs. Were the build on the window's thread, it would wait out its bound without a tick.
TEST_F(PreviewPipelineTest, TheWindowIsServedWhileABodyIsBuilt) {
  List("Inbox");
  // Atomics, because the hook runs on the build's thread while the timer counts on the window's
  // thread.
  std::atomic<int> ticks = 0;
  std::atomic<bool> tickedDuringBuild = false;
  state_->duringBuild = [&] {
    const int before = ticks;
    // Waits up to 2000 times 10 ms, that is 20 s, for any tick.
    for (int i = 0; i < 2000 && ticks == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tickedDuringBuild = ticks != before;
  };
  QTimer window;
  QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
  window.start(5);
  Click(0);
  // Cleared right away, since the hook captures this test's locals.
  state_->duringBuild = nullptr;
  EXPECT_TRUE(tickedDuringBuild);
  EXPECT_TRUE(BodyText().contains("Built by the library"));
}

}  // namespace
