/*
 * Checks that IsInsideFolder compares cleaned paths: trailing slashes are ignored, .. is resolved,
 * /tx is not inside /t, / holds anything, and an empty side fails.
 */
#include <gtest/gtest.h>

#include "operations/save/folder_chain.h"

namespace {

TEST(IsInsideFolder, ComparesCleanedPaths) {
  struct Case {
    const char* folder;
    const char* base;
    bool inside;
  } cases[] = {
      {"/t", "/t", true},          {"/t/a/b", "/t", true},  {"/t/", "/t", true},
      {"/t/a", "/t/", true},       {"/tx", "/t", false},    {"/t/../u", "/t", false},
      {"/t/a/../../u", "/t", false}, {"/anything", "/", true}, {"", "/t", false},
      {"/t", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideFolder(c.folder, c.base), c.inside) << c.folder << " in " << c.base;
}

}  // namespace
