// What the benchmarks that drive Tidemark share: private folders, a post office's client
// configuration, the event loop turned until something holds, and Tidemark logged in through the
// real Wellhead.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/application/tidemark_app.h"
#include "tools/postoffice/post_office_builder.h"

namespace ui {
class ScriptedDialogService;
}

namespace bench {

// The runtime folder (where Wellhead's rendezvous and the transfer files live) goes into memory
// as a desktop session's does, the settings into the folder; before the first window.
void UsePrivateFolders(const QString& folder);

// The benchmarks' user "bench" and its Mailbox folder, in the post office being built; the
// folder's id.
postoffice::Id AddBenchMailbox(postoffice::PostOfficeBuilder& builder);

// client.conf beside the post office file: the user's mailbox on it is the default login.
void WriteClientConfig(const QString& postOfficeFile, const QString& userId);

// Runs the event loop, as the application's own loop would, until done() holds or the time is
// up; done() is asked every intervalMs. QTest::qWait would sleep between its turns of the loop
// and hold up every message sent to this thread.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs = 20);

// Tidemark with the Mailwright library given and the Wellhead that logs in by itself (onto the
// default mailbox of the client configuration KELVARA_GW_CONFIG names), once the mailbox shows in
// its folder tree and no request is in flight; none, said on stderr with the messages shown, when
// that did not happen in time or a message (Wellhead missing its start bound, say) came instead.
// Wellhead gets the tests' start bound.
std::unique_ptr<CTidemarkApp> StartLoggedIn(const QString& mailwright, const QString& work,
                                            const ui::ScriptedDialogService& dialogs, int timeoutMs);

// The process of the Wellhead the app logged in with (the one whose window bears its reader
// title), whatever other Wellheads run; 0 when there is none.
qint64 ReaderProcess(CTidemarkApp& app);

}  // namespace bench
