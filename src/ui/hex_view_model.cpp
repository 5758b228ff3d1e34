#include "hex_view_model.h"

#include <QFontDatabase>
#include <QHeaderView>

namespace quorlin::ui {

HexViewModel::HexViewModel(const Context& ctx, const HexView& view, QObject* parent)
    : QAbstractTableModel(parent), ctx_(ctx), view_(view), rowCount_(view.RowCount) {}

int HexViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

int HexViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kHexViewColumns;
}

const HexViewRow& HexViewModel::Row(int row) const {
  if (row != cachedRow_) {
    cached_ = ViewRow(ctx_, view_, row);
    cachedRow_ = row;
  }
  return cached_;
}

QVariant HexViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount_) return {};
  if (role == Qt::TextAlignmentRole)
    return index.column() == 17 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  const HexViewRow& row = Row(index.row());
  const int column = index.column();
  if (column == 0) return QString::fromStdString(row.Address);
  if (column == 17) return QString::fromLatin1(row.Text.data(), static_cast<qsizetype>(row.Text.size()));
  return QString::fromStdString(row.Cells[static_cast<size_t>(column - 1)]);
}

QVariant HexViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromStdString(ViewHeaderCell(section));
}

void HexViewModel::Rebuilt() {
  beginResetModel();
  rowCount_ = view_.RowCount;
  cachedRow_ = -1;
  endResetModel();
}

QTableView* MakeHexGrid(HexViewModel* model) {
  auto* grid = new QTableView;
  grid->setModel(model);
  grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setMinimumSectionSize(20);
  grid->setColumnWidth(0, 80);
  for (int column = 1; column <= 16; ++column) grid->setColumnWidth(column, 28);
  grid->setColumnWidth(17, 150);
  grid->setWordWrap(false);
  return grid;
}

}  // namespace quorlin::ui
