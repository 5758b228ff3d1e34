/*
 * A table model over a HexView whose RowCount it copies. Each row is formatted through ViewRow
 * only when the grid asks for one of its cells. Column 0 is the address, columns 1 to 16 are the
 * bytes, and column 17 is the text. Rebuilt must follow every rebuild of the view, because the
 * model keeps both the old count and one cached row until then. A delegate paints the byte cells
 * from 256 prepared texts, and MakeHexGrid puts the model, the delegate and the fixed layout
 * together.
 */
#include "hex_view_model.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>

namespace quorlin::ui {

HexViewModel::HexViewModel(const Context& ctx, const HexView& view, QObject* parent)
    : QAbstractTableModel(parent), ctx_(ctx), view_(view), rowCount_(view.RowCount) {}

// The model is flat: only the invisible root has rows, and their number is the copy taken at
// construction or at the last Rebuilt.
int HexViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

int HexViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kHexViewColumns;
}

// Consecutive requests for cells of one row format it once. Asking for another row replaces the
// single cached row.
const HexViewRow& HexViewModel::Row(int row) const {
  if (row != cachedRow_) {
    cached_ = ViewRow(ctx_.images, view_, row);
    cachedRow_ = row;
  }
  return cached_;
}

QVariant HexViewModel::data(const QModelIndex& index, int role) const {
  // Rows past the copied count give nothing, even if the view already holds more.
  if (!index.isValid() || index.row() >= rowCount_) return {};
  if (role == Qt::TextAlignmentRole)
    return index.column() == 17 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  const HexViewRow& row = Row(index.row());
  const int column = index.column();
  if (column == 0) return QString::fromStdString(row.Address);
  if (column == 17) return QString::fromLatin1(row.Text.data(), static_cast<qsizetype>(row.Text.size()));
  // A byte column maps to its cell: column 1 is Cells[0], and column 16 is Cells[15].
  return QString::fromStdString(row.Cells[static_cast<size_t>(column - 1)]);
}

QVariant HexViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromStdString(ViewHeaderCell(section));
}

// The reset brackets both the new count and the dropped cache (-1 matches no row), so the grid
// asks again for every row it shows.
void HexViewModel::Rebuilt() {
  beginResetModel();
  rowCount_ = view_.RowCount;
  cachedRow_ = -1;
  endResetModel();
}

void HexByteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const QString cell = index.data().toString();
  // A cell counts as a byte only in columns 1 to 16, with exactly two characters that parse as
  // hex. For example, "A5" gives 165, the index of its prepared text.
  bool isByte = index.column() >= 1 && index.column() <= 16 && cell.size() == 2;
  const unsigned value = isByte ? cell.toUInt(&isByte, 16) : 0;
  // Other cells and the focused cell go to the standard painter, which also draws the focus frame.
  if (!isByte || (option.state & QStyle::State_HasFocus)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // A new font makes every prepared text wrong, so all 256 are cleared and prepared again as they
  // come up.
  if (option.font != font_) {
    font_ = option.font;
    texts_.fill(QStaticText());
  }
  QStaticText& text = texts_[value];
  if (text.text().isEmpty()) {
    text.setText(cell);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), font_);
  }
  const QPalette::ColorGroup group =
      (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  // The highlight is filled only for a selected cell; otherwise the background the grid already
  // painted stays.
  if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  painter->setFont(font_);
  painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  const QSizeF size = text.size();
  // The prepared text is centred in the cell rectangle.
  painter->drawStaticText(QPointF(option.rect.x() + (option.rect.width() - size.width()) / 2,
                                  option.rect.y() + (option.rect.height() - size.height()) / 2),
                          text);
  painter->restore();
}

// Sizes are fixed in pixels and the header does not resize, so every byte column stays equally
// wide whatever its contents.
QTableView* MakeHexGrid(HexViewModel* model) {
  auto* grid = new QTableView;
  grid->setModel(model);
  grid->setItemDelegate(new HexByteDelegate(grid));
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
