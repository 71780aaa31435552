/*
 * Turns an item's property set into date text. It takes the first of four date properties that is
 * present, converts that OLE date to a calendar date and time, and formats it. Formatting
 * translates strftime-style codes into a Qt pattern and applies it under the C locale.
 */
#include "app/preview/item_date_text.h"

#include <QLocale>

#include "formats/mapi/prop_ids.h"
#include "model/item/ole_date.h"
#include "model/item/property_set.h"

namespace {

// Order is priority: the first tag found in the set wins.
constexpr int kDateTags[] = {mapi::id::kMessageDeliveryTime, mapi::id::kClientSubmitTime, mapi::id::kCreationTime,
                             mapi::id::kLastModificationTime};

// Only the plain list is searched; a null set or list yields nullptr.
const CQvGWPropertyData* FindPlain(const CQvGWPropertySet* set, int tag) {
  if (!set || !set->plainList) return nullptr;
  for (const auto& property : *set->plainList)
    if (property->tag == tag) return property.get();
  return nullptr;
}

// The strftime codes the programs use, in Qt's terms.
QString QtDateFormat(const QString& format) {
  static const std::pair<const char*, const char*> codes[] = {
      {"%a", "ddd"}, {"%A", "dddd"}, {"%b", "MMM"}, {"%B", "MMMM"}, {"%d", "dd"}, {"%m", "MM"},
      {"%Y", "yyyy"}, {"%y", "yy"},  {"%H", "HH"},  {"%I", "hh"},   {"%M", "mm"}, {"%S", "ss"},
      {"%p", "AP"}};
  QString result;
  for (qsizetype i = 0; i < format.size(); ++i) {
    bool replaced = false;
    // A lone trailing '%' or an unknown code is not replaced, and '%' itself is copied as is; e.g.
    // "%d.%m" becomes "dd.MM".
    if (format[i] == u'%' && i + 1 < format.size()) {
      for (const auto& [code, qt] : codes)
        if (format.mid(i, 2) == QLatin1String(code)) {
          result += QLatin1String(qt);
          // Skips the code letter just consumed.
          ++i;
          replaced = true;
          break;
        }
    }
    if (replaced) continue;
    // Literal letters are quoted so that Qt does not read them as codes.
    if (format[i].isLetter()) result += u'\'' + QString(format[i]) + u'\'';
    else result += format[i];
  }
  return result;
}

}  // namespace

QString FormatDateTimeText(const QDateTime& dateTime, const QString& format) {
  // The C locale keeps day and month names in English whatever the system locale.
  return QLocale::c().toString(dateTime, QtDateFormat(format));
}

QString GetItemDateText(const CQvGWPropertySet* propertySet, QString& text, QString format) {
  if (format.isEmpty()) format = QStringLiteral("%a %m/%d/%Y %I:%M %p");
  text.clear();
  // With no date property found, date stays 0.0 and goes through the same conversion and year
  // check.
  double date = 0.0;
  for (int tag : kDateTags)
    if (const CQvGWPropertyData* property = FindPlain(propertySet, tag)) {
      property->GetPropertyDate(date);
      break;
    }
  const std::optional<QDateTime> calendar = OleDateToDateTime(date);
  if (calendar && calendar->date().year() > 1900)
    text = FormatDateTimeText(*calendar, format);
  else
    text = QStringLiteral("Unknown Date");
  return text;
}
