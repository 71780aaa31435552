// The coloured caption band across the top of each pane of the main window.
#pragma once

#include <QString>

class QPainter;
class QRect;

constexpr int kCaptionBandHeight = 25;

// Paints the band over the top of clientRect and the rest of the client area in the window
// face colour, with the caption in white, cut with an ellipsis where it does not fit.
void PaintCaptionBand(QPainter& painter, const QRect& clientRect, const QString& caption);
