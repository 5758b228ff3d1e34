#pragma once
// A hex grid as a table model over a view of the images: rows are formatted
// when the grid asks for them, so a 32,768-row view appears at once.

#include <QAbstractTableModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>

#include "ops/memory_views.h"
#include "state/context.h"

namespace quorlin::ui {

inline constexpr int kHexViewColumns = 18;

class HexViewModel final : public QAbstractTableModel {
 public:
  HexViewModel(const Context& ctx, const HexView& view, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The view was rebuilt: shows its rows again.
  void Rebuilt();

 private:
  const HexViewRow& Row(int row) const;

  const Context& ctx_;
  const HexView& view_;
  int rowCount_ = 0;
  // The grid asks for one row's cells one after another: format the row once.
  mutable int cachedRow_ = -1;
  mutable HexViewRow cached_;
};

// Paints the byte cells from 256 texts laid out once: a page of a view holds
// hundreds of them, and laying each one out again is what showing and
// scrolling a view cost. Other cells, and the cell with the focus, are
// painted as usual.
class HexByteDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  mutable QFont font_;
  mutable std::array<QStaticText, 256> texts_;
};

// A read-only grid with the layout of the hex views: address 70 pixels, bytes
// 25, text 140, rows 20 pixels high, a fixed header.
QTableView* MakeHexGrid(HexViewModel* model);

}  // namespace quorlin::ui
