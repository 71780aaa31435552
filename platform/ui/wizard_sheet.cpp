/*
 * Shows a modal dialog's pages one at a time in a stacked widget, with Back, Next, Finish and
 * Cancel buttons below a line. The buttons reach OnBack, OnNext and OnFinish, which ask the active
 * page's virtual hooks and then move one position or accept. SetWizardButtons decides which
 * buttons are shown, enabled and default. The first showing runs the sheet's OnInitDialog and
 * activates page 0 before the dialog is sized; each non-spontaneous show centres the sheet over
 * its owner or the window in use.
 */
#include "platform/ui/wizard_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/ui/window_placement.h"

namespace ui {

WizardPage::WizardPage(QWidget* parent) : QWidget(parent) {}

WizardSheet::WizardSheet(const QString& caption, QWidget* parent)
    : QDialog(parent),
      stack_(new QStackedWidget(this)),
      back_(new QPushButton(tr("< &Back"), this)),
      next_(new QPushButton(tr("&Next >"), this)),
      finish_(new QPushButton(tr("Finish"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(caption);
  // The object names let other code find each button by name with findChild.
  back_->setObjectName(kBackButtonName);
  next_->setObjectName(kNextButtonName);
  finish_->setObjectName(kFinishButtonName);
  cancel_->setObjectName(kCancelButtonName);
  // With auto-default off, only the button SetWizardButtons makes default answers Enter, not
  // whichever button has the focus.
  for (QPushButton* button : {back_, next_, finish_, cancel_}) button->setAutoDefault(false);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addWidget(finish_);
  buttons->addSpacing(8);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stack_, 1);
  layout->addWidget(line);
  layout->addLayout(buttons);

  connect(back_, &QPushButton::clicked, this, &WizardSheet::OnBack);
  connect(next_, &QPushButton::clicked, this, &WizardSheet::OnNext);
  connect(finish_, &QPushButton::clicked, this, &WizardSheet::OnFinish);
  connect(cancel_, &QPushButton::clicked, this, &WizardSheet::reject);
  // Starts with Next enabled, Back disabled and Finish hidden; a page sets its own buttons in
  // OnSetActive.
  SetWizardButtons(kWizardNext);
  KeepOnScreen(*this);
}

void WizardSheet::AddPage(WizardPage* page) {
  // Setting sheet_ first lets the page reach the sheet from its hooks; adding to the stack
  // reparents the page, so the sheet deletes it.
  page->sheet_ = this;
  stack_->addWidget(page);
}

int WizardSheet::GetPageCount() const { return stack_->count(); }

WizardPage* WizardSheet::GetPage(int index) const {
  return qobject_cast<WizardPage*>(stack_->widget(index));
}

bool WizardSheet::SetActivePage(int index) {
  WizardPage* page = GetPage(index);
  if (!page) return false;
  // OnInitDialog runs once per page and always before that page's first OnSetActive; activeIndex_
  // changes before OnSetActive, so a page asking GetActiveIndex there sees its own position.
  if (!page->initialised_) {
    page->initialised_ = true;
    page->OnInitDialog();
  }
  activeIndex_ = index;
  stack_->setCurrentIndex(index);
  page->OnSetActive();
  return true;
}

// indexOf gives -1 for a page of another sheet, and GetPage(-1) gives none, so the call returns
// false.
bool WizardSheet::SetActivePage(WizardPage* page) { return page && SetActivePage(stack_->indexOf(page)); }

void WizardSheet::SetWizardButtons(int flags) {
  buttons_ = flags;
  // For example kWizardBack | kWizardDisabledFinish (9): Back enabled, Next hidden, Finish shown
  // but disabled and default.
  const bool finishShown = (flags & (kWizardFinish | kWizardDisabledFinish)) != 0;
  back_->setEnabled((flags & kWizardBack) != 0);
  next_->setVisible(!finishShown);
  next_->setEnabled((flags & kWizardNext) != 0);
  finish_->setVisible(finishShown);
  finish_->setEnabled((flags & kWizardFinish) != 0);
  (finishShown ? finish_ : next_)->setDefault(true);
}

void WizardSheet::PostWizardButtons(int flags) {
  // The sheet is the call's context object, so the queued call is dropped if the sheet is deleted
  // first.
  QMetaObject::invokeMethod(this, [this, flags] { SetWizardButtons(flags); }, Qt::QueuedConnection);
}

void WizardSheet::setVisible(bool visible) {
  // Only the first showing initialises; doing it before QDialog::setVisible lets the layout take
  // the first page's size hint into the dialog's first size.
  if (visible && !started_) {
    started_ = true;
    OnInitDialog();
    SetActivePage(0);
  }
  QDialog::setVisible(visible);
}

void WizardSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system (restoring a minimised window, say), so only the
  // program's own showing moves the sheet.
  if (!event->spontaneous()) CentreOver(*this, owner_ ? owner_.data() : WindowInUse());
}

void WizardSheet::OnBack() {
  WizardPage* page = GetActivePage();
  // Any return other than kWizardStay moves exactly one position back; on page 0 the move to -1
  // fails and nothing changes.
  if (!page || !back_->isEnabled() || page->OnWizardBack() == kWizardStay) return;
  SetActivePage(activeIndex_ - 1);
}

void WizardSheet::OnNext() {
  WizardPage* page = GetActivePage();
  // Any return other than kWizardStay moves one position on; on the last page the move fails and
  // the page stays current.
  if (!page || !next_->isEnabled() || next_->isHidden() || page->OnWizardNext() == kWizardStay) return;
  SetActivePage(activeIndex_ + 1);
}

void WizardSheet::OnFinish() {
  WizardPage* page = GetActivePage();
  // accept closes the dialog with the Accepted result only when the page's OnWizardFinish agrees.
  if (!page || !finish_->isEnabled() || finish_->isHidden() || !page->OnWizardFinish()) return;
  accept();
}

}  // namespace ui
