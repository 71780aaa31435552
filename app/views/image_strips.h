// The pictures of the panes: folder kinds in the tree, item kinds and the attachment mark in
// the item list, the item list's header marks. Each strip is indexed the way the reader's codes
// index it, so a cell's image index is the code it shows.
#pragma once

#include <QIcon>

constexpr int kFolderImageCount = 14;
constexpr int kItemImageCount = 19;
constexpr int kAttachmentImage = 5;
constexpr int kPlainFolderImage = 3;

// Folder kind n (0 the tree's root, 9 trash, 11 address book, 12 account); a kind outside the
// strip (-1 for folder types without a picture) shows the plain folder of kind 3.
QIcon FolderKindIcon(int kind);
// Item kind n (Wellhead's item kind codes), and image 5, the attachment mark.
QIcon ItemKindIcon(int kind);
// Header marks: 0 icon, 1 importance, 2 attachment.
QIcon HeaderIcon(int index);
