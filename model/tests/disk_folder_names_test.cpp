// Sibling folders each get a disk folder of their own, named as close to their own names as a
// disk allows.
#include "model/helpers/disk_folder_names.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Builds names close to the 255-byte disk limit from a repeated part.
QString Repeat(const QString& part, int times) { return part.repeated(times); }

TEST(DiskFolderNames, EachSiblingGetsAFolderOfItsOwn) {
  // One character that is three bytes in UTF-8, so 255 bytes hold exactly 85 of them, and a cut
  // must fall between characters.
  const QString day(QChar(0x65e5));        // 3 bytes of UTF-8
  const QString a254 = Repeat(u"a"_qs, 254);
  const QString a255 = Repeat(u"a"_qs, 255);
  // what labels the case in the trace. siblings are given in order, and expected holds the disk
  // names in that same order.
  const struct Case {
    const char* what;
    QStringList siblings;
    QStringList expected;
  } cases[] = {
      {"a real sibling keeps the name a later one of another name would be numbered into",
       {u"Alpha"_qs, u"Alpha"_qs, u"Alpha1"_qs},
       {u"Alpha"_qs, u"Alpha2"_qs, u"Alpha1"_qs}},
      {"the name itself holds before a name with a blank in front", {u" Alpha"_qs, u"Alpha"_qs}, {u"Alpha1"_qs, u"Alpha"_qs}},
      {"and before one with a blank after", {u"Alpha "_qs, u"Alpha"_qs}, {u"Alpha1"_qs, u"Alpha"_qs}},
      {"characters a file name cannot hold",
       {u"a:b"_qs, u"a/b"_qs, u"a\\b"_qs, u"a\tb"_qs, u"a\u0001b"_qs, u"a\u007fb"_qs, u"a\u202eb"_qs, u"ab"_qs},
       {u"ab1"_qs, u"ab2"_qs, u"ab3"_qs, u"ab4"_qs, u"ab5"_qs, u"ab6"_qs, u"ab7"_qs, u"ab"_qs}},
      {"dot names and the stand-in for them", {u"."_qs, u".."_qs, u"_"_qs}, {u"_1"_qs, u"_2"_qs, u"_"_qs}},
      {"names that clean to nothing", {u" "_qs, u"*"_qs, u"Unknown"_qs}, {u"Unknown1"_qs, u"Unknown2"_qs, u"Unknown"_qs}},
      {"letter case does not count", {u"Alpha"_qs, u"ALPHA"_qs, u"alpha"_qs}, {u"Alpha"_qs, u"ALPHA1"_qs, u"alpha2"_qs}},
      {"numbers already held are passed over",
       {u"a"_qs, u"a"_qs, u"a1"_qs, u"A2"_qs},
       {u"a"_qs, u"a3"_qs, u"a1"_qs, u"A2"_qs}},
      {"C1 controls go as the other controls do", {u"Red\u009b31m"_qs}, {u"Red31m"_qs}},
      {"a name longer than a disk name is cut, and a later one keeps its number",
       {a255 + u"xyz"_qs, a255 + u"xyz"_qs},
       {a255, a254 + u"1"_qs}},
      {"names that agree in their first 255 bytes", {a255 + u"x"_qs, a255 + u"y"_qs}, {a255, a254 + u"1"_qs}},
      {"the cut keeps characters whole", {Repeat(day, 100), Repeat(day, 100)}, {Repeat(day, 85), Repeat(day, 84) + u"1"_qs}},
      {"a blank the cut leaves at the end goes", {a254 + u" b"_qs, a254}, {a254 + u"1"_qs, a254}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's description to every failure reported inside this iteration.
    SCOPED_TRACE(c.what);
    const QStringList names = DiskFolderNames(c.siblings);
    EXPECT_EQ(names, c.expected);
    // Each result must fit within 255 bytes and be a fixed point of DiskFolderName, so cleaning it
    // again cannot change it.
    for (const QString& name : names) {
      EXPECT_LE(name.toUtf8().size(), 255);
      EXPECT_EQ(DiskFolderName(name), name) << "not its own disk name: " << name.toStdString();
    }
  }
}

TEST(DiskFolderNames, ManySiblingsOfOneNameAreAllApart) {
  // 5000 equal names: the first keeps the name and the others take suffixes 1 to 4999, as the
  // check on the last name confirms.
  const QStringList siblings(5000, u"New Folder"_qs);
  const QStringList names = DiskFolderNames(siblings);
  QSet<QString> distinct;
  // Names are compared case-folded, because the cases above show that letter case does not set
  // names apart.
  for (const QString& name : names) distinct.insert(name.toCaseFolded());
  EXPECT_EQ(distinct.size(), siblings.size());
  EXPECT_EQ(names.last(), u"New Folder4999"_qs);
}

}  // namespace
