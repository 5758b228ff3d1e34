#pragma once
// A hex grid as a table model over a view of the images: rows are formatted
// when the grid asks for them, so a 32,768-row view appears at once.

#include <QAbstractTableModel>
#include <QTableView>

#include "state/context.h"
#include "image/memory_views.h"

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

// A read-only grid with the layout of the hex views: address 70 pixels, bytes
// 25, text 140, rows 20 pixels high, a fixed header.
QTableView* MakeHexGrid(HexViewModel* model);

}  // namespace quorlin::ui
