// The wizard sheet: a modal dialog that shows its pages one at a time, with Back, Next, Finish
// and Cancel. Pages set the buttons with the flags below and refuse Next or Back by returning
// kWizardStay; pages find each other by their position in the sheet.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace ui {

// Wizard button flags, combined with |.
constexpr int kWizardBack = 1;
constexpr int kWizardNext = 2;
constexpr int kWizardFinish = 4;
constexpr int kWizardDisabledFinish = 8;

// What OnWizardNext and OnWizardBack return to keep the page where it is.
constexpr int kWizardStay = -1;

// Object names of the sheet's buttons, after their command identifiers.
inline constexpr char kBackButtonName[] = "ctl12323";
inline constexpr char kNextButtonName[] = "ctl12324";
inline constexpr char kFinishButtonName[] = "ctl12325";
inline constexpr char kCancelButtonName[] = "ctl2";

class WizardSheet;

class WizardPage : public QWidget {
  Q_OBJECT

 public:
  explicit WizardPage(QWidget* parent = nullptr);

  // The sheet the page was added to; none before.
  WizardSheet* Sheet() const { return sheet_; }
  // The sheet when it is of that type, else none: how a page reaches the sheet's other pages.
  template <typename SheetType>
  SheetType* SheetAs() const {
    return dynamic_cast<SheetType*>(sheet_);
  }
  // True once OnInitDialog has run, which happens the first time the sheet reaches the page.

  // Once, before the page is first shown.
  virtual void OnInitDialog() {}
  // Every time the page becomes the current one.
  virtual void OnSetActive() {}
  // 0 to move on, kWizardStay to stay.
  virtual int OnWizardNext() { return 0; }
  virtual int OnWizardBack() { return 0; }
  // False keeps the sheet open.
  virtual bool OnWizardFinish() { return true; }

 private:
  friend class WizardSheet;
  WizardSheet* sheet_ = nullptr;
  bool initialised_ = false;
};

class WizardSheet : public QDialog {
  Q_OBJECT

 public:
  explicit WizardSheet(const QString& caption, QWidget* parent = nullptr);

  // The sheet owns the page from now on. Pages keep the order in which they were added; positions
  // count from 0.
  void AddPage(WizardPage* page);
  int GetPageCount() const;
  WizardPage* GetPage(int index) const;
  // The page at that position when it is of that type, else none.
  template <typename Page>
  Page* GetPageAs(int index) const {
    return dynamic_cast<Page*>(GetPage(index));
  }
  int GetActiveIndex() const { return activeIndex_; }
  WizardPage* GetActivePage() const { return GetPage(activeIndex_); }

  // Makes the page at that position the current one (initialising it the first time). False for
  // a position that holds no page.
  bool SetActivePage(int index);
  // The same for a page of the sheet; false for none or a page of another sheet.
  bool SetActivePage(WizardPage* page);

  // Sets the buttons at once.
  void SetWizardButtons(int flags);
  // Sets the buttons once the events already waiting have been handled, so that a page can set
  // them for the page that comes after it.
  void PostWizardButtons(int flags);
  int GetWizardButtons() const { return buttons_; }

  QPushButton* CancelButton() const { return cancel_; }

  // The window the sheet opens over (centred on it) from its next showing; without one, the
  // window in use when it shows. The sheet stays on the screen however far its pages widen it.
  void OpenOver(QWidget* owner) { owner_ = owner; }

  // The first showing initialises the sheet and activates its first page before the sheet is
  // sized, so that it opens at the size its first page needs.
  void setVisible(bool visible) override;

 protected:
  // Once, when the sheet is first shown, before the first page becomes active.
  virtual void OnInitDialog() {}
  void showEvent(QShowEvent* event) override;

 private:
  void OnBack();
  void OnNext();
  void OnFinish();

  QStackedWidget* stack_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
  QPushButton* cancel_;
  QPointer<QWidget> owner_;
  int activeIndex_ = -1;
  int buttons_ = 0;
  bool started_ = false;
};

}  // namespace ui
