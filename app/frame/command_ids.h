// The main window's command identifiers. Menus, the toolbar and the panes' context menus
// dispatch by these numbers; each action carries its number in its object name ("cmd32850").
#pragma once

namespace cmd {

constexpr int kAddGroupWise = 32850;
constexpr int kSaveListItems = 32857;
constexpr int kSaveListAttachments = 32858;
constexpr int kSelectAll = 32859;
constexpr int kSaveFolderItems = 32863;
constexpr int kSaveFolderAttachments = 32864;
constexpr int kExportToPst = 32865;
constexpr int kExportToLiveMailbox = 32870;
constexpr int kExportToPublicFolder = 32871;
constexpr int kExportToArchive = 32872;
constexpr int kRefresh = 32873;
constexpr int kHelpFile = 32881;
constexpr int kAbout = 32882;
constexpr int kHomePage = 32883;
constexpr int kExportAccountToPst = 32886;
constexpr int kExportMultipleMailboxes = 32887;
constexpr int kSaveItem = 32890;
constexpr int kExit = 57665;
constexpr int kStatusBar = 59393;

}  // namespace cmd
