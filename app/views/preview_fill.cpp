/*
 * Turns an item record into rows for the preview's three grids and formats its OLE dates. Each
 * Fill function clears its grid first, so a null item or a missing list leaves the grid empty
 * rather than still showing the previous item. AddPropertyRow drops hidden properties and blank
 * text ones, then picks the shown type and value from the property's type. Attachment rows carry a
 * theme icon, and the icon's name is also kept in kImageRole.
 */
#include "app/views/preview_fill.h"

#include <QLocale>
#include <QMimeDatabase>
#include <QTreeWidget>

#include "app/views/view_roles.h"
#include "model/item/item.h"
#include "model/item/ole_date.h"

namespace {

// Separates the parts of a value whose type the switch does not name; such a value shows them
// joined by commas, so "a<<TAG_SEP>>b" reads "a,b".
constexpr char kValueSeparator[] = "<<TAG_SEP>>";

// An empty name counts as hidden as well, so an unnamed property never gets a row.
bool IsHiddenName(const QString& name) {
  return name.isEmpty() || name == QLatin1String("Draft Message") ||
         name == QLatin1String("Sent/Recived Message") || name == QLatin1String("Message Class");
}

void AddPropertyRow(QTreeWidget& grid, const CQvGWPropertyData& property) {
  if (IsHiddenName(property.displayName)) return;
  const bool text = property.HasSingleTextType();
  // Only single-text properties are dropped for a blank value; numbers, booleans and dates get a
  // row even when textValue is empty.
  if (text && property.textValue.trimmed().isEmpty()) return;
  auto* row = new QTreeWidgetItem;
  row->setText(0, property.displayName);
  QString type = QStringLiteral("String");
  QVariant value;
  switch (property.GetPropType()) {
    case mapi::PropType::Int32: type = QStringLiteral("Long"); value = property.longValue; break;
    case mapi::PropType::Double: type = QStringLiteral("Double"); value = property.doubleValue; break;
    case mapi::PropType::Boolean: type = QStringLiteral("Boolean"); value = property.boolValue ? 1 : 0; break;
    case mapi::PropType::String8:
    case mapi::PropType::Unicode: value = property.textValue; break;
    case mapi::PropType::SysTime: {
      type = QStringLiteral("Date Time");
      double date = 0;
      property.GetPropertyDate(date);
      value = FormatItemDate(date);
      break;
    }
    default: value = QString(property.textValue).replace(QLatin1String(kValueSeparator), QLatin1String(","));
  }
  row->setText(1, type);
  // The value is kept as a QVariant rather than as text, so a header click compares two numeric
  // values as numbers, not as strings.
  row->setData(2, Qt::DisplayRole, value);
  grid.addTopLevelItem(row);
}

// The icon the desktop shows for a file of this name; the file need not exist.
QString FileIconName(const QString& fileName) {
  return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).iconName();
}

}  // namespace

QString FormatItemDate(double oleDate) {
  const std::optional<QDateTime> date = OleDateToDateTime(oleDate);
  if (!date) return {};
  return QLocale::c().toString(*date, QStringLiteral("ddd MM/dd/yyyy hh:mm AP"));
}

void FillProperties(QTreeWidget& grid, const CQvGWItem* item) {
  grid.clear();
  if (!item || !item->propertySet) return;
  const CQvGWPropertySet& set = *item->propertySet;
  // Plain properties come first, then named ones; a named entry with no value adds no row.
  if (set.plainList)
    for (const auto& property : *set.plainList) AddPropertyRow(grid, *property);
  if (set.namedList)
    for (const auto& named : *set.namedList)
      if (named->value) AddPropertyRow(grid, *named->value);
}

void FillRecipients(QTreeWidget& grid, const CQvGWItem* item) {
  grid.clear();
  if (!item || !item->recipients) return;
  for (const auto& recipient : item->recipients->list) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, recipient->GetName());
    row->setText(1, recipient->GetAddressType());
    row->setText(2, recipient->GetEmailAddress());
    const int type = recipient->GetRecipientType();
    // Any recipient type other than CC and BCC, an unknown one included, shows as TO.
    row->setText(3, type == kRecipientCc ? QStringLiteral("CC") : type == kRecipientBcc ? QStringLiteral("BCC") : QStringLiteral("TO"));
    grid.addTopLevelItem(row);
  }
}

void FillAttachments(QTreeWidget& grid, const CQvGWItem* item) {
  grid.clear();
  if (!item || !item->attachments) return;
  for (const auto& attachment : item->attachments->list) {
    const QString name = attachment->GetFileName();
    const bool embedded = attachment->attachmentType == kAttachmentEmbeddedMessage;
    // A dot at index 0 does not start an extension, so ".profile" gets none while "report.pdf"
    // gets ".pdf".
    const qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot > 0 ? name.mid(dot) : QString();
    // An embedded message always shows ".msg", and its icon is looked up as if its name ended in
    // ".msg".
    if (embedded) extension = QStringLiteral(".msg");
    const QString iconName = FileIconName(embedded ? name + ".msg" : name);
    auto* row = new QTreeWidgetItem;
    // The icon name is kept beside the icon itself; the icon is empty when the theme has none by
    // that name.
    row->setData(0, kImageRole, iconName);
    row->setIcon(0, QIcon::fromTheme(iconName));
    row->setText(1, name);
    row->setText(2, extension);
    row->setText(3, QString::number(static_cast<int32_t>(attachment->size)));
    grid.addTopLevelItem(row);
  }
}
