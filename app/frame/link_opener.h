// Links and documents open in the desktop's own programs. Where nothing on this computer opens
// one (no desktop, no browser, no mail program), a message says where it leads instead, so that
// the click is never lost without a word.
#pragma once

class QUrl;

void OpenLink(const QUrl& target);
