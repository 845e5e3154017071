#pragma once
// Read-only table models over the statistics engine's rows, for the grids of the main window.
//
// A model keeps the rows of its table as the engine wrote them and the rows its grid shows. The position filter
// narrows what is shown without reordering the rows or renumbering their STT. Every change is a model reset, so
// a grid is detached while its table is refilled and repaints once afterwards.
// Used on the user-interface thread only.

#include <QAbstractTableModel>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace morvanel {

// The role under which a cell says that its row is picked (a bool).
inline constexpr int kPickedRole = Qt::UserRole + 1;

// A picked row is dark green with white text and a check mark before its first cell, and stays so when it is
// the current or selected row: the selection is drawn as a frame around it instead of over it.
class TPickMarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(kPickedRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain(option);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        plain.state &= ~QStyle::State_Selected;
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        if (selected) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }
};

// The base class carries what does not depend on the row type, so that the template below stays small.
class TRowTableModelBase : public QAbstractTableModel
{
public:
    struct TColumn
    {
        QString Field; // the engine's column name (STT, ViTri, TyLe ...)
        QString Title;
        int Width = 0; // pixels
        Qt::Alignment Alignment = Qt::AlignRight | Qt::AlignVCenter;
        QString ToolTip = {}; // what the column means, for a newcomer
    };

    explicit TRowTableModelBase(std::vector<TColumn> columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), FColumns(std::move(columns))
    {
    }

    const std::vector<TColumn>& Columns() const { return FColumns; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        if (role == Qt::DisplayRole) {
            return FColumns[static_cast<std::size_t>(section)].Title;
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        if (role == Qt::ToolTipRole && !FColumns[static_cast<std::size_t>(section)].ToolTip.isEmpty()) {
            return FColumns[static_cast<std::size_t>(section)].ToolTip;
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    std::vector<TColumn> FColumns;
};

template <class Row> class TRowTableModel : public TRowTableModelBase
{
public:
    // The text a cell shows for a row; one per column, in column order.
    using TCellText = std::function<QString(const Row&)>;

    TRowTableModel(std::vector<TColumn> columns, std::vector<TCellText> cells, QObject* parent = nullptr)
        : TRowTableModelBase(std::move(columns), parent), FCells(std::move(cells))
    {
    }

    // The tooltip of a row's cells (the position's name in the per-position table); empty: none.
    void SetRowToolTip(TCellText toolTip) { FRowToolTip = std::move(toolTip); }

    // Replaces the table and shows every row of it, in its order.
    void SetRows(std::vector<Row> rows)
    {
        beginResetModel();
        FRows = std::move(rows);
        FShown = FRows;
        endResetModel();
    }

    // Replaces the table and shows `shown` of it (a filtered view of `rows`, in their order), in one reset.
    void SetRows(std::vector<Row> rows, std::vector<Row> shown)
    {
        beginResetModel();
        FRows = std::move(rows);
        FShown = std::move(shown);
        endResetModel();
    }

    // Shows these rows (a filtered view of Rows(), in the table's order) without changing the table.
    void SetShown(std::vector<Row> shown)
    {
        beginResetModel();
        FShown = std::move(shown);
        endResetModel();
    }

    // Rows for which `marked` holds are drawn highlighted (the picked digits of a ratio table); an empty function
    // marks none. Repaints every shown row; the rows themselves do not change.
    void SetMarked(std::function<bool(const Row&)> marked)
    {
        FMarked = std::move(marked);
        if (!FShown.empty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    }
    bool IsMarked(int viewRow) const
    {
        const Row* row = ShownRow(viewRow);
        return row != nullptr && FMarked && FMarked(*row);
    }

    // Every row of the table, shown or not.
    const std::vector<Row>& Rows() const { return FRows; }
    // The rows the grid shows, top to bottom.
    const std::vector<Row>& Shown() const { return FShown; }

    // The row shown at `viewRow`; nullptr outside the rows shown.
    const Row* ShownRow(int viewRow) const
    {
        if (viewRow < 0 || static_cast<std::size_t>(viewRow) >= FShown.size()) {
            return nullptr;
        }
        return &FShown[static_cast<std::size_t>(viewRow)];
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FShown.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const Row* row = index.isValid() ? ShownRow(index.row()) : nullptr;
        if (row == nullptr || index.column() >= columnCount()) {
            return {};
        }
        const auto column = static_cast<std::size_t>(index.column());
        const bool marked = FMarked && FMarked(*row);
        if (role == Qt::DisplayRole) {
            // The check mark keeps a pick readable without colour too.
            return marked && column == 0 ? QStringLiteral("✓ ") + FCells[column](*row) : FCells[column](*row);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Columns()[column].Alignment);
        }
        if (role == kPickedRole) {
            return marked;
        }
        if (role == Qt::ToolTipRole && FRowToolTip) {
            return FRowToolTip(*row);
        }
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && marked) {
            return role == Qt::BackgroundRole ? QVariant(QColor(0x1B, 0x6E, 0x20)) : QVariant(QColor(Qt::white));
        }
        return {};
    }

private:
    std::vector<TCellText> FCells;
    std::function<bool(const Row&)> FMarked;
    TCellText FRowToolTip;
    std::vector<Row> FRows;
    std::vector<Row> FShown;
};

} // namespace morvanel
