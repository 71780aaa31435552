// Dates the callers hold in local time become the UTC dates that items store.
#include "formats/mapi/local_time.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {

com::Variant DateConverter::Call(com::DispId id, com::CallKind, const Args& args) {
  if (id != member::date_converter::kConvert) MemberNotFound();
  const std::optional<double> utc = mapi::LocalOleDateToUtc(Arg(args, 0).ToDate());
  if (!utc) Raise(QStringLiteral("The date is out of range."));
  return com::Variant::Date(*utc);
}

}  // namespace outlook
