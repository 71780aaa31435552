// Where the multiple-mailbox wizard's pages stand in its sheet; pages find each other by position.
#pragma once

constexpr int kMultiFolderPagePosition = 0;
constexpr int kMultiTargetPagePosition = 1;
constexpr int kMultiProfilePagePosition = 2;
constexpr int kMultiMappingPagePosition = 3;
constexpr int kMultiFilterPagePosition = 4;
constexpr int kMultiStatusPagePosition = 5;
