// The preview's document view on the web engine: what a mail page may reach, and how it is drawn.
#include <QBuffer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ui/mail_document_view.h"
#include "platform/ui/mail_request_gate.h"
#include "platform/ui/testing/mail_view_probe.h"

namespace ui {
namespace {

using testing::CountPixels;
using testing::GrabWhen;
using testing::PageText;
using testing::SpinUntil;

// Blue, as every page's marker draws it: each test grabs the view only once some pixel of this
// colour shows, so the page has been drawn before anything is checked.
constexpr QRgb kMarker = qRgb(0, 0, 255);
// The file beside the page is filled with it, and the hostile scripts paint the body with it, so a
// single pixel of it means a script ran or an outside file loaded.
constexpr QRgb kOutside = qRgb(0, 255, 0);  // what only something from outside the message draws

// Each row is a request URL, the first party asking for it, and the document the view serves. The
// page itself passes only while it is both first party and document, a cid: part passes in any
// letter case while the two agree, everything else is refused, and an empty document refuses even
// the page.
TEST(MailRequestPolicyTest, OnlyThePageAndItsOwnPartsPass) {
  const char* page = "tidemark-mail://message/7";
  struct Case {
    const char* url;
    const char* firstParty;
    const char* document;
    bool permitted;
  } cases[] = {
      {"tidemark-mail://message/7", page, page, true},
      {"cid:pic@example.org", page, page, true},
      {"CID:pic@example.org", page, page, true},
      {"cid:pic@example.org", "tidemark-mail://message/6", page, false},  // a page being replaced
      {"tidemark-mail://message/6", "tidemark-mail://message/6", page, false},
      {"tidemark-mail://message/beside.png", page, page, false},
      {"file:///etc/passwd", page, page, false},
      {"http://images.example.org/a.png", page, page, false},
      {"https://images.example.org/a.png", page, page, false},
      {"data:image/png;base64,iVBORw0KGgo=", page, page, false},
      {"about:blank", page, page, false},
      {"tidemark-mail://message/7", page, "", false},  // nothing served yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // SCOPED_TRACE puts the URL in any failure message, so a failing row can be told apart from
    // the others in the one loop.
    EXPECT_EQ(IsPermittedRequest(QUrl(c.url), QUrl(c.firstParty), QUrl(c.document)), c.permitted);
  }
}

// A local server that notes every connection a page manages to make.
class WatchedServer {
 public:
  // Listens on a free loopback port. Each connection is counted and aborted at once, so a page
  // gets no answer and only its attempt is recorded; a failed listen fails the test that made the
  // server.
  WatchedServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        socket->abort();
        socket->deleteLater();
      }
    });
  }
  // The prefix that stands for %1 in the page bodies, with the port that listen picked.
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  int connections() const { return connections_; }

 private:
  QTcpServer server_;
  // Counts accepted connections; any value above zero means a page reached outside the message.
  int connections_ = 0;
};

// Encodes a square of one colour as PNG bytes, for the file beside the page and for the
// newsletter's inline picture.
QByteArray Png(int size, QColor colour) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Each test gets a fresh temporary directory holding beside.png in the outside colour, a watched
// server, and a 400x300 view already shown. The members are destroyed in reverse order, so the
// view goes before the server and the directory its files are in.
class MailDocumentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile beside(dir_.filePath("beside.png"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.write(Png(40, kOutside));
    view_.resize(400, 300);
    view_.show();
  }

  // Writes the body file as the preview pipeline would and shows it.
  bool Show(const QString& name, const QByteArray& content) {
    // The body is written into the temporary directory, so a relative URL in it names a file next
    // to beside.png. A file that cannot be opened gives false; otherwise the result is ShowFile's.
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    file.close();
    return view_.ShowFile(file.fileName());
  }
  // The URL the view's page has now; the checks compare it with the allowed list and with its
  // scheme.
  QUrl Page() { return view_.page()->url(); }

  QTemporaryDir dir_;
  WatchedServer server_;
  MailDocumentView view_;
};

// The order in which the engine asks for resources is not fixed, so the lists are compared sorted.
QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

// Every page shows a marker first, so the test knows when it is drawn; whatever else it holds
// must not reach outside the message.
TEST_F(MailDocumentViewTest, HostilePagesReachNothingOutsideTheMessage) {
  const QString besideUrl = QUrl::fromLocalFile(dir_.filePath("beside.png")).toString();
  struct Case {
    const char* name;
    QString body;         // %1: the watched server, %2: the file beside the page
    QStringList refused;  // the same; relative URLs resolve against the page
  } cases[] = {
      {"script", "<script>document.body.style.background = 'rgb(0,255,0)'</script>", {}},
      {"event handler on a missing part",
       "<img src=\"cid:missing@example.org\" onerror=\"document.body.style.background = 'rgb(0,255,0)'\">",
       {"cid:missing@example.org"}},
      {"relative image", "<img src=\"beside.png\">", {"beside.png"}},
      // A mail page may not read files at all: the engine refuses these before they reach the gate.
      {"file images", "<img src=\"file:///etc/passwd\"><img src=\"%2\">", {}},
      {"remote image", "<img src=\"%1/track.png\">", {"%1/track.png"}},
      {"remote style sheet, background and preload",
       "<link rel=\"stylesheet\" href=\"%1/style.css\"><link rel=\"preload\" as=\"image\" href=\"%1/early.png\">"
       "<div style=\"width: 40px; height: 40px; background-image: url(%1/back.png)\"></div>",
       {"%1/style.css", "%1/early.png", "%1/back.png"}},
      {"frame", "<iframe src=\"%1/frame.html\"></iframe>", {"%1/frame.html"}},
      {"refresh", "<meta http-equiv=\"refresh\" content=\"0; url=%1/away\">", {"%1/away"}},
  };
  // All cases reuse one view and overwrite the same body.htm, so each case must load and settle
  // before the next one starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString body = QString(c.body).replace("%1", server_.base()).replace("%2", besideUrl);
    const QByteArray marker = "<div style=\"width: 60px; height: 60px; background: rgb(0,0,255)\"></div>";
    // The marker comes first in the body, so it is drawn whatever the rest of the page does.
    ASSERT_TRUE(Show("body.htm", "<html><body>" + marker + body.toUtf8() + "</body></html>"));
    // The grab is the image checked for the outside colour below; it is taken once the marker has
    // shown.
    const QImage page = GrabWhen(view_, [](const QImage& grab) { return CountPixels(grab, kMarker) > 0; });
    // A relative name resolves into the page's own scheme, so "beside.png" becomes a mail URL the
    // gate refuses, as in the policy table above.
    QStringList expected;
    for (const QString& url : c.refused)
      expected << Page().resolved(QUrl(QString(url).replace("%1", server_.base()))).toString();
    // A refresh asks to leave after the page has loaded.
    SpinUntil([&] { return view_.refusedResources().size() >= expected.size(); });
    // Exact match: any extra refusal is a request the test did not expect. For "file images" the
    // list stays empty, because the engine stops those requests before the gate sees them.
    EXPECT_EQ(Sorted(view_.refusedResources()), Sorted(expected));
    // Only the page itself was let through, and the page never left the mail scheme.
    EXPECT_EQ(view_.allowedResources(), QStringList({Page().toString()}));
    EXPECT_TRUE(Page().toString().startsWith("tidemark-mail:")) << Page().toString().toStdString();
    EXPECT_EQ(CountPixels(page, kOutside), 0);
    EXPECT_EQ(server_.connections(), 0);
  }
}

// A newsletter as a mail program writes it: the plain text and the HTML with its picture as
// alternatives, and a file attached.
QByteArray Newsletter() {
  // The part's Content-ID differs in letter case from the cid: URL in the HTML, so the red picture
  // only shows if that match ignores case.
  return "From: news@example.org\r\nSubject: News\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
         "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
         "--a\r\nContent-Type: text/plain\r\n\r\nPLAIN VERSION\r\n"
         "--a\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
         "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<html><body><p>HTML VERSION</p><img src=\"cid:logo@example.org\" width=40 height=40></body></html>\r\n"
         "--r\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-ID: <Logo@Example.org>\r\n\r\n" +
         Png(40, Qt::red).toBase64() +
         "\r\n--r--\r\n--a--\r\n"
         "--m\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n\r\n%PDF\r\n"
         "--m--\r\n";
}

// The 40x40 logo covers 1600 pixels, so more than 1000 red ones means the picture itself is drawn.
// The HTML text, and not the plain text, must be the alternative that shows.
TEST_F(MailDocumentViewTest, NewsletterShowsItsHtmlWithThePictureFromItsOwnPart) {
  ASSERT_TRUE(Show("body.mht", Newsletter()));
  const QImage page = GrabWhen(view_, [](const QImage& grab) { return CountPixels(grab, qRgb(255, 0, 0)) > 1000; });
  EXPECT_GT(CountPixels(page, qRgb(255, 0, 0)), 1000);
  const QString text = PageText(view_);
  EXPECT_TRUE(text.contains("HTML VERSION")) << text.toStdString();
  EXPECT_FALSE(text.contains("PLAIN VERSION"));
  EXPECT_EQ(view_.allowedResources(), QStringList({Page().toString(), "cid:logo@example.org"}));
  EXPECT_EQ(view_.refusedResources(), QStringList());
}

TEST_F(MailDocumentViewTest, StyledTableKeepsItsLayout) {
  ASSERT_TRUE(Show("body.htm", R"(<html><head><style>
      body { margin: 0 }
      table { border-collapse: collapse }
      td { width: 100px; height: 50px; padding: 0 }
      .red { background: rgb(255,0,0) } .green { background: rgb(0,128,0) }
      .blue { background: rgb(0,0,255) } .yellow { background: rgb(255,255,0) }
      .placed { position: absolute; left: 250px; top: 10px; width: 40px; height: 40px; background: rgb(255,0,255) }
      .row { display: flex; justify-content: space-between; width: 200px; margin-top: 20px }
      .row div { width: 30px; height: 30px; background: rgb(0,255,255) }
    </style></head><body>
    <table><tr><td class="red"></td><td class="green"></td></tr>
           <tr><td class="blue"></td><td class="yellow"></td></tr></table>
    <div class="placed"></div><div class="row"><div></div><div></div></div>
    </body></html>)"));
  const struct {
    QPoint at;
    QRgb colour;
  } expected[] = {
      {{50, 25}, qRgb(255, 0, 0)},   {{150, 25}, qRgb(0, 128, 0)}, {{50, 75}, qRgb(0, 0, 255)},
      {{150, 75}, qRgb(255, 255, 0)}, {{270, 30}, qRgb(255, 0, 255)}, {{270, 80}, qRgb(255, 255, 255)},
      {{15, 135}, qRgb(0, 255, 255)}, {{100, 135}, qRgb(255, 255, 255)}, {{185, 135}, qRgb(0, 255, 255)},
  };
  // Waits for cyan, the flex row, which lies below everything else on the page.
  const QImage page = GrabWhen(view_, [](const QImage& grab) { return CountPixels(grab, qRgb(0, 255, 255)) > 0; });
  for (const auto& point : expected) {
    SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.at.x()).arg(point.at.y()).toStdString());
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(page.pixel(point.at) & 0xffffff, point.colour & 0xffffff);
  }
}

// The link is a 200x100 blue block at the origin, so a click at (100,50) lands in its middle. The
// navigation must be refused, the page must stay as it was, and the server must get no connection.
TEST_F(MailDocumentViewTest, ClickedLinkOpensNothing) {
  ASSERT_TRUE(Show("body.htm", "<html><body style=\"margin: 0\"><a href=\"" + server_.base().toUtf8() +
                                   "/clicked\" style=\"display: block; width: 200px; height: 100px; "
                                   "background: rgb(0,0,255)\">away</a></body></html>"));
  // The grab itself is not used; the call only waits until the link's blue is drawn.
  GrabWhen(view_, [](const QImage& grab) { return CountPixels(grab, kMarker) > 0; });
  const QUrl shown = Page();
  // The engine's drawing surface, inside the web view, takes the mouse.
  QTest::mouseClick(QWebEngineView::forPage(view_.page())->focusProxy(), Qt::LeftButton, {}, QPoint(100, 50));
  // How long the refusal took goes into the failure message.
  const qint64 waited = SpinUntil([&] { return !view_.refusedResources().isEmpty(); });
  EXPECT_EQ(view_.refusedResources(), QStringList({server_.base() + "/clicked"})) << "after " << waited << " ms";
  EXPECT_EQ(Page(), shown);
  EXPECT_EQ(server_.connections(), 0);
}

// As root with its sandbox on, the engine would end the whole process at the first page.
TEST(MailDocumentViewAsRootTest, WithTheSandboxOnShowsNoPageAndKeepsRunning) {
  // Skipped unless the effective user id is 0.
  if (::geteuid() != 0) GTEST_SKIP() << "for a process running as root";
  // The threadsafe style runs the death test in a freshly started copy of the test program, so the
  // child does not inherit this process's running engine.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child turns the sandbox back on, shows an empty file and waits for loading to end. It
  // exits with 3 if loading never ended and 0 if it did; only a child that reaches _Exit with 0
  // passes, and _Exit skips teardown, so the engine's shutdown cannot change that code.
  EXPECT_EXIT(
      {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        MailDocumentView view;
        view.show();
        view.ShowFile(QString());
        SpinUntil([&] { return !view.loadingDocument(); });
        std::_Exit(view.loadingDocument() ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ui
