#pragma once
// Paints the main form: the cells, then the background over every window that is not shown
// (screen colour or a tiled wallpaper), and on that background the title picture and the
// version line, or the closing notice.
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <vector>

#include "ui/ChScreen.h"

class QPainter;

namespace qzt::shell {

class CellPainter;

struct FormLook {
  bool closing = false;
  int autoCount = 0;         // the start-up display runs while this is above 0
  int startupLineCount = 0;  // the count the start-up display last drew the version line at
  QString versionLine;
  const QImage* title = nullptr;       // null or empty: none
  const QPixmap* wallpaper = nullptr;  // null or empty: the screen colour
};

// The rectangle the title picture is stretched into on a form of `form` pixels.
QRect TitlePictureRect(QSize form, QSize picture);

// The area the background covers: above the bottom three rows, minus the shown windows.
QRegion BackgroundRegion(const ChScreen& screen, const std::vector<CellRect>& shownWindows, QSize form);

// The part of the version line the start-up display shows at a count (49: the first
// sixteenth, 34 and below: all of it), centred on a form `formWidth` wide.
struct StartupLineSpan {
  int x = 0, width = 0;
};
StartupLineSpan StartupLineAt(int formWidth, int textWidth, int count);

// Paints the part `exposed` of a form of size `form`.
void PaintForm(QPainter& painter, CellPainter& cells, const ChScreen& screen,
               const std::vector<CellRect>& shownWindows, const FormLook& look, QSize form,
               const QRect& exposed);

// Where the version line sits (its full width), for repainting just that strip.
QRect VersionLineRect(const CellPainter& cells, const QString& line, QSize form);

inline constexpr const char* kClosingNotice = "終了処理中です...";

}  // namespace qzt::shell
