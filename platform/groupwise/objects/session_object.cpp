// The session: logins and the multi-login address-book switch.
#include <atomic>

#include "platform/groupwise/login.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

namespace session = member::session;
constexpr size_t kPasswordArgument = 2;

class SessionObject : public GwObject {
 public:
  SessionObject() : GwObject(ObjectKind::Session, {}) {}

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    switch (id) {
      case session::kLogin:
      case session::kOnlineLogin: {
        RequireRead(call);
        // User ID, startup switch, password, then two flags the mailbox choice does not use.
        args.Expect(3, 5);
        Mailbox mailbox = OpenMailbox(args.Text(0), args.Text(1), args.Text(2));
        return ObjectResult(MakeAccount(std::move(mailbox.office), std::move(mailbox.user)));
      }
      case session::kMultiLoginAddressBooks:
        if (call == com::CallKind::PropertyPut) {
          args.Expect(1);
          multiLoginAddressBooks_ = args.Bool(0);
          return {};
        }
        args.Expect(0);
        return com::Variant::Bool(multiLoginAddressBooks_);
      default: MemberNotFound();
    }
  }

  bool IsSecretArgument(com::DispId id, size_t index) const override {
    return (id == session::kLogin || id == session::kOnlineLogin) && index == kPasswordArgument;
  }

 private:
  // Set by the worker thread and read by others.
  std::atomic<bool> multiLoginAddressBooks_{false};
};

}  // namespace

com::DispatchPtr MakeSession() { return std::make_shared<SessionObject>(); }

}  // namespace groupwise
