// One message alone in a post office of its own, rendered or saved as MIME the way the API does.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/store/post_office.h"
#include "tools/postoffice/post_office_builder.h"

namespace groupwise::fixture {

class StoredMessage {
 public:
  explicit StoredMessage(const postoffice::MessageSpec& message);

  QByteArray Render(const RenderLimits& limits = {}) { return RenderMime(*office_, record_, limits); }
  void Save(const QString& path) { SaveMimeFile(*office_, record_, path); }

 private:
  QTemporaryDir dir_;
  std::shared_ptr<store::PostOffice> office_;
  store::MessageRecord record_;
};

}  // namespace groupwise::fixture
