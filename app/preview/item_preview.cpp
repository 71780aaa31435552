// The preview of one row of the item list: fetch the item from Wellhead, fill the tabs, and
// show its body as MHT rendered by the builder library, else as the HTML body Wellhead saved,
// else as an empty page.
#include "app/preview/item_preview.h"

#include <QFile>
#include <QTreeWidgetItem>

#include "app/application/app_message_box.h"
#include "app/application/tidemark_app.h"
#include "app/binding/mail_dll_loader.h"
#include "app/bridge/reader_bridge.h"
#include "app/frame/file_utilities.h"
#include "app/frame/main_frame.h"
#include "app/views/item_view.h"
#include "app/views/preview_view.h"
#include "app/views/view_roles.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/item/item.h"
#include "platform/com/dispatch_driver.h"

namespace {

constexpr int kMimeTagProperty = 0x370E;
constexpr int kContentIdProperty = 0x3712;
constexpr int kHtmlBodyProperty = 0x1013;
constexpr int kDocumentReferenceKind = 8;

bool IsAddressBookType(int type) { return type == 14 || type == 16; }

// A copy of the HTML body Wellhead saved, or an empty page.
QString WriteHtmlBody(const CQvGWItem& item, const QString& folder) {
  const QString body = folder + "/" + NewGuidString() + ".htm";
  const CQvGWPropertyData* html = nullptr;
  if (item.propertySet && item.propertySet->plainList)
    for (const auto& property : *item.propertySet->plainList)
      if (property->tag == kHtmlBodyProperty) {
        html = property.get();
        break;
      }
  if (html && !html->valueFilePath.isEmpty() && QFile::copy(html->valueFilePath, body)) return body;
  QFile empty(body);
  if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) empty.close();
  return body;
}

}  // namespace

bool CanPreviewAsMht(const CQvGWItem* item) {
  if (!item->attachments || item->attachments->list.empty()) return true;
  for (const auto& attachment : item->attachments->list) {
    const CQvGWPropertySet* set = attachment->propertySet.get();
    if (!set) continue;
    if (!set->GetStringProperty(kMimeTagProperty).isEmpty() || !set->GetStringProperty(kContentIdProperty).isEmpty())
      return true;
  }
  return false;
}

void CMainFrame::PreviewItem(QTreeWidgetItem* row) {
  if (!row) {
    previewView_->ShowDefaultPreview();
    previewView_->tabs().FillItemTabs(nullptr);
    return;
  }
  if (!bridge_) return;
  CQvGWItem item;
  item.ResetContent();
  QString errorText;
  const QVariant typeCell = row->data(itemgrid::kItemType, kCellValueRole);
  const int type = typeCell.typeId() == QMetaType::Int ? typeCell.toInt() : 0;
  const QString id = row->text(itemgrid::kItemId);
  const bool fetched = IsAddressBookType(type) ? bridge_->FetchPreviewContact(id, &item, errorText)
                                               : bridge_->FetchPreviewItem(id, &item, errorText);
  if (!fetched) {
    ShowAppMessage(errorText);
    return;
  }
  previewView_->ShowItem(&item);

  // Only the files of this preview stay in the folder.
  const QString temp = GetTempFolder();
  if (temp.isEmpty()) return;
  const QString folder = temp + "/GWPreview";
  DeleteFolder(folder);
  CreateFolderForPath(folder);

  QString body;
  if (CanPreviewAsMht(&item)) {
    CMailDllLoader& builder = app_.builder();
    const bool document = row->data(itemgrid::kIcon, kImageRole).toInt() == kDocumentReferenceKind;
    com::DispatchDriver built;
    QString buildError;
    const bool created = builder.CreateMailInPST(built, &item, buildError, document);
    const QString mht = folder + "/" + NewGuidString() + ".mht";
    if (created && !built.IsEmpty() && builder.SaveRDOMailInMHTFormate(built, mht)) body = mht;
    if (!built.IsEmpty()) builder.ReleaseRedemptionPointer(built);
    built.ReleaseDispatch();
  }
  if (body.isEmpty()) body = WriteHtmlBody(item, folder);
  previewView_->SetItemHeader(row->text(itemgrid::kSubject), row->text(itemgrid::kFrom), row->text(itemgrid::kDate));
  previewView_->ShowItemBody(body);
}
