/*
 * Holds, as one raw string literal, the statements that create an empty post office: its users,
 * address books, folders, documents, messages and entries, the rows that belong to them, proxy
 * rights and a meta table of text pairs.
 */
#include "platform/groupwise/store/schema.h"

namespace groupwise::store {

// The text holds many statements separated by semicolons, so it has to be run as a whole script;
// preparing it as one statement would compile only the first CREATE TABLE.
const char* SchemaSql() {
  // Recipients, categories, entry fields and proxy rights are WITHOUT ROWID tables keyed by their
  // owner and a position (or by both users), so a second row with the same key fails its insert.
  // Attachments keep an integer id of their own, with a separate index on (message, position).
  // user_id compares without letter case, so two users whose IDs differ only in case cannot both
  // be stored; item_id is unique across all messages, not per user.
  return R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL UNIQUE COLLATE NOCASE,
  display_name TEXT NOT NULL,
  email TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  trash_name TEXT NOT NULL);
CREATE TABLE address_books(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  is_system INTEGER NOT NULL);
CREATE TABLE folders(
  id INTEGER PRIMARY KEY,
  user INTEGER NOT NULL REFERENCES users,
  parent INTEGER REFERENCES folders,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  address_book INTEGER REFERENCES address_books);
CREATE INDEX folders_by_parent ON folders(user, parent, position);
CREATE TABLE documents(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  content BLOB NOT NULL);
CREATE TABLE messages(
  id INTEGER PRIMARY KEY,
  user INTEGER NOT NULL REFERENCES users,
  folder INTEGER REFERENCES folders,
  in_trash INTEGER NOT NULL,
  position INTEGER NOT NULL,
  item_id TEXT NOT NULL UNIQUE,
  class_name TEXT NOT NULL,
  box_type INTEGER NOT NULL,
  subject TEXT NOT NULL,
  sender_display TEXT NOT NULL,
  sender_name TEXT NOT NULL,
  sender_address TEXT NOT NULL,
  sender_type TEXT NOT NULL,
  created REAL,
  exclude INTEGER NOT NULL,
  mail_flag INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  body_plain TEXT NOT NULL,
  body_rtf TEXT NOT NULL,
  raw_mime BLOB,
  delivered REAL,
  modified REAL,
  deferred REAL,
  start_date REAL,
  end_date REAL,
  due_date REAL,
  alarm REAL,
  completed REAL,
  percent INTEGER,
  busy_type INTEGER,
  place TEXT,
  document INTEGER REFERENCES documents);
CREATE INDEX messages_by_folder ON messages(folder, position);
CREATE INDEX messages_in_trash ON messages(user, in_trash, position);
CREATE TABLE recipients(
  message INTEGER NOT NULL REFERENCES messages,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  address_type TEXT NOT NULL,
  address TEXT NOT NULL,
  type INTEGER NOT NULL,
  PRIMARY KEY(message, position)) WITHOUT ROWID;
CREATE TABLE attachments(
  id INTEGER PRIMARY KEY,
  message INTEGER NOT NULL REFERENCES messages,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  mime_type TEXT NOT NULL,
  content_id TEXT NOT NULL,
  content BLOB NOT NULL,
  embedded_message INTEGER REFERENCES messages);
CREATE INDEX attachments_by_message ON attachments(message, position);
CREATE TABLE message_categories(
  message INTEGER NOT NULL REFERENCES messages,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(message, position)) WITHOUT ROWID;
CREATE TABLE entries(
  id INTEGER PRIMARY KEY,
  book INTEGER NOT NULL REFERENCES address_books,
  position INTEGER NOT NULL,
  display_text TEXT NOT NULL,
  name TEXT NOT NULL,
  photo BLOB,
  mailbox_user INTEGER REFERENCES users);
CREATE INDEX entries_by_book ON entries(book, position);
CREATE TABLE entry_fields(
  entry INTEGER NOT NULL REFERENCES entries,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(entry, position)) WITHOUT ROWID;
CREATE TABLE entry_categories(
  entry INTEGER NOT NULL REFERENCES entries,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(entry, position)) WITHOUT ROWID;
CREATE TABLE proxy_rights(
  owner INTEGER NOT NULL REFERENCES users,
  grantee INTEGER NOT NULL REFERENCES users,
  PRIMARY KEY(owner, grantee)) WITHOUT ROWID;
)sql";
}

}  // namespace groupwise::store
