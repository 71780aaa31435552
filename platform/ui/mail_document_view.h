// Stands in for the web browser control of the preview: shows a message file (.mht or .eml) the
// way a mail reader would, its HTML part or else its plain text, with inline parts found by
// content ID, and shows an .htm file as it is, through a full web engine. Mail is outside input:
// no script runs, links do not open, and nothing is fetched from the network or from any file;
// only the message's own parts are shown. The engine keeps nothing on disk.
#pragma once

#include <QFrame>
#include <QStringList>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace ui {

class MailRequestGate;
class MailWebPage;

class MailDocumentView : public QFrame {
  Q_OBJECT
 public:
  explicit MailDocumentView(QWidget* parent = nullptr);
  ~MailDocumentView() override;

  // Starts showing the file; false, with an empty page, when it cannot be read or holds no
  // message. The page is drawn once the engine has loaded it.
  bool ShowFile(const QString& path);
  // True from ShowFile until the engine has finished loading that page. Where the engine cannot
  // run (as root with its sandbox on) the view shows no pages and is never loading.
  bool loadingDocument() const { return loading_; }
  // None before the first page.
  QWebEnginePage* page() const;

  // What the page was given and what it asked for and did not get, since the last ShowFile, each
  // in order (for the curious and tests).
  QStringList allowedResources() const;
  QStringList refusedResources() const;

 private:
  // The engine starts with the first page shown, not with the window.
  void StartEngine();

  std::unique_ptr<MailRequestGate> gate_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<MailWebPage> page_;
  QWebEngineView* web_ = nullptr;
  bool loading_ = false;
};

}  // namespace ui
