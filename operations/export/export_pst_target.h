// The PST file an export run writes into, as the run page uses it: opened per mailbox (or once),
// again when a file is split, with one folder chain per source folder into which built items are
// placed. The program's target is the PST target session; tests put a scripted one in its place.
#pragma once

#include <QString>
#include <memory>

namespace com {
class DispatchDriver;
}

class ExportPstTarget {
 public:
  virtual ~ExportPstTarget() = default;
  // Closes any earlier file first. False, with the reason when there is one, leaves nothing open.
  virtual bool Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
                    const QString& password, const QString& profileName) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Makes the target folder of a "<<GWTAG>>"-joined path (separator after every level) current.
  virtual bool CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) = 0;
  // True when the built item landed in the current folder.
  virtual bool PlaceItem(com::DispatchDriver& item, QString& errorText) = 0;
  // Commits the items placed since the last save, before the current folder changes: until then
  // a store may hold them in memory only. How many of them the file does not hold (the last ones
  // placed), with the reason when there are any; 0 when all are in it.
  virtual int SavePlacedItems(QString& errorText) = 0;
};
