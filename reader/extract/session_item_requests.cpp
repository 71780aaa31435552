// The session's item requests, as the request server calls them, served by the extraction.
#include "reader/extract/attachments.h"
#include "reader/extract/contact_filler.h"
#include "reader/extract/message_dispatch.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// Another request's extraction never runs beside an extraction ahead.
bool Alone(CQvGWSession& session, const std::function<bool()>& work) {
  // Without a preparation the work runs at once. With one, RunAlone runs it so it never overlaps
  // the worker's extraction.
  ItemPreparation* preparation = session.itemPreparation();
  return preparation ? preparation->RunAlone(work) : work();
}

}  // namespace

bool CQvGWSession::FillPreviewMessageProperty(const QString& itemId, CQvGWItem* item, QString& errorText) {
  // The lambda captures by reference; Alone runs it before returning, so the arguments are still
  // alive when it runs.
  return Alone(*this, [&] { return reader::FillPreviewMessageProperty(*this, itemId, item, errorText); });
}

bool CQvGWSession::FillPreviewContactProperty(const QString& index, CQvGWItem* item, QString& errorText) {
  return Alone(*this, [&] { return reader::FillPreviewContactProperty(*this, index, item, errorText); });
}

bool CQvGWSession::FillMessageProperty2(const QString& itemId, CQvGWItem* item, QString& errorText) {
  return Alone(*this, [&] { return reader::FillMessageProperty2(*this, itemId, item, errorText); });
}

bool CQvGWSession::FillContactProperty2(const QString& index, CQvGWItem* item, QString& errorText) {
  return Alone(*this, [&] { return reader::FillContactProperty2(*this, index, item, errorText); });
}

bool CQvGWSession::FillMessageProperty3(CQvGWItem* item, QString& errorText) {
  // Not passed through Alone: FillMessageProperty3 hands its extraction to the preparation's
  // ServeAnnounced as the request's extraction.
  return reader::FillMessageProperty3(*this, item, errorText);
}

bool CQvGWSession::FillCurrentContactProperty(CQvGWItem* item, QString& errorText) {
  return Alone(*this, [&] { return reader::FillCurrentContactProperty(*this, item, errorText); });
}

QString CQvGWSession::SaveSelectedAttachment(const QString& name, int position, const QString& folder,
                                             QString& errorText) {
  // Passed straight to the extraction, without Alone.
  return reader::SaveSelectedAttachment(*this, name, position, folder, errorText);
}

}  // namespace reader
