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
#include "platform/com/testing/late_bound_calls.h"
#include "platform/outlook/register.h"

namespace {

using com::DispatchDriver;
using com::Variant;
using com::testing::Call;
using com::testing::Get;
using com::testing::Obj;
using com::testing::Put;
using com::testing::S;

DispatchDriver Logon(const std::string& path) {
  DispatchDriver session;
  session.CreateDispatch(QString::fromUtf8(outlook::kProgId));
  Call(session, 0x6002001F, {S(QString::fromStdString(path)), Variant::I4(2), S("Bench"), S(""), Variant::I4(0)});
  return session;
}

DispatchDriver Build(DispatchDriver& inbox, int n, const QString& attachment) {
  DispatchDriver item = Obj(Call(Obj(Get(inbox, 17)), 4, {S("IPM.Note")}));
  Put(item, 0, {S(QStringLiteral("Item %1").arg(n))});
  Put(item, 11, {S(QString(2000, QChar('x')))});
  Put(item, 26, {S(QStringLiteral("<p>%1</p>").arg(QString(2000, QChar('y'))))});
  Put(item, 3, {Variant::I4(0x0E060040), Variant::Date(45000.5)});
  Call(Obj(Get(item, 77)), 3, {S("Ann"), S("SMTP"), S("ann@example.com"), Variant::I4(0)});
  Call(Obj(Call(Obj(Get(item, 73)), 101, {S(attachment), Variant::I4(1), Variant::I4(0), S("a.bin")})), 6);
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 300;
  outlook::Register();
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("bench-outlook-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  const QString attachment = QString::fromStdString((dir / "a.bin").string());
  {
    std::FILE* f = std::fopen(attachment.toLocal8Bit().constData(), "wb");
    std::vector<char> bytes(20000, 'z');
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  DispatchDriver scratch = Logon((dir / "scratch.pst").string());
  DispatchDriver inbox = Obj(Call(Obj(Get(Obj(Get(scratch, 6)), 4)), 105, {Variant::I4(6)}));

  const std::vector<std::pair<const char*, std::function<void(DispatchDriver&, DispatchDriver&, DispatchDriver&)>>> routes{
      {"copy", [](DispatchDriver& item, DispatchDriver& folder, DispatchDriver&) {
         Call(item, 5, {Variant::Dispatch(folder.object())});
       }},
      {"post", [](DispatchDriver& item, DispatchDriver& folder, DispatchDriver&) {
         DispatchDriver post = Obj(Call(Obj(Get(folder, 17)), 4, {S("IPM.Post")}));
         Call(item, 5, {Variant::Dispatch(post.object())});
         Call(post, 6);
       }},
      {"msg file", [&dir](DispatchDriver& item, DispatchDriver& folder, DispatchDriver& target) {
         const QString path = QString::fromStdString((dir / "temp.msg").string());
         Call(item, 72, {S(path), Variant::I4(9)});
         Call(Obj(Call(target, 20, {S(path), Variant::Bool(false)})), 5, {Variant::Dispatch(folder.object())});
         std::filesystem::remove(path.toStdString());
       }},
  };
  for (const auto& [name, place] : routes) {
    DispatchDriver target = Logon((dir / (std::string(name) + ".pst")).string());
    DispatchDriver folder = Obj(Call(Obj(Get(Obj(Get(Obj(Get(target, 6)), 4)), 104)), 18));
    folder = Obj(Call(folder, 4, {S("Target"), S("IPF.Note")}));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      DispatchDriver item = Build(inbox, i, attachment);
      place(item, folder, target);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-9s %6d items  %8.1f items/s  %8.2f ms/item  file %.1f MB\n", name, count, count / seconds,
                1000.0 * seconds / count,
                std::filesystem::file_size(dir / (std::string(name) + ".pst")) / 1e6);
    Call(target, 18);
  }
  Call(scratch, 18);
  std::filesystem::remove_all(dir);
  return 0;
}
