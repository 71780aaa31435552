/*
 * Looks up one field of an address-book entry by its name and a type code, then reads the field's
 * name and its value as text. Each read is guarded on its own, so one that fails still lets the
 * others run. The field object is released before returning, while the fields collection stays
 * with the caller.
 */
#include "reader/extract/contact_field_reader.h"

#include "reader/extract/extraction_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

QString ReadFieldName(com::DispatchDriver& field) { return gw::GetText(field, member::field::kName); }

QString ReadFieldValue(com::DispatchDriver& field) {
  return field.GetProperty(member::field::kValue, com::VarType::Variant).ConvertTo(com::VarType::BStr).ToString();
}

QString GetFieldProperty(CQvGWSession& session, com::DispatchDriver& fields, const QString& fieldName, int typeCode,
                         QString& value) {
  session.WriteLog(QStringLiteral("Start Get Field Propety"));
  // Without a collection nothing is looked up, and value is left as the caller set it.
  if (fields.IsEmpty()) return {};
  com::DispatchDriver field;
  Guarded([&] {
    field = com::DispatchDriver(
        fields.Method(member::fields::kItem, com::VarType::Dispatch, {com::Variant::BStr(fieldName), com::Variant::I4(typeCode)})
            .ToDispatch());
  });
  session.WriteLog(QStringLiteral("Start Get Field Propety-1"));
  QString name;
  if (!field.IsEmpty()) Guarded([&] { name = ReadFieldName(field); });
  session.WriteLog(QStringLiteral("Start Get Field Propety-2"));
  if (!field.IsEmpty()) Guarded([&] { value = ReadFieldValue(field); });
  session.WriteLog(QStringLiteral("Start Get Field Propety-3"));
  com::SafeReleaseDispatch(field);
  session.WriteLog(QStringLiteral("End Get Field Propety"));
  return name;
}

}  // namespace reader
