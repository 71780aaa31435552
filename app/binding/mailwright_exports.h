// Mailwright's exports as Tidemark calls them. The names are plain C names so that they are
// found by name; the parameters are this build's own string, dispatch holder and item record,
// because both modules are built from the same sources.
#pragma once

#include <QString>

class CQvGWItem;
namespace com {
class DispatchDriver;
}

namespace mailwright {

inline constexpr char kLibraryFileName[] = "Mailwright.Dll";

inline constexpr char kOpenPSTSession[] = "OpenPSTSession";
inline constexpr char kCloseGWSession[] = "CloseGWSession";
inline constexpr char kGetPSTError[] = "GetPSTError";
inline constexpr char kSaveRDOMailInMHTFormate[] = "SaveRDOMailInMHTFormate";
inline constexpr char kCreateMailInPST[] = "CreateMailInPST";
inline constexpr char kReleaseRedemptionPointer[] = "ReleaseRedemptionPointer";

using OpenPSTSessionFn = bool (*)(QString pstPath);
using CloseGWSessionFn = void (*)();
using GetPSTErrorFn = void (*)(QString& text);
using SaveRDOMailInMHTFormateFn = bool (*)(com::DispatchDriver& item, QString path);
using CreateMailInPSTFn = bool (*)(com::DispatchDriver& item, CQvGWItem* record, bool document);
using ReleaseRedemptionPointerFn = void (*)(com::DispatchDriver& item);

}  // namespace mailwright
