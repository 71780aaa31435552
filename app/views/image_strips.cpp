#include "app/views/image_strips.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <array>
#include <utility>
#include <vector>

namespace {

struct Glyph {
  QColor colour;
  char letter;  // 0: the shape alone
};

QIcon Draw(bool folderShape, const Glyph& glyph) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(glyph.colour.darker(160));
  p.setBrush(glyph.colour);
  if (folderShape) {
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 6, 2);
  } else {
    p.drawRoundedRect(1, 1, 13, 13, 2, 2);
  }
  if (glyph.letter) {
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 3, 14, 12), Qt::AlignCenter, QString(QChar::fromLatin1(glyph.letter)));
  }
  return QIcon(pixmap);
}

constexpr std::array<Glyph, kFolderImageCount> kFolderStrip = {{
    {QColor(70, 110, 170), 'G'},  // 0 the mailbox root
    {QColor(200, 120, 60), 'C'},  // 1 calendar
    {QColor(230, 190, 80), 'W'},  // 2 work in progress
    {QColor(230, 190, 80), 0},    // 3 mailbox
    {QColor(230, 190, 80), 0},    // 4
    {QColor(230, 190, 80), 0},    // 5
    {QColor(230, 190, 80), 0},    // 6 the user's own folders
    {QColor(230, 190, 80), 'S'},  // 7 sent items
    {QColor(120, 160, 90), 'T'},  // 8 checklist
    {QColor(140, 140, 140), 'X'}, // 9 trash
    {QColor(230, 190, 80), 0},    // 10 query, documents
    {QColor(90, 140, 200), 'A'},  // 11 address book
    {QColor(60, 90, 150), 'M'},   // 12 account
    {QColor(160, 110, 180), 0},   // 13 cabinet
}};

constexpr std::array<Glyph, kItemImageCount> kItemStrip = {{
    {QColor(80, 120, 190), 'M'},   // 0 mail
    {QColor(80, 120, 190), 'M'},   // 1 mail
    {QColor(150, 150, 150), 0},    // 2
    {QColor(150, 150, 150), 0},    // 3
    {QColor(150, 150, 150), 0},    // 4
    {QColor(120, 120, 120), '@'},  // 5 attachment mark
    {QColor(150, 150, 150), 0},    // 6
    {QColor(200, 120, 60), 'A'},   // 7 appointment
    {QColor(160, 110, 180), 'D'},  // 8 document reference
    {QColor(150, 150, 150), 0},    // 9
    {QColor(90, 160, 160), 'P'},   // 10 activity
    {QColor(220, 200, 70), 'S'},   // 11 sticky note
    {QColor(150, 150, 150), 0},    // 12
    {QColor(150, 150, 150), 0},    // 13
    {QColor(120, 160, 90), 'T'},   // 14 task
    {QColor(150, 150, 150), 0},    // 15
    {QColor(220, 170, 60), 'N'},   // 16 note
    {QColor(90, 140, 200), 'C'},   // 17 contact
    {QColor(60, 100, 170), 'L'},   // 18 distribution list
}};

constexpr std::array<Glyph, 3> kHeaderStrip = {{
    {QColor(80, 120, 190), 0}, {QColor(200, 60, 60), '!'}, {QColor(120, 120, 120), '@'}}};

// Every picture drawn once and shared by the rows and nodes that show it, rather than drawn, and
// kept, once per row. Pixmaps must not outlive the application, so they go with it.
struct DrawnStrips {
  std::vector<QIcon> folders, items, headers;
};

DrawnStrips*& DrawnStripsSlot() {
  static DrawnStrips* drawn = nullptr;
  return drawn;
}

const DrawnStrips& Drawn() {
  DrawnStrips*& drawn = DrawnStripsSlot();
  if (!drawn) {
    drawn = new DrawnStrips;
    for (int kind = 0; kind < kFolderImageCount; ++kind)
      drawn->folders.push_back(Draw(kind != 0 && kind != 12, kFolderStrip[kind]));
    for (const Glyph& glyph : kItemStrip) drawn->items.push_back(Draw(false, glyph));
    for (const Glyph& glyph : kHeaderStrip) drawn->headers.push_back(Draw(false, glyph));
    qAddPostRoutine([] { delete std::exchange(DrawnStripsSlot(), nullptr); });
  }
  return *drawn;
}

}  // namespace

QIcon FolderKindIcon(int kind) {
  // Wellhead gives the kind -1 to every folder type the strip has no picture for, the user's
  // own folders among them: those show as plain folders.
  if (kind < 0 || kind >= kFolderImageCount) kind = kPlainFolderImage;
  return Drawn().folders[kind];
}

QIcon ItemKindIcon(int kind) {
  if (kind < 0 || kind >= kItemImageCount) return {};
  return Drawn().items[kind];
}

QIcon HeaderIcon(int index) {
  if (index < 0 || index >= static_cast<int>(kHeaderStrip.size())) return {};
  return Drawn().headers[index];
}
