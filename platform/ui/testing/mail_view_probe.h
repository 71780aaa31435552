// What the preview's document view shows, read the way tests need it. The web engine loads,
// draws and answers on its own time, so each of these waits for it, within a generous bound,
// and says how long it waited when the time ran out.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/mail_document_view.h"

namespace ui::testing {

// The engine starts with the first page; under the sanitizers on a busy machine that is slow.
constexpr int kEngineWaitMs = 60000;

// Runs the event loop until done() holds or the time is up; the milliseconds waited.
template <typename Predicate>
qint64 SpinUntil(Predicate done, int timeoutMs = kEngineWaitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return timer.elapsed();
}

// Until the page the last ShowFile started has finished loading.
inline ::testing::AssertionResult WaitForDocument(MailDocumentView& view) {
  const qint64 waited = SpinUntil([&] { return !view.loadingDocument(); });
  if (!view.loadingDocument()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the page was still loading after " << waited << " ms";
}

// The loaded page's text, as the engine gives it; empty when it does not answer in time.
inline QString PageText(MailDocumentView& view) {
  EXPECT_TRUE(WaitForDocument(view));
  bool answered = false;
  QString text;
  view.page()->toPlainText([&](const QString& pageText) {
    text = pageText;
    answered = true;
  });
  const qint64 waited = SpinUntil([&] { return answered; });
  EXPECT_TRUE(answered) << "no text after " << waited << " ms";
  return text;
}

inline int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return count;
}

// A grab of the loaded page (inside the view's border) once drawn(grab) holds; the last grab,
// with a failure, when the time runs out. The view must be shown: the engine draws nothing for a
// hidden page.
inline QImage GrabWhen(MailDocumentView& view, const std::function<bool(const QImage&)>& drawn) {
  EXPECT_TRUE(WaitForDocument(view));
  QImage page;
  const qint64 waited = SpinUntil([&] {
    page = QWebEngineView::forPage(view.page())->grab().toImage();
    return drawn(page);
  });
  EXPECT_TRUE(drawn(page)) << "the page was not drawn as expected after " << waited << " ms";
  return page;
}

}  // namespace ui::testing
