// The rich-text view the preview showed mail with before the web engine, kept for comparison
// only: the same page and parts, laid out by Qt's own text engine, which runs and fetches nothing.
#pragma once

#include <QTextBrowser>

#include "platform/ui/mail_page.h"

class RichTextMailView : public QTextBrowser {
 public:
  bool ShowFile(const QString& path);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  ui::MailPage page_;
};
