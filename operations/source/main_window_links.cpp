/*
 * One process-wide MainWindowLinks, created on the first call and shared by all callers.
 */
#include "operations/source/main_window_links.h"

MainWindowLinks& MainWindow() {
  static MainWindowLinks links;
  return links;
}
