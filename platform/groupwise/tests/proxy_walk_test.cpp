// The proxy walk as the proxy login does it: every system address-book entry's text is offered
// to the account, and a mailbox comes back exactly where the owner granted a proxy right.
#include <gtest/gtest.h>

#include "platform/groupwise/tests/fixture.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

TEST(ProxyWalk, OpensTheMailboxesTheUserMayOpen) {
  const fixture::Names& n = fixture::Build();
  com::DispatchDriver account = fixture::OnlineLogin(QStringLiteral("ann"), QString::fromLatin1(fixture::kAnnPassword));
  com::DispatchDriver book = fixture::GetObject(account, member::account::kSystemAddressBook);
  com::DispatchDriver entries = fixture::GetObject(book, member::address_book::kEntries);
  int count = entries.GetProperty(member::entries::kCount, com::VarType::I4).ToI4();
  QStringList outcome;
  for (int i = 1; i <= count; ++i) {
    com::DispatchDriver entry = fixture::ItemOf(entries, i);
    QString text = entry.GetProperty(member::entry::kDisplayText, com::VarType::BStr).ToString();
    try {
      com::DispatchDriver proxy(account.Method(member::account::kOpenProxy, com::VarType::Dispatch, {Variant::BStr(text)}).ToDispatch());
      if (!proxy) {
        outcome.append(text + QStringLiteral(": none"));
        continue;
      }
      com::DispatchDriver root = fixture::GetObject(proxy, member::account::kRootFolder);
      outcome.append(text + QStringLiteral(": ") + root.GetProperty(member::folder::kName, com::VarType::BStr).ToString());
    } catch (const com::DispatchException& e) {
      outcome.append(text + QStringLiteral(": refused"));
      EXPECT_TRUE(e.ErrorMessage().contains(QStringLiteral("proxy"))) << e.ErrorMessage().toStdString();
    }
  }
  EXPECT_EQ(outcome, (QStringList{"Ann Ames: Ann Ames", "Ben Bell: Ben Bell", "Cy Cole: refused", "Dora External: none"}));

  // A proxy account reaches its owner's messages by item ID, and only those.
  com::DispatchDriver ben(account.Method(member::account::kOpenProxy, com::VarType::Dispatch, {Variant::BStr(QStringLiteral("Ben Bell"))}).ToDispatch());
  com::DispatchDriver forBen(ben.Method(member::account::kMessageById, com::VarType::Dispatch, {Variant::BStr(n.benMailId)}).ToDispatch());
  com::DispatchDriver subject = fixture::GetObject(forBen, member::message::kSubject);
  EXPECT_EQ(subject.GetProperty(member::subject::kText, com::VarType::BStr).ToString(), QStringLiteral("For Ben"));
  EXPECT_THROW(ben.Method(member::account::kMessageById, com::VarType::Dispatch, {Variant::BStr(n.mailId)}), com::DispatchException);
}

}  // namespace
}  // namespace groupwise
