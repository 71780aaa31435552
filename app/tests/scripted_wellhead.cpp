// A Wellhead that plays its side of the reader messages from a script instead of a post office:
// it takes the start title, answers the login with the scripted folder records, lists the
// scripted rows, writes scripted items into transfer files and quits when told. Started by the
// bridge as Wellhead is (no arguments); SCRIPTED_WELLHEAD_SCRIPT names its JSON script and
// SCRIPTED_WELLHEAD_LOG the file where it notes every request it served, one line each.
//
// Script: {"cancelLogin": bool,
//          "folders": [[name, kind, display code, parent ID, own ID, account ID], ...],
//          "rows": {"<folder path>": [{"subject", "sender", "date", "id", "kind", "attachment",
//                   "type"}, ...]},
//          "counts": {"<folder path>": the item count its listing announces before its rows},
//          "stopped": ["<folder path>", ...]: listings that answer as stopped before their end,
//          "items": {"<id or entry index>": {"subject": text, "html": HTML body, "text": plain body,
//                    "mime": the message as MIME, "date": OLE date,
//                    "delayMs": pause before answering,
//                    "untilStop": true: the answer waits, serving the sends meanwhile, until the
//                                 run state reads stop (10 s at most), as an item a stop cuts short,
//                    "attachments": [{"name", "mime", "cid", "content", "savedName"}, ...]}
//                   or {"error": text}},
//          "exitDuring": "login" | "list" | "transfer" | "fetch <id>",
//          "holdMs": {"login" | "list": milliseconds}}
// An attachment with "content" comes with its saved file, named "savedName" (else its name) in
// a folder of its own. With "exitDuring" the process ends, as a killed one does, while it serves
// that request: after the folder records or rows it sends, before it answers. With "holdMs" the
// request stays unanswered that long after its records or rows, while the sends that come
// meanwhile (a quit among them) are served. Rows go as Wellhead sends them, several to a
// notification.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <unistd.h>

#include "model/item/item.h"
#include "model/transfer/item_file_writer.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "reader/session/listing_output.h"
#include "reader/session/reader_messages.h"

using namespace reader;

namespace {

QJsonObject script;

void Note(const QString& line) {
  QFile log(qEnvironmentVariable("SCRIPTED_WELLHEAD_LOG"));
  if (log.open(QIODevice::Append)) log.write((line + "\n").toUtf8());
}

template <typename Payload>
void Notify(const QString& title, int code, const Payload& payload) {
  const win::CopyDataStruct data{static_cast<quint64>(code), sizeof(Payload), &payload};
  win::SendCopyData(win::FindWindow(title), static_cast<quintptr>(code), data);
}

void SendFolders(const QString& bridgeTitle) {
  ST_GW_FOLDER_MSG reset;
  InitFolderRecord(reset);
  Notify(bridgeTitle, RDN_TREERESET, reset);
  for (const QJsonValue& value : script["folders"].toArray()) {
    const QJsonArray f = value.toArray();
    ST_GW_FOLDER_MSG record;
    InitFolderRecord(record);
    WriteSlot(record.name, f[0].toString());
    record.kind = f[1].toInt();
    record.displayCode = f[2].toInt();
    record.parentId = f[3].toInt();
    record.ownId = f[4].toInt();
    record.accountId = f[5].toInt();
    Notify(bridgeTitle, RDN_ADDFOLDER, record);
  }
}

void SendRows(const QString& bridgeTitle, const QString& path) {
  if (script["counts"].toObject().contains(path))
    Notify(bridgeTitle, RDN_ITEMCOUNT, ST_GW_INT_MSG{script["counts"].toObject()[path].toInt()});
  QByteArray rows;
  const auto send = [&] {
    const win::CopyDataStruct data{RDN_LISTROW, static_cast<quint32>(rows.size()), rows.constData()};
    win::SendCopyData(win::FindWindow(bridgeTitle), RDN_LISTROW, data);
    rows.clear();
  };
  for (const QJsonValue& value : script["rows"].toObject()[path].toArray()) {
    const QJsonObject r = value.toObject();
    ST_GW_LIST_ROW row;
    InitListRow(row);
    WriteSlot(row.subject, r["subject"].toString());
    WriteSlot(row.sender, r["sender"].toString());
    WriteSlot(row.date, r["date"].toString());
    WriteSlot(row.itemId, r["id"].toString());
    row.kind = r["kind"].toInt();
    row.attachment = static_cast<uint8_t>(r["attachment"].toInt());
    row.type = r["type"].toInt();
    rows += PayloadBytes(row);
    if (rows.size() == ListingOutput::kRowsPerNotification * static_cast<qsizetype>(sizeof row)) send();
  }
  if (!rows.isEmpty()) send();
}

// A file that the item hands over with it, in the temporary folder's "GWAttachment".
QString ValueFile(const QString& transferPath, const QString& suffix, const QByteArray& content) {
  QDir folder = QFileInfo(transferPath).dir();
  folder.cdUp();
  folder.mkdir("GWAttachment");
  const QString path = folder.filePath("GWAttachment/" + QFileInfo(transferPath).completeBaseName() + suffix);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

// An attachment's saved file under its own name, as the reader saves every attachment.
QString AttachmentFile(const QString& transferPath, int index, const QString& name, const QByteArray& content) {
  QDir folder = QFileInfo(transferPath).dir();
  folder.cdUp();
  const QString own = QStringLiteral("GWAttachment/%1-%2").arg(QFileInfo(transferPath).completeBaseName()).arg(index);
  folder.mkpath(own);
  const QString path = folder.filePath(own + "/" + name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

// The run state Tidemark sent last.
int runState = 0;
constexpr int kRunStateStop = 1;

void WaitForStop() {
  QElapsedTimer waited;
  waited.start();
  while (runState != kRunStateStop && waited.elapsed() < 10000) {
    win::ServeWaitingMessages();
    QThread::msleep(5);
  }
}

void WriteItem(const QString& key, const QString& path) {
  const QJsonObject entry = script["items"].toObject()[key].toObject();
  QThread::msleep(static_cast<unsigned long>(entry["delayMs"].toInt()));
  if (entry["untilStop"].toBool()) WaitForStop();
  CQvGWItem item;
  item.ResetContent();
  item.propertySet->AddProperty(0x0037, mapi::PropType::Unicode, entry["subject"].toString(), QStringLiteral("Subject"));
  if (entry.contains("text")) item.propertySet->AddProperty(0x1000, mapi::PropType::Unicode, entry["text"].toString(), QString());
  if (entry.contains("mime")) item.mimeFilePath = ValueFile(path, ".eml", entry["mime"].toString().toUtf8());
  if (entry.contains("date"))
    item.propertySet->AddDateProperty(0x0E06, QStringLiteral("Delivery Time"), 0, {}, {}, entry["date"].toDouble());
  if (entry.contains("html")) {
    auto html = std::make_unique<CQvGWPropertyData>();
    html->tag = 0x1013;
    html->SetPropType(mapi::PropType::Binary);
    html->fileMode = kFileModeUtf8;
    html->displayName = QStringLiteral("HTML Body");
    html->valueFilePath = ValueFile(path, ".html", entry["html"].toString().toUtf8());
    item.propertySet->AppendProperty(std::move(html));
  }
  int index = 0;
  for (const QJsonValue& value : entry["attachments"].toArray()) {
    const QJsonObject a = value.toObject();
    auto attachment = std::make_unique<CQvGWAttachment>();
    attachment->name = a["name"].toString();
    if (a.contains("content"))
      attachment->savedFilePath = AttachmentFile(path, index, a.contains("savedName") ? a["savedName"].toString() : attachment->name,
                                                 a["content"].toString().toUtf8());
    ++index;
    attachment->size = 10;
    if (!a["mime"].toString().isEmpty())
      attachment->propertySet->AddProperty(0x370E, mapi::PropType::Unicode, a["mime"].toString(), QStringLiteral("MIME Tag"));
    if (!a["cid"].toString().isEmpty())
      attachment->propertySet->AddProperty(0x3712, mapi::PropType::Unicode, a["cid"].toString(), QStringLiteral("Content ID"));
    item.attachments->Add(std::move(attachment));
  }
  WriteItemFile(&item, path, entry["error"].toString());
}

void HoldIfScripted(const QString& request) {
  const int holdMs = script["holdMs"].toObject()[request].toInt();
  QElapsedTimer held;
  held.start();
  while (held.elapsed() < holdMs) {
    win::ServeWaitingMessages();
    QThread::msleep(5);
  }
}

// Ends the process without answering when the script says so for this request.
void ExitIfScripted(const QString& request) {
  if (script["exitDuring"].toString() != request) return;
  Note("exit " + request);
  ::_exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QFile scriptFile(qEnvironmentVariable("SCRIPTED_WELLHEAD_SCRIPT"));
  if (scriptFile.open(QIODevice::ReadOnly)) script = QJsonDocument::fromJson(scriptFile.readAll()).object();

  Note(QStringLiteral("started %1").arg(QCoreApplication::applicationPid()));
  win::Window window(QString::fromUtf16(kRendezvousTitle));
  QString bridgeTitle;
  window.setCopyDataHandler([&](quintptr, const win::CopyDataStruct& data) -> qintptr {
    const int code = static_cast<int>(data.dwData);
    const QByteArray bytes(static_cast<const char*>(data.lpData), static_cast<qsizetype>(data.cbData));
    switch (code) {
      case RDM_LOGIN:
        if (auto login = ReadPayload<ST_GW_LOGIN_MSG>(bytes)) {
          Note(QStringLiteral("login %1|%2|%3").arg(SlotText(login->guiCaption), SlotText(login->readerTitle),
                                                     SlotText(login->bridgeTitle)));
          win::SetWindowText(window.handle(), SlotText(login->readerTitle));
          bridgeTitle = SlotText(login->bridgeTitle);
          if (!script["cancelLogin"].toBool()) SendFolders(bridgeTitle);
          HoldIfScripted("login");
          ExitIfScripted("login");
        }
        break;
      case RDM_LISTFOLDER:
        if (auto request = ReadPayload<ST_GW_LISTFOLDER_MSG>(bytes)) {
          Note("list " + SlotText(request->folderPath));
          SendRows(bridgeTitle, SlotText(request->folderPath));
          HoldIfScripted("list");
          ExitIfScripted("list");
          if (script["stopped"].toArray().contains(SlotText(request->folderPath))) return kAnswerStopped;
        }
        break;
      case RDM_PREVIEWITEM:
      case RDM_PREVIEWCONTACT:
      case RDM_GETITEM:
      case RDM_GETCONTACT:
        if (auto request = ReadPayload<ST_GW_ITEM_REQUEST_MSG>(bytes)) {
          Note(QStringLiteral("fetch %1 %2").arg(code, 0, 16).arg(SlotText(request->key)));
          ExitIfScripted("fetch " + SlotText(request->key));
          WriteItem(SlotText(request->key), SlotText(request->path));
        }
        break;
      case RDM_SENDFOLDER:
        if (auto request = ReadPayload<ST_GW_PATH_MSG>(bytes)) {
          Note("transfer " + SlotText(request->path));
          ExitIfScripted("transfer");
        }
        break;
      case RDM_SETRUNSTATE:
        if (auto state = ReadPayload<ST_GW_INT_MSG>(bytes)) {
          Note(QStringLiteral("runstate %1").arg(state->value));
          runState = state->value;
        }
        break;
      case RDM_QUIT:
        Note(QStringLiteral("quit"));
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        break;
    }
    return 0;
  });
  return app.exec();
}
