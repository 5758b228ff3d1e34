/*
 * Draws the toolbar and about-box pictures in code, each painted onto a transparent square pixmap.
 * Chip and Gang have drawings of their own. Every other picture is a rounded square in its own
 * colour with a bold white glyph centred on it. ToolbarIcon always draws at 20 pixels, while
 * AboutPicture takes the size from its caller.
 */
#include "toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace quorlin::ui {
namespace {

struct Look {
  QColor Colour;
  QString Glyph;
};

// Gives the colour and glyph for each picture. Chip and Gang carry empty glyphs because Draw
// paints them by other means. A value outside the switch falls back to grey with no glyph.
Look LookOf(Picture picture) {
  switch (picture) {
    case Picture::Exit:
      return {QColor(0xC0, 0x30, 0x30), "⇤"};
    case Picture::Open:
      return {QColor(0xD0, 0x90, 0x20), "⊕"};
    case Picture::Save:
      return {QColor(0x30, 0x70, 0xC0), "▼"};
    case Picture::Download:
      return {QColor(0x20, 0x80, 0x60), "⇩"};
    case Picture::Reset:
      return {QColor(0x80, 0x40, 0xA0), "↺"};
    case Picture::CheckFuse:
      return {QColor(0x70, 0x70, 0x70), "?"};
    case Picture::Auto:
      return {QColor(0x10, 0x90, 0x30), "▶"};
    case Picture::Blank:
      return {QColor(0x50, 0x80, 0xB0), "□"};
    case Picture::Erase:
      return {QColor(0xB0, 0x50, 0x30), "✕"};
    case Picture::Program:
      return {QColor(0x20, 0x60, 0xB0), "✎"};
    case Picture::Verify:
      return {QColor(0x20, 0x90, 0x90), "✓"};
    case Picture::Fuse:
      return {QColor(0xC0, 0x80, 0x10), "⚡"};
    case Picture::Nonmain:
      return {QColor(0x60, 0x60, 0xB0), "N"};
    case Picture::Chip:
      return {QColor(0x30, 0x30, 0x30), ""};
    case Picture::Gang:
      return {QColor(0x20, 0x50, 0xA0), ""};
  }
  return {Qt::gray, ""};
}

// A chip: a dark body with pins on two sides and a notch.
void DrawChip(QPainter& p, int size) {
  // Every position scales with size. At 20 pixels a pin is 3 by 2 pixels, and the four pin rows
  // start at y 4, 7.6, 11.2 and 14.8.
  const qreal pin = size / 10.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xB0, 0xB0, 0xB0));
  for (int i = 0; i < 4; ++i) {
    const qreal y = size * 0.2 + i * size * 0.18;
    p.drawRect(QRectF(size * 0.1, y, pin * 1.5, pin));
    p.drawRect(QRectF(size * 0.9 - pin * 1.5, y, pin * 1.5, pin));
  }
  // The body is painted after the pins, so it covers their inner ends on both sides.
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawRoundedRect(QRectF(size * 0.22, size * 0.12, size * 0.56, size * 0.76), 3, 3);
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.drawEllipse(QPointF(size * 0.32, size * 0.22), pin * 0.6, pin * 0.6);
}

// Four programmers feeding chips: the gang.
void DrawGang(QPainter& p, int size) {
  for (int i = 0; i < 4; ++i) {
    // There are four columns, 0.23 of the size apart and each 0.18 wide, so the last one ends at
    // 0.95 of the width.
    const qreal x = size * 0.08 + i * size * 0.23;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x50, 0xA0));
    p.drawRoundedRect(QRectF(x, size * 0.15, size * 0.18, size * 0.4), 2, 2);
    p.setBrush(QColor(0x30, 0xB0, 0x50));
    p.drawEllipse(QPointF(x + size * 0.09, size * 0.25), size * 0.03, size * 0.03);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(x + size * 0.02, size * 0.65, size * 0.14, size * 0.2));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    // Joins each box's bottom edge, at 0.55, to the top of its chip, at 0.65.
    p.drawLine(QPointF(x + size * 0.09, size * 0.55), QPointF(x + size * 0.09, size * 0.65));
  }
}

QPixmap Draw(Picture picture, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (picture == Picture::Chip) {
    DrawChip(p, size);
    return pixmap;
  }
  if (picture == Picture::Gang) {
    DrawGang(p, size);
    return pixmap;
  }
  const Look look = LookOf(picture);
  p.setPen(Qt::NoPen);
  p.setBrush(look.Colour);
  // The square is inset by a pixel on each side, and its corner radius is a fifth of the size.
  p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
  p.setPen(Qt::white);
  QFont font = p.font();
  // The glyph is two thirds of the size high in integer pixels: 13 at 20.
  font.setPixelSize(size * 2 / 3);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, look.Glyph);
  return pixmap;
}

}  // namespace

QIcon ToolbarIcon(Picture picture) {
  return QIcon(Draw(picture, 20));
}

QPixmap AboutPicture(Picture picture, int size) {
  return Draw(picture, size);
}

}  // namespace quorlin::ui
