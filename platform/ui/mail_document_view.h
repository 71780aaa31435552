// Stands in for the web browser control of the preview: shows a message file (.mht or .eml) the
// way a mail reader would, its HTML part or else its plain text, with inline parts found by
// content ID, and shows an .htm file as it is. Mail is outside input: no script runs, links do
// not open, and nothing is fetched from the network or from any file; only the message's own
// parts are shown.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTextBrowser>

namespace ui {

class MailDocumentView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MailDocumentView(QWidget* parent = nullptr);

  // False, with an empty page, when the file cannot be read or holds no message.
  bool ShowFile(const QString& path);

  // The resources the document asked for and did not get, in order (for the curious and tests).
  QStringList refusedResources() const { return refused_; }

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  struct Part {
    QString mimeType;
    QByteArray data;
  };
  QMap<QString, Part> partsByContentId_;
  QStringList refused_;
};

}  // namespace ui
