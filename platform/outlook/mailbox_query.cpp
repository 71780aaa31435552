/*
 * Parses a mailbox-table query into columns and reads a column's text from a mail user.
 * ParseMailboxQuery matches the SELECT form and splits the column list on commas. ColumnOf accepts
 * only a proptag-namespace name whose 8-digit tag has a text type and a known property ID. Every
 * refusal throws std::invalid_argument with its reason.
 */
#include "platform/outlook/mailbox_query.h"

#include <QRegularExpression>
#include <stdexcept>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/prop_type.h"

namespace outlook {
namespace {

const QString kProptagNamespace = QStringLiteral("http://schemas.microsoft.com/mapi/proptag/0x");

[[noreturn]] void Refuse(const QString& why) { throw std::invalid_argument(why.toStdString()); }

MailboxColumn ColumnOf(const QString& name) {
  QString dasl = name;
  // A name of two or more characters that begins and ends with a double quote loses both quotes; a
  // lone quote character is kept.
  if (dasl.size() >= 2 && dasl.startsWith(u'"') && dasl.endsWith(u'"')) dasl = dasl.mid(1, dasl.size() - 2);
  if (!dasl.startsWith(kProptagNamespace, Qt::CaseInsensitive))
    Refuse(QStringLiteral("The mailbox table has no column %1: columns are MAPI property tags.").arg(name));
  const QString hex = dasl.mid(kProptagNamespace.size());
  bool ok = false;
  // Any length other than 8 leaves ok false and is refused. The low 16 bits give the type and the
  // high 16 the property ID, so the String8 and Unicode tags of one property map to the same
  // column.
  const uint32_t tag = hex.size() == 8 ? hex.toUInt(&ok, 16) : 0;
  if (!ok) Refuse(QStringLiteral("The mailbox table has no column %1: its property tag is not 8 hexadecimal digits.").arg(name));
  const auto type = static_cast<mapi::PropType>(tag & 0xFFFF);
  if (type != mapi::PropType::String8 && type != mapi::PropType::Unicode)
    Refuse(QStringLiteral("The mailbox table has no column %1: its columns are texts.").arg(name));
  switch (tag >> 16) {
    case mapi::id::kDisplayName: return MailboxColumn::DisplayName;
    case mapi::id::kEmailAddress: return MailboxColumn::EmailAddress;
    case mapi::id::kSmtpAddress: return MailboxColumn::SmtpAddress;
    case mapi::id::kAccount: return MailboxColumn::Account;
    default: Refuse(QStringLiteral("The mailbox table has no column %1.").arg(name));
  }
}

}  // namespace

std::vector<MailboxColumn> ParseMailboxQuery(const QString& query) {
  // Static, so the pattern is compiled once; with DotMatchesEverything the column list may span
  // lines.
  static const QRegularExpression select(QStringLiteral(R"(^\s*SELECT\s+(.+?)\s+FROM\s+Table\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = select.match(query);
  if (!match.hasMatch()) Refuse(QStringLiteral("The mailbox table answers only \"SELECT columns FROM Table\"."));
  std::vector<MailboxColumn> columns;
  // An empty name, as from "a,,b" or "a, FROM Table", is refused rather than skipped.
  for (const QString& name : match.captured(1).split(u',')) {
    if (name.trimmed().isEmpty()) Refuse(QStringLiteral("The query names an empty column."));
    columns.push_back(ColumnOf(name.trimmed()));
  }
  return columns;
}

QString MailboxField(MailboxColumn column, const directory::MailUser& user) {
  switch (column) {
    case MailboxColumn::DisplayName: return user.displayName;
    case MailboxColumn::EmailAddress: return user.legacyExchangeDn;
    case MailboxColumn::SmtpAddress: return user.mail;
    case MailboxColumn::Account: return user.accountName;
  }
  return {};
}

}  // namespace outlook
