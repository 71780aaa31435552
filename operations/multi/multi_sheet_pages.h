// Where the multiple-mailbox wizard's pages stand in its sheet, as the tests and the benchmark
// that drive it step through them.
#pragma once

constexpr int kMultiFolderPagePosition = 0;
constexpr int kMultiTargetPagePosition = 1;
constexpr int kMultiProfilePagePosition = 2;
constexpr int kMultiMappingPagePosition = 3;
constexpr int kMultiFilterPagePosition = 4;
constexpr int kMultiStatusPagePosition = 5;
