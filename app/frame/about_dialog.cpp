#include "app/frame/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Line(const QString& name, const QString& text, bool bold) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

}  // namespace

CDlgAbout::CDlgAbout(const QString& title, const QString& homePage, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QStringLiteral("About ") + title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Line(QStringLiteral("ctl1088"), QStringLiteral("Kelvara Tidemark"), true));
  layout->addWidget(Line(QStringLiteral("ctl1089"), QStringLiteral("Version: 17.02"), true));
  layout->addWidget(Line(QStringLiteral("ctl1090"),
                         QStringLiteral("Moves GroupWise mailboxes into Outlook storage. "
                                        "Use it on mailboxes you are entitled to read."),
                         true));
  layout->addSpacing(20);
  auto* site = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(homePage.toHtmlEscaped()));
  site->setObjectName(QStringLiteral("ctl1091"));
  site->setTextFormat(Qt::RichText);
  site->setOpenExternalLinks(true);
  site->setTextInteractionFlags(Qt::TextBrowserInteraction);
  layout->addWidget(site);
  layout->addSpacing(40);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void CDlgAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  const int h = height();
  painter.drawLine(0, h / 2 + 10, width(), h / 2 + 10);
  painter.drawLine(0, h - 50, width(), h - 50);
}
