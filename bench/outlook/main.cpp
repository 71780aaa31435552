// Usage: bench_outlook [items]. Builds each item as the builder does (properties, a recipient,
// an attachment, bodies) and places it by copy, by post, and through a temporary .msg file.
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/com/dispatch_driver.h"
#include "formats/mapi/prop_ids.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"

namespace {

namespace member = outlook::member;

using com::DispatchDriver;
using com::Variant;
using com::testing::Call;
using com::testing::Get;
using com::testing::Obj;
using com::testing::Put;
using com::testing::S;

// Creates the session object from the program id, then logs on to the PST file at path with fixed
// further arguments; the caller owns the returned session and logs it off when done.
DispatchDriver Logon(const std::string& path) {
  DispatchDriver session;
  session.CreateDispatch(QString::fromUtf8(outlook::kProgId));
  Call(session, member::session::kLogonPstStore, {S(QString::fromStdString(path)), Variant::I4(2), S("Bench"), S(""), Variant::I4(0)});
  return session;
}

// Adds an IPM.Note to the given folder's items and fills it in: subject "Item n", 2000 'x' as the
// plain body, 2000 'y' wrapped in one paragraph as HTML, a delivery time, one SMTP recipient, and
// the attachment file added and saved.
DispatchDriver Build(DispatchDriver& inbox, int n, const QString& attachment) {
  DispatchDriver item = Obj(Call(Obj(Get(inbox, member::folder::kItems)), member::items::kAdd, {S("IPM.Note")}));
  Put(item, member::item::kSubject, {S(QStringLiteral("Item %1").arg(n))});
  Put(item, member::item::kBody, {S(QString(2000, QChar('x')))});
  Put(item, member::item::kHtmlBody, {S(QStringLiteral("<p>%1</p>").arg(QString(2000, QChar('y'))))});
  // PropertyTag joins the property id with the SysTime type into one 32-bit tag, which the
  // property setter takes as an I4.
  const int32_t deliveryTime = outlook::PropertyTag(mapi::id::kMessageDeliveryTime, mapi::PropType::SysTime);
  Put(item, member::item::kProperty, {Variant::I4(deliveryTime), Variant::Date(45000.5)});
  Call(Obj(Get(item, member::item::kRecipients)), member::recipients::kAdd, {S("Ann"), S("SMTP"), S("ann@example.com"), Variant::I4(0)});
  Call(Obj(Call(Obj(Get(item, member::item::kAttachments)), member::attachments::kAdd,
                {S(attachment), Variant::I4(1), Variant::I4(0), S("a.bin")})),
       member::attachment::kSave);
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for a non-numeric argument, so no items are built and each route prints 0 items/s
  // and inf ms/item.
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  outlook::Register();
  std::random_device rd;
  // The suffix from random_device gives each run a folder of its own for the PST files and the
  // attachment.
  const auto dir = std::filesystem::temp_directory_path() / ("bench-outlook-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  const QString attachment = QString::fromStdString((dir / "a.bin").string());
  {
    // Writes the 20000-byte attachment that every built item attaches by path.
    std::FILE* f = std::fopen(attachment.toLocal8Bit().constData(), "wb");
    std::vector<char> bytes(20000, 'z');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Items are built in this scratch session's inbox, not in the targets, so each route's PST holds
  // only what its route placed there.
  DispatchDriver scratch = Logon((dir / "scratch.pst").string());
  DispatchDriver scratchStore = Obj(Get(Obj(Get(scratch, member::session::kStores)), member::stores::kDefaultStore));
  DispatchDriver inbox = Obj(Call(scratchStore, member::store::kDefaultFolder, {Variant::I4(6)}));

  // Each route gets the built item, the target folder and the target session; only the msg-file
  // route uses the session.
  const std::vector<std::pair<const char*, std::function<void(DispatchDriver&, DispatchDriver&, DispatchDriver&)>>> routes{
      {"copy", [](DispatchDriver& item, DispatchDriver& folder, DispatchDriver&) {
         Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
       }},
      {"post", [](DispatchDriver& item, DispatchDriver& folder, DispatchDriver&) {
         // The post route makes an IPM.Post in the target folder, copies the item onto it and
         // saves the post.
         DispatchDriver post = Obj(Call(Obj(Get(folder, member::folder::kItems)), member::items::kAdd, {S("IPM.Post")}));
         Call(item, member::item::kCopyTo, {Variant::Dispatch(post.object())});
         Call(post, member::item::kSave);
       }},
      {"msg file", [&dir](DispatchDriver& item, DispatchDriver& folder, DispatchDriver& target) {
         const QString path = QString::fromStdString((dir / "temp.msg").string());
         // Every item goes through the same temp.msg path: saved, opened through the target
         // session, copied into the folder, then deleted before the next item writes it again.
         Call(item, member::item::kSaveAs, {S(path), Variant::I4(9)});
         DispatchDriver opened = Obj(Call(target, member::session::kOpenMessageFile, {S(path), Variant::Bool(false)}));
         Call(opened, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
         std::filesystem::remove(path.toStdString());
       }},
  };
  // Each route logs on to its own PST named after the route and adds a "Target" folder under the
  // IPM root; building the item is inside the timed loop, so each figure includes the build.
  for (const auto& [name, place] : routes) {
    DispatchDriver target = Logon((dir / (std::string(name) + ".pst")).string());
    DispatchDriver store = Obj(Get(Obj(Get(target, member::session::kStores)), member::stores::kDefaultStore));
    DispatchDriver folder = Obj(Get(Obj(Get(store, member::store::kIpmRootFolder)), member::folder::kFolders));
    folder = Obj(Call(folder, member::folders::kAdd, {S("Target"), S("IPF.Note")}));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      DispatchDriver item = Build(inbox, i, attachment);
      place(item, folder, target);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The PST size is read while the target session is still logged on.
    std::printf("%-9s %6d items  %8.1f items/s  %8.2f ms/item  file %.1f MB\n", name, count, count / seconds,
                1000.0 * seconds / count,
                std::filesystem::file_size(dir / (std::string(name) + ".pst")) / 1e6);
    Call(target, member::session::kLogoff);
  }
  Call(scratch, member::session::kLogoff);
  // Removes the attachment, every PST and any leftover msg file along with the folder.
  std::filesystem::remove_all(dir);
  return 0;
}
