#include "operations/multi/worker_slot_pool.h"

#include "platform/com/error_text.h"
#include "platform/win/messages.h"

ST_ITEM_PROCESS::ST_ITEM_PROCESS() { free.SetEvent(); }

// The pool's last wait has released any held item; what is left goes with the holder.
ST_ITEM_PROCESS::~ST_ITEM_PROCESS() { holdsItem = 0; }

CWorkerSlotPool::CWorkerSlotPool() {
  for (int index = 0; index < count_; ++index) {
    slots_[index] = std::make_unique<ST_ITEM_PROCESS>();
    events_[index] = &slots_[index]->free;
  }
  lock_ = std::make_unique<win::CMultiLock>(events_.data(), count_);
}

CWorkerSlotPool::~CWorkerSlotPool() { WaitAllIdle({}); }

void CWorkerSlotPool::WaitAllIdle(const win::WindowHandle& window) {
  if (window) {
    int timeouts = 0;
    // A failed wait counts like a timeout: with the pool's own events it does not happen.
    while (lock_->Lock(kWaitSliceMs, true) >= static_cast<quint32>(count_)) {
      if (++timeouts == kSlicesPerTick) {
        win::PostMessage(window, UM_POOLWAIT, 0, 0);
        timeouts = 0;
      }
    }
  } else {
    lock_->Lock(win::INFINITE, true);
  }
  // The wait took every slot's signal; each slot is free again.
  for (int index = 0; index < count_; ++index) {
    ST_ITEM_PROCESS& slot = *slots_[index];
    slot.free.SetEvent();
    if (slot.holdsItem) com::SafeReleaseDispatch(slot.item);
    slot.free.SetEvent();
  }
}
