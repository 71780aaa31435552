// The layout of a post office file: every table the readers and the builder share.
#pragma once

namespace groupwise::store {

// Marks a file as a post office of this layout; readers refuse any other.
constexpr const char* kFormatName = "kelvara-groupwise-postoffice";
constexpr const char* kFormatVersion = "1";

// A mailbox folder (caching or remote) holds one user's store under this name.
constexpr const char* kMailboxStoreName = "gwmailbox.db";

// The statements that create an empty post office.
const char* SchemaSql();

}  // namespace groupwise::store
