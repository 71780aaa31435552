// A fixed set of slots, each able to carry one item in progress, with an event signalled while the
// slot is free. The multiple-mailbox run waits on the pool before each folder, after each mailbox
// and at the end, so that nothing starts while a slot is busy.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "platform/com/dispatch_driver.h"
#include "platform/win/sync_objects.h"
#include "platform/win/window.h"

// Posted to the window a long pool wait was given, about every 1.5 seconds of waiting, so that
// the window's thread can serve its own messages meanwhile.
constexpr quint32 UM_POOLWAIT = 0x413;

struct ST_ITEM_PROCESS {
  ST_ITEM_PROCESS();
  ~ST_ITEM_PROCESS();
  ST_ITEM_PROCESS(const ST_ITEM_PROCESS&) = delete;
  ST_ITEM_PROCESS& operator=(const ST_ITEM_PROCESS&) = delete;

  com::DispatchDriver item;
  // Not 0: the pool's wait releases the item once every slot is free.
  int holdsItem = 0;
  QString firstText;
  QString secondText;
  int listPosition = 0;
  // Signalled while the slot is free.
  win::CEvent free;
};

class CWorkerSlotPool {
 public:
  static constexpr int kSlotCount = 30;
  // A wait slice with a window; every third slice in a row that times out posts UM_POOLWAIT.
  static constexpr quint32 kWaitSliceMs = 500;
  static constexpr int kSlicesPerTick = 3;

  CWorkerSlotPool();
  // Waits, without a time limit, until every slot is free.
  ~CWorkerSlotPool();
  CWorkerSlotPool(const CWorkerSlotPool&) = delete;
  CWorkerSlotPool& operator=(const CWorkerSlotPool&) = delete;

  // Returns once every slot is free, and leaves them all free, with their held items released.
  // With a window the wait goes in slices and posts UM_POOLWAIT to it as it goes on; without
  // one it is a single wait.
  void WaitAllIdle(const win::WindowHandle& window);

  ST_ITEM_PROCESS& Slot(int index) { return *slots_.at(index); }

 private:
  int count_ = kSlotCount;
  std::array<std::unique_ptr<ST_ITEM_PROCESS>, kSlotCount> slots_;
  std::array<win::CSyncObject*, kSlotCount> events_{};
  std::unique_ptr<win::CMultiLock> lock_;
};
