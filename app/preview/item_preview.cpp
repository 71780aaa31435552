// The preview of one row of the item list: fetch the item from Wellhead, fill the tabs, and
// show its body as MHT rendered by the builder library, else as the HTML body Wellhead saved,
// else as an empty page.
#include "app/preview/item_preview.h"

#include <QFile>
#include <QThreadPool>
#include <memory>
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
#include "formats/mapi/prop_ids.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/item/item.h"
#include "model/item/item_info.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/groupwise_values.h"

namespace {

namespace id = mapi::id;

const CQvGWPropertyData* FirstPlainProperty(const CQvGWItem& item, int tag) {
  if (item.propertySet && item.propertySet->plainList)
    for (const auto& property : *item.propertySet->plainList)
      if (property->tag == tag) return property.get();
  return nullptr;
}

// A copy of the HTML body Wellhead saved. Without one, what the item has of its body rather than
// a blank page for an item that has one: the message as GroupWise wrote it in MIME (shown the
// way a mail reader shows it), else the plain-text body as preformatted text; else an empty page.
QString WriteFallbackBody(const CQvGWItem& item, const QString& folder) {
  const QString htm = folder + "/" + NewGuidString() + ".htm";
  const CQvGWPropertyData* html = FirstPlainProperty(item, id::kHtml);
  if (html && !html->valueFilePath.isEmpty() && QFile::copy(html->valueFilePath, htm)) return htm;
  if (!item.mimeFilePath.isEmpty()) {
    const QString mht = folder + "/" + NewGuidString() + ".mht";
    if (QFile::copy(item.mimeFilePath, mht)) return mht;
  }
  QFile page(htm);
  if (!page.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return htm;
  const CQvGWPropertyData* text = FirstPlainProperty(item, id::kBody);
  if (text && text->HasSingleTextType() && !text->textValue.isEmpty()) {
    QString lines = text->textValue;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    page.write("<html><head><meta charset=\"utf-8\"></head><body><pre style=\"white-space: pre-wrap\">");
    page.write(lines.toHtmlEscaped().toUtf8());
    page.write("</pre></body></html>");
  }
  page.close();
  return htm;
}

}  // namespace

QString PreviewFolder() {
  const QString temp = GetTempFolder();
  return temp.isEmpty() ? QString() : temp + "/GWPreview";
}

void RemovePreviewFiles() {
  const QString folder = PreviewFolder();
  if (!folder.isEmpty()) DeleteFolder(folder);
}

bool CanPreviewAsMht(const CQvGWItem* item) {
  if (!item->attachments || item->attachments->list.empty()) return true;
  for (const auto& attachment : item->attachments->list) {
    const CQvGWPropertySet* set = attachment->propertySet.get();
    if (!set) continue;
    if (!set->GetStringProperty(id::kAttachMimeTag).isEmpty() || !set->GetStringProperty(id::kAttachContentId).isEmpty())
      return true;
  }
  return false;
}

void CMainFrame::PreviewItem(QTreeWidgetItem* row) {
  if (!row) {
    previewShown_ = ++previewAsked_;
    previewView_->ShowDefaultPreview();
    previewView_->tabs().FillItemTabs(nullptr);
    return;
  }
  if (!bridge_) return;
  auto item = std::make_shared<CQvGWItem>();
  item->ResetContent();
  QString errorText;
  const QVariant typeCell = row->data(itemgrid::kItemType, kCellValueRole);
  const int type = typeCell.typeId() == QMetaType::Int ? typeCell.toInt() : 0;
  const QString id = row->text(itemgrid::kItemId);
  const bool fetched = groupwise::IsAddressBookFolderType(type) ? bridge_->FetchPreviewContact(id, item.get(), errorText)
                                                                : bridge_->FetchPreviewItem(id, item.get(), errorText);
  if (!fetched) {
    ShowAppMessage(errorText);
    return;
  }
  previewView_->ShowItem(item.get());

  const QString folder = PreviewFolder();
  if (folder.isEmpty()) return;
  // The body is built and written on the preview's own thread, so the window stays live for a
  // body of any size; a preview asked for meanwhile overtakes it.
  const int asked = ++previewAsked_;
  const bool document = ItemKindOf(*row) == item_kind::kDocumentReference;
  const QString subject = row->text(itemgrid::kSubject), from = row->text(itemgrid::kFrom),
                date = row->text(itemgrid::kDate);
  CMailDllLoader* builder = &app_.builder();
  previewWork_.start([this, item, asked, document, folder, builder, subject, from, date] {
    if (asked != previewAsked_) return;
    // Only the files of this preview stay in the folder.
    RemovePreviewFiles();
    CreateFolderForPath(folder);
    QString body;
    if (CanPreviewAsMht(item.get())) {
      com::DispatchDriver built;
      QString buildError;
      const bool created = builder->CreateMailInPST(built, item.get(), buildError, document);
      const QString mht = folder + "/" + NewGuidString() + ".mht";
      if (created && !built.IsEmpty() && builder->SaveRDOMailInMHTFormate(built, mht)) body = mht;
      if (!built.IsEmpty()) builder->ReleaseRedemptionPointer(built);
      built.ReleaseDispatch();
    }
    if (body.isEmpty()) body = WriteFallbackBody(*item, folder);
    QMetaObject::invokeMethod(
        this,
        [this, asked, body, subject, from, date] {
          if (asked != previewAsked_) return;
          previewShown_ = asked;
          previewView_->SetItemHeader(subject, from, date);
          previewView_->ShowItemBody(body);
        },
        Qt::QueuedConnection);
  });
}
