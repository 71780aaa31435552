// Extraction ahead of the request: while Tidemark builds and places the announced message, the
// message the folder transfer announces next is extracted on a worker, so that its request only
// has to write the transfer file. The messages, their order and the answers stay those of an
// extraction on request.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/com/dispatch_driver.h"

class CQvGWItem;

namespace reader {

// What an extraction ahead did that an extraction on request does towards Tidemark, in order:
// the request plays the keep-alives back and looks for a stop where the extraction looked.
struct AheadTrace {
  enum class Step { Ping, StopCheck };
  std::vector<Step> steps;
  bool stopSeen = false;
  // Where the extraction's files land until the item is handed over.
  QString fileFolder;
};

class ItemPreparation {
 public:
  virtual ~ItemPreparation() = default;
  // The messages of the folder being transferred, as a collection object of the preparation's
  // own: the positions queued from now on are read from it.
  virtual void ReadFrom(com::DispatchDriver messages) = 0;
  // The message at that position (counted from 1), which the folder transfer may announce after
  // those queued before it.
  virtual void Queue(int position) = 0;
  // Serves the request for the announced message: its prepared item moved into item, or, when
  // nothing usable was prepared for that item ID, extractOnRequest run while no extraction
  // ahead runs. Whether the item was filled, with the reason in the error text when not.
  virtual bool ServeAnnounced(const QString& itemId, CQvGWItem* item, QString& errorText,
                              const std::function<bool()>& extractOnRequest) = 0;
  // Runs work (another request's extraction) while no extraction ahead runs; its result.
  virtual bool RunAlone(const std::function<bool()>& work) = 0;
  // Drops every item prepared or being prepared, with its files.
  virtual void DiscardAll() = 0;
};

}  // namespace reader
