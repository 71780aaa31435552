/*
 * Copies the attachment files an item names into a folder chosen for a save, each under a unique
 * name, and builds the failure texts. Target names come from the saved file's own name, and each
 * copy is written through an atomic create. Per-item counts of copies and failures feed the
 * caller's report.
 */
#include "operations/attach/attachment_files.h"

#include <QFile>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"

#include "common/shown_value.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "operations/run/item_failure_reason.h"

void GetAttachmentTargetName(const CQvGWAttachment& attachment, QString& name, QString& extension) {
  name = attachment.GetFileName();
  const QString& saved = attachment.savedFilePath;
  const qsizetype slash = saved.lastIndexOf(u'/');
  // A slash at index 0 is ignored: "/report.pdf" keeps the attachment's file name.
  if (slash > 0) name = saved.mid(slash + 1);
  extension.clear();
  const qsizetype dot = name.lastIndexOf(u'.');
  // "archive.tar.gz" splits into "archive.tar" and ".gz"; for ".profile" the dot is at 0, so there
  // is no extension.
  if (dot > 0) {
    extension = name.mid(dot);
    name = name.left(dot);
  }
}

bool CopyToNewFile(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  try {
    // Written beside and moved into place: a Tidemark killed half-way leaves no cut file under
    // the attachment's name, and a name taken meanwhile (or a planted link) is not replaced.
    common::CreateFileAtomically(
        QFile::encodeName(target).toStdString(),
        [&in](const auto& append) {
          // The source is read in 64 KiB pieces.
          constexpr qint64 kChunk = 1 << 16;
          QByteArray chunk(kChunk, Qt::Uninitialized);
          for (;;) {
            const qint64 got = in.read(chunk.data(), kChunk);
            // A read error is turned into a system_error so that the catch below returns false.
            if (got < 0) throw std::system_error(EIO, std::generic_category(), "cannot read");
            if (got == 0) break;
            append(std::string_view(chunk.constData(), static_cast<size_t>(got)));
          }
        },
        0666, common::Durability::kWhole);
  } catch (const std::system_error&) {
    // Failures inside CreateFileAtomically end here too.
    return false;
  }
  return true;
}

bool HasAttachmentFiles(const CQvGWItem& item) {
  if (!item.attachments) return false;
  for (const auto& attachment : item.attachments->list)
    if (!attachment->savedFilePath.isEmpty()) return true;
  return false;
}

AttachmentCopyResult CopyItemAttachments(const CQvGWItem& item, const QString& folder,
                                         const std::function<void()>& onCopied) {
  AttachmentCopyResult result;
  if (!item.attachments) return result;
  for (const auto& attachment : item.attachments->list) {
    // Attachments without a saved file are neither copied nor counted.
    if (attachment->savedFilePath.isEmpty()) continue;
    QString name;
    QString extension;
    GetAttachmentTargetName(*attachment, name, extension);
    const QString target = BuildUniqueFilePath(folder, name, extension);
    // A failed copy is counted and the loop moves on to the next attachment.
    if (!CopyToNewFile(attachment->savedFilePath, target)) {
      ++result.failed;
      continue;
    }
    ++result.copied;
    if (onCopied) onCopied();
  }
  return result;
}

QString AttachmentCopyFailure(const AttachmentCopyResult& result, const QString& folder) {
  // For example 2 failed and 3 copied give "2 of its 5 attachment files could not be saved in"
  // followed by the folder.
  return QStringLiteral("%1 of its %2 attachment files could not be saved in \"%3\".")
      .arg(result.failed)
      .arg(result.failed + result.copied)
      .arg(ShownValue(folder));
}

QString UnreadItemForAttachmentsReason(const QString& errorText) {
  return ItemFailureReason(QStringLiteral("The item could not be read for its attachment files"), errorText);
}
