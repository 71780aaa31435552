/*
 * Turns a variant into its call-log text. Kinds with no plain text get a placeholder, and byte
 * arrays show only their length, for example "<3 bytes>".
 */
#include "platform/com/call_hooks.h"

namespace com {

QString CallArgumentText(const Variant& value) {
  switch (value.type()) {
    case VarType::Empty: return QStringLiteral("<empty>");
    case VarType::Null: return QStringLiteral("<null>");
    case VarType::Dispatch: return QStringLiteral("<object>");
    case VarType::ByteArray: return QStringLiteral("<%1 bytes>").arg(value.ToBytes().size());
    case VarType::VariantArray: return QStringLiteral("<array>");
    default: return value.ToString();
  }
}

}  // namespace com
