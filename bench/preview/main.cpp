// Selects a row of the item list the way a click does and times until its page is on screen,
// for the demo's HTML newsletter and for a 2 MB HTML mail, each showing a picture of a known
// colour at its top; "drawn" is the paint after which a grab of the body view shows the picture. The
// whole pipeline runs: Wellhead fetches the item, Mailwright builds the body file, the view
// shows it. The rich-text view the preview used before is timed on the same body file; its time
// from the row is the pipeline's share (selecting to the body file handed over, less the web
// view's own reading of the file) plus its own reading, layout and painting.
//
//   bench_preview [rounds]     (5 unless given; medians are printed)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/main_frame.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "app/views/preview_view.h"
#include "bench/common/tidemark_session.h"
#include "bench/preview/rich_text_mail_view.h"
#include "platform/ui/mail_document_view.h"
#include "platform/ui/scripted_dialog_service.h"
#include "reader/testing/fixture_post_office.h"
#include "tools/postoffice/demo_content.h"
#include "tools/postoffice/post_office_builder.h"

namespace {

constexpr QRgb kPictureColour = qRgb(0x33, 0x66, 0xcc);
constexpr int kWaitMs = 120000;

// Looks every millisecond where a time is taken, else now and then.
bool WaitUntil(const std::function<bool()>& done, int intervalMs = 1) {
  return bench::WaitUntil(done, kWaitMs, intervalMs);
}

bool ShowsPicture(QWidget& view, int pixels) {
  const QImage image = view.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == (kPictureColour & 0xffffff);
  return count >= pixels;
}

// When the web view's drawing surface last painted (the engine may give each page a surface of
// its own). The picture is looked for after a new paint, else now and then: grabbing at every
// turn of the loop held the engine up by hundreds of milliseconds, as its browser side runs on
// this thread.
class PaintWatch : public QObject {
 public:
  PaintWatch(ui::MailDocumentView& view, const QElapsedTimer& clock) : view_(view), clock_(clock) {
    qApp->installEventFilter(this);
  }
  ~PaintWatch() override { qApp->removeEventFilter(this); }

  // The time of the paint after which the view first shows the picture (of the look when no
  // paint came between two looks); -1 when it does not show it in time.
  double WaitDrawn(int pixels) {
    constexpr double kLookEveryMs = 50;
    double drawn = -1, lastLook = clock_.nsecsElapsed() / 1e6;
    WaitUntil([&] {
      const double now = clock_.nsecsElapsed() / 1e6;
      if (lastPaint_ < 0 && now - lastLook < kLookEveryMs) return false;
      const double paint = std::exchange(lastPaint_, -1);
      lastLook = now;
      grabbing_ = true;  // a grab paints too
      if (ShowsPicture(view_, pixels)) drawn = paint >= 0 ? paint : now;
      grabbing_ = false;
      return drawn >= 0;
    });
    return drawn;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Paint && !grabbing_ && receiver->isWidgetType() &&
        view_.isAncestorOf(static_cast<QWidget*>(receiver)))
      lastPaint_ = clock_.nsecsElapsed() / 1e6;
    return false;
  }

 private:
  ui::MailDocumentView& view_;
  const QElapsedTimer& clock_;
  double lastPaint_ = -1;
  bool grabbing_ = false;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A monthly report of about 2 MB: a banner picture, then a long styled table.
QByteArray LargeHtml() {
  QByteArray html =
      "<html><head><style>body { font: 13px Arial } table { border-collapse: collapse; width: 100% }"
      " td { border: 1px solid #ccd; padding: 3px 6px } tr.odd { background: #f3f6fb } .num { text-align: right }"
      "</style></head><body><img src=\"cid:banner@bench\" width=\"300\" height=\"60\"><h1>Monthly report</h1><table>";
  for (int row = 0; html.size() < 2 * 1024 * 1024; ++row)
    html += "<tr class=\"" + QByteArray(row % 2 ? "odd" : "even") + "\"><td>Line " + QByteArray::number(row) +
            "</td><td>Harbour delivery of kelp, grade " + QByteArray::number(row % 7) + "</td><td class=\"num\">" +
            QByteArray::number(row * 37 % 1000) + ".00</td><td><b>" + QByteArray(row % 3 ? "open" : "closed") +
            "</b></td></tr>\n";
  return html + "</table></body></html>";
}

void WriteLargeMailPostOffice(const QString& folder) {
  const QString file = folder + "/bench.db";
  postoffice::PostOfficeBuilder builder(file, QStringLiteral("BENCH"));
  const postoffice::Id mailbox = bench::AddBenchMailbox(builder);
  for (const char* subject : {"Short note", "Monthly report"}) {
    postoffice::MessageSpec message;
    message.subject = QString::fromLatin1(subject);
    message.senderDisplay = message.senderName = QStringLiteral("Reports");
    message.senderAddress = QStringLiteral("reports@test.example");
    message.created = message.delivered = 45700.0;
    message.recipients.push_back({QStringLiteral("Bench"), QStringLiteral("bench@test.example")});
    message.bodyPlain = QStringLiteral("See the report.");
    if (message.subject == QLatin1String("Monthly report")) {
      message.attachments.push_back(
          {QStringLiteral("text.htm"), LargeHtml(), QStringLiteral("text/html"), {}, nullptr});
      message.attachments.push_back({QStringLiteral("banner.png"), postoffice::demo::Picture("PNG", 300, 60, 0x3366cc),
                                     QStringLiteral("image/png"), QStringLiteral("banner@bench"), nullptr});
    }
    builder.AddMessage(mailbox, message);
  }
  builder.Commit();
  bench::WriteClientConfig(file, QStringLiteral("bench"));
}

QTreeWidgetItem* FindNode(QTreeWidgetItem* node, const QString& name) {
  if (!node) return nullptr;
  for (int i = 0; i < node->childCount(); ++i) {
    if (node->child(i)->text(0) == name) return node->child(i);
    if (QTreeWidgetItem* found = FindNode(node->child(i), name)) return found;
  }
  return nullptr;
}

// Tidemark with the real Wellhead and Mailwright, logged in and listing the folder "Mailbox".
std::unique_ptr<CTidemarkApp> StartTidemark(const QString& work, const ui::ScriptedDialogService& dialogs) {
  std::unique_ptr<CTidemarkApp> app = bench::StartLoggedIn(QStringLiteral(MAILWRIGHT_LIBRARY), work, dialogs, kWaitMs);
  QTreeWidgetItem* mailbox =
      app ? FindNode(app->mainFrame()->folderView().tree().topLevelItem(0), QStringLiteral("Mailbox")) : nullptr;
  if (!mailbox) return nullptr;
  CMainFrame& frame = *app->mainFrame();
  frame.folderView().tree().setCurrentItem(mailbox);
  auto idle = [&] { return frame.bridge() && !frame.bridge()->IsRequestInFlight(); };
  CQvItemList& grid = frame.itemView().grid();
  const bool listed = WaitUntil([&] { return idle() && frame.itemView().isEnabled() && grid.topLevelItemCount() > 0; });
  return listed ? std::move(app) : nullptr;
}

int RowOf(CQvItemList& grid, const QString& subject) {
  for (int r = 0; r < grid.topLevelItemCount(); ++r)
    if (grid.topLevelItem(r)->text(itemgrid::kSubject) == subject) return r;
  return -1;
}

void Select(CQvItemList& grid, int row) {
  grid.clearSelection();
  grid.topLevelItem(row)->setSelected(true);
  grid.OnSelectionChange();
}

struct Figures {
  std::vector<double> handedOver, drawn, loaded;  // ms after selecting, web engine view in the pane
  std::vector<double> webReading, webAlone;       // web view alone: ShowFile's own share, file to drawn
  std::vector<double> richAlone;                  // rich-text view alone: file to drawn
  qint64 bodyBytes = 0;
};

// Times the pane for the target row, each round after showing the other row first; keeps a copy
// of the body file for the views alone in the work folder and returns its path (empty on failure).
QString MeasurePane(CMainFrame& frame, const QString& target, const QString& other, int minimumPixels, int rounds,
                    const QString& work, Figures& figures) {
  CQvItemList& grid = frame.itemView().grid();
  const int targetRow = RowOf(grid, target), otherRow = RowOf(grid, other);
  if (targetRow < 0 || otherRow < 0) return {};
  ui::MailDocumentView& body = frame.previewView().tabs().bodyPage().bodyView();
  QElapsedTimer timer;
  std::unique_ptr<PaintWatch> watch;
  for (int round = 0; round < rounds; ++round) {
    Select(grid, otherRow);
    if (!WaitUntil([&] { return !frame.PreviewPending() && !body.loadingDocument() && !ShowsPicture(body, minimumPixels); },
                   20))
      return {};
    if (!watch) watch = std::make_unique<PaintWatch>(body, timer);
    timer.start();
    Select(grid, targetRow);
    // The body is built on the preview's own thread and handed to the view when ready.
    if (!WaitUntil([&] { return !frame.PreviewPending(); })) return {};
    figures.handedOver.push_back(timer.nsecsElapsed() / 1e6);
    const double drawn = watch->WaitDrawn(minimumPixels);
    if (drawn < 0) return {};
    figures.drawn.push_back(drawn);
    double loaded = -1;
    WaitUntil([&] {
      if (!body.loadingDocument()) loaded = timer.nsecsElapsed() / 1e6;
      return loaded >= 0;
    });
    figures.loaded.push_back(loaded);
  }
  const QString shown = frame.previewView().tabs().bodyPage().shownPath();
  figures.bodyBytes = QFileInfo(shown).size();
  const QString copy = work + "/body-copy." + QFileInfo(shown).suffix();
  QFile::remove(copy);
  return QFile::copy(shown, copy) ? copy : QString();
}

// Both views alone on the body file, the size the pane gave the web view.
bool MeasureViews(const QString& bodyFile, QSize size, int minimumPixels, int rounds, Figures& figures) {
  ui::MailDocumentView web;
  RichTextMailView rich;
  for (QWidget* view : {static_cast<QWidget*>(&web), static_cast<QWidget*>(&rich)}) {
    view->resize(size);
    view->show();
  }
  // The engine starts with the first page; that is not what is timed.
  web.ShowFile(bodyFile);
  if (!WaitUntil([&] { return !web.loadingDocument(); }, 20)) return false;
  QElapsedTimer timer;
  PaintWatch watch(web, timer);
  for (int round = 0; round < rounds; ++round) {
    rich.clear();
    timer.start();
    // Reading, layout and the paint a grab makes all happen here.
    rich.ShowFile(bodyFile);
    if (!ShowsPicture(rich, minimumPixels)) {
      std::fprintf(stderr, "the rich-text view does not show the picture\n");
      return false;
    }
    figures.richAlone.push_back(timer.nsecsElapsed() / 1e6);

    web.ShowFile(QString());  // an empty page in between, as another row would give
    if (!WaitUntil([&] { return !web.loadingDocument() && !ShowsPicture(web, minimumPixels); }, 20)) {
      std::fprintf(stderr, "the web engine view did not show an empty page\n");
      return false;
    }
    timer.start();
    web.ShowFile(bodyFile);
    figures.webReading.push_back(timer.nsecsElapsed() / 1e6);
    const double drawn = watch.WaitDrawn(minimumPixels);
    if (drawn < 0) {
      std::fprintf(stderr, "the web engine view did not show the picture\n");
      return false;
    }
    figures.webAlone.push_back(drawn);
  }
  return true;
}

void Print(const char* label, const Figures& f) {
  const double pipeline = Median(f.handedOver) - Median(f.webReading);
  std::printf("%s (body file %.0f KB), medians:\n", label, f.bodyBytes / 1024.0);
  std::printf("  row selected to body file handed to the view: %8.1f ms  (fetch, build, files)\n", pipeline);
  std::printf("  web engine view:  drawn %8.1f ms, loaded %8.1f ms after selecting  (alone: %.1f ms from the file)\n",
              Median(f.drawn), Median(f.loaded), Median(f.webAlone));
  std::printf("  rich-text view:   drawn %8.1f ms after selecting                    (alone: %.1f ms from the file)\n",
              pipeline + Median(f.richAlone), Median(f.richAlone));
  std::fflush(stdout);
}

bool RunPass(const char* label, const QString& work, const QString& target, const QString& other, int minimumPixels,
             int rounds) {
  ui::ScriptedDialogService dialogs;
  ui::ScopedDialogService scoped(dialogs);
  Figures figures;
  QSize size;
  QString bodyCopy;
  {
    std::unique_ptr<CTidemarkApp> app = StartTidemark(work, dialogs);
    if (!app) {
      std::fprintf(stderr, "%s: Wellhead did not log in or list the folder\n", label);
      return false;
    }
    bodyCopy = MeasurePane(*app->mainFrame(), target, other, minimumPixels, rounds, work, figures);
    size = app->mainFrame()->previewView().tabs().bodyPage().bodyView().size();
    app->mainFrame()->bridge()->OnShutdownReader();
    if (bodyCopy.isEmpty()) {
      std::fprintf(stderr, "%s: the page was not drawn in time\n", label);
      return false;
    }
  }
  if (!MeasureViews(bodyCopy, size, minimumPixels, rounds, figures)) {
    std::fprintf(stderr, "%s: a view alone did not draw the page in time\n", label);
    return false;
  }
  Print(label, figures);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: bench_preview [rounds]\n");
    return 2;
  }
  QTemporaryDir dir;
  bench::UsePrivateFolders(dir.path());

  bool ok = true;
  {
    reader::testing::FixturePostOffice demo;
    ok = demo.isValid() && RunPass("demo HTML newsletter", dir.path(), QStringLiteral("Newsletter with pictures"),
                                   QStringLiteral("Welcome to the demo mailbox"), 300, rounds);
  }
  QDir(dir.path()).mkpath(QStringLiteral("large"));
  WriteLargeMailPostOffice(dir.filePath("large"));
  qputenv("KELVARA_GW_CONFIG", QFile::encodeName(dir.filePath("large/client.conf")));
  ok = RunPass("2 MB HTML mail", dir.path(), QStringLiteral("Monthly report"), QStringLiteral("Short note"), 3000,
               rounds) &&
       ok;
  return ok ? 0 : 1;
}
