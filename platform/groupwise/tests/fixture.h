// A small post office for the API tests: two users with a proxy right, one message of every
// class, an address-book folder, a trash, and caching and remote mailbox folders.
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/com/dispatch_driver.h"

namespace groupwise::fixture {

struct Names {
  QString dir;
  QString postOffice;
  QString config;
  QString cachingFolder;
  QString remoteFolder;
  QString mailId, appointmentId, taskId, noteId, discussionId, documentId, trashId, benMailId;
};

// Built once per test program; KELVARA_GW_CONFIG points at its configuration.
const Names& Build();

inline constexpr const char* kAnnPassword = "ann-secret";
inline constexpr const char* kBenPassword = "ben-secret";
inline constexpr const char* kAddress = "po.test";
inline constexpr int kPort = 1677;
// Ben's message keeps the MIME form it arrived in.
inline constexpr const char* kBenRawMime = "From: <x@example.org>\r\nSubject: For Ben\r\n\r\nas it arrived\r\n";

// Logs in through the ProgID as Wellhead's online login does.
com::DispatchDriver OnlineLogin(const QString& userId, const QString& password);
// Convenience for walking: a get of an object member, failing the test when nothing comes back.
com::DispatchDriver GetObject(com::DispatchDriver& from, com::DispId id);
com::DispatchDriver ItemOf(com::DispatchDriver& collection, int index);
// The message with that item ID in Ann's mailbox.
com::DispatchDriver AnnMessage(const QString& itemId);

}  // namespace groupwise::fixture
