// Tidemark's application object: the builder binding (loaded as the object is built), the
// application title and the main window's life from start-up to exit.
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class CMailDllLoader;
class CMainFrame;

inline constexpr char16_t kTidemarkTitle[] = u"Kelvara Tidemark";

class CTidemarkApp {
 public:
  // Binds Mailwright.Dll from the program folder.
  CTidemarkApp();
  explicit CTidemarkApp(std::unique_ptr<CMailDllLoader> builder);
  ~CTidemarkApp();
  CTidemarkApp(const CTidemarkApp&) = delete;
  CTidemarkApp& operator=(const CTidemarkApp&) = delete;

  // Shows the main window and posts its start-up to it.
  void InitInstance();
  // Closes the main window's remains before the binding goes.
  void ExitInstance();

  QString GetTitle() const { return title_; }
  CMailDllLoader& builder() { return *builder_; }
  CMainFrame* mainFrame() { return mainFrame_.get(); }
  // The Wellhead executable that the bridge starts: beside Tidemark unless set otherwise.
  QString readerProgram() const { return readerProgram_; }
  void setReaderProgram(const QString& path) { readerProgram_ = path; }
  // How long a Wellhead that the bridge started has to show its window; none: the bridge's own.
  std::optional<std::chrono::milliseconds> readerStartLimit() const { return readerStartLimit_; }
  void setReaderStartLimit(std::chrono::milliseconds limit) { readerStartLimit_ = limit; }

 private:
  std::unique_ptr<CMailDllLoader> builder_;
  QString title_;
  QString readerProgram_;
  std::optional<std::chrono::milliseconds> readerStartLimit_;
  std::unique_ptr<CMainFrame> mainFrame_;
};
