// The proxy walk as the proxy login does it: every system address-book entry's text is offered
// to the account, and a mailbox comes back exactly where the owner granted a proxy right.
#include <gtest/gtest.h>

#include "platform/groupwise/tests/fixture.h"

namespace groupwise {
namespace {

using com::Variant;

TEST(ProxyWalk, OpensTheMailboxesTheUserMayOpen) {
  const fixture::Names& n = fixture::Build();
  com::DispatchDriver account = fixture::OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(fixture::kAnnPassword));
  com::DispatchDriver book = fixture::GetObject(account, 0x60010017);
  com::DispatchDriver entries = fixture::GetObject(book, 0x60010005);
  int count = entries.GetProperty(0x60010003, com::VarType::I4).ToI4();
  QStringList outcome;
  for (int i = 1; i <= count; ++i) {
    com::DispatchDriver entry = fixture::ItemOf(entries, i);
    QString text = entry.GetProperty(0, com::VarType::BStr).ToString();
    try {
      com::DispatchDriver proxy(account.Method(0x60020001, com::VarType::Dispatch, {Variant::BStr(text)}).ToDispatch());
      if (!proxy) {
        outcome.append(text + QStringLiteral(": none"));
        continue;
      }
      com::DispatchDriver root = fixture::GetObject(proxy, 0x60010016);
      outcome.append(text + QStringLiteral(": ") + root.GetProperty(0x6001000B, com::VarType::BStr).ToString());
    } catch (const com::DispatchException& e) {
      outcome.append(text + QStringLiteral(": refused"));
      EXPECT_TRUE(e.ErrorMessage().contains(QStringLiteral("proxy"))) << e.ErrorMessage().toStdString();
    }
  }
  EXPECT_EQ(outcome, (QStringList{"Ann Ames: Ann Ames", "Ben Bell: Ben Bell", "Cy Cole: refused", "Dora External: none"}));

  // A proxy account reaches its owner's messages by item ID, and only those.
  com::DispatchDriver ben(account.Method(0x60020001, com::VarType::Dispatch, {Variant::BStr(QStringLiteral("Ben Bell"))}).ToDispatch());
  com::DispatchDriver forBen(ben.Method(0x60010020, com::VarType::Dispatch, {Variant::BStr(n.benMailId)}).ToDispatch());
  com::DispatchDriver subject = fixture::GetObject(forBen, 0x6001002A);
  EXPECT_EQ(subject.GetProperty(0x60020000, com::VarType::BStr).ToString(), QStringLiteral("For Ben"));
  EXPECT_THROW(ben.Method(0x60010020, com::VarType::Dispatch, {Variant::BStr(n.mailId)}), com::DispatchException);
}

}  // namespace
}  // namespace groupwise
