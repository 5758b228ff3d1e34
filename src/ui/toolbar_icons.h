#pragma once
// The toolbar's pictures and the about box's, drawn here rather than shipped
// as image files.

#include <QIcon>
#include <QPixmap>

namespace quorlin::ui {

enum class Picture {
  Exit,
  Open,
  Save,
  Download,
  Reset,
  CheckFuse,
  Auto,
  Blank,
  Erase,
  Program,
  Verify,
  Fuse,
  Nonmain,
  Chip,
  Gang
};

QIcon ToolbarIcon(Picture picture);
QPixmap AboutPicture(Picture picture, int size);

}  // namespace quorlin::ui
