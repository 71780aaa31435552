/*
 * Builds the About box as one vertical column: two bold title lines, a bold notice, three
 * clickable links and an OK button, with two horizontal rules painted across the dialog. The
 * constructor keeps the notice, the first and last link and the OK button in members. After layout
 * has sized those widgets, RuleHeights places each rule midway across its gap, and paintEvent
 * draws the rules over the normal dialog painting.
 */
#include "app/frame/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/frame/link_opener.h"
#include "common/program_info.h"

namespace {

const QString kSupportAddress = QStringLiteral("support@kelvara.test");
const QString kSalesAddress = QStringLiteral("sales@kelvara.test");

// The label starts with no parent; adding it to the layout gives it one. For bold, the label's
// current font is copied and only its weight is changed, so the size and family stay as the style
// sets them.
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

QLabel* Link(const QString& name, const QString& text, const QString& target) {
  // Both the target and the shown text are HTML-escaped before they go into the anchor, so a '<',
  // '&' or quote in either cannot break the markup.
  auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
  link->setObjectName(name);
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The label's own opening of external links is not turned on, so each click arrives here and
  // goes through OpenLink, which shows a message when nothing opens the link.
  QObject::connect(link, &QLabel::linkActivated, [](const QString& target) { OpenLink(QUrl(target)); });
  return link;
}

}  // namespace

CDlgAbout::CDlgAbout(const QString& title, const QString& homePage, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QStringLiteral("About ") + title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Line(QStringLiteral("ctl1088"), QStringLiteral("Kelvara Tidemark"), true));
  layout->addWidget(Line(QStringLiteral("ctl1089"), QStringLiteral("Version: ") + QLatin1String(common::kSuiteVersion), true));
  notice_ = Line(QStringLiteral("ctl1090"),
                 QStringLiteral("Moves GroupWise mailboxes into Outlook storage. "
                                "Use it on mailboxes you are entitled to read."),
                 true);
  layout->addWidget(notice_);
  layout->addSpacing(20);
  firstLink_ = Link(QStringLiteral("ctl1091"), homePage, homePage);
  layout->addWidget(firstLink_);
  layout->addWidget(Link(QStringLiteral("ctl1047"), kSupportAddress, QStringLiteral("mailto:") + kSupportAddress));
  lastLink_ = Link(QStringLiteral("ctl1048"), kSalesAddress, QStringLiteral("mailto:") + kSalesAddress);
  layout->addWidget(lastLink_);
  layout->addSpacing(20);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  // The button's geometry is relative to the button box, which is why RuleHeights maps it into
  // dialog coordinates instead of reading its geometry.
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  okButton_->setObjectName(QStringLiteral("ctl1"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

QList<int> CDlgAbout::RuleHeights() const {
  // Midway through the gaps, whatever height the font gives the texts.
  return {(notice_->geometry().bottom() + firstLink_->geometry().top()) / 2,
          (lastLink_->geometry().bottom() + okButton_->mapTo(this, QPoint(0, 0)).y()) / 2};
}

// The base painting runs first, so the rules are drawn on top; each rule spans the dialog's full
// width.
void CDlgAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  for (int y : RuleHeights()) painter.drawLine(0, y, width(), y);
}
