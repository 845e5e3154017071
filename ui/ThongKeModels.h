#pragma once
// Read-only table models over the statistics engine's rows, for the grids of the main window.
//
// A model keeps the rows of its table as the engine wrote them and the rows its grid shows. The position filter
// narrows what is shown without reordering the rows or renumbering their STT. Every change is a model reset, so
// a grid is detached while its table is refilled and repaints once afterwards.
// Used on the user-interface thread only.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace morvanel {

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
        if (role == Qt::DisplayRole) {
            return FCells[column](*row);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Columns()[column].Alignment);
        }
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && FMarked && FMarked(*row)) {
            return role == Qt::BackgroundRole ? QVariant(QColor(0xFF, 0xE0, 0x80)) : QVariant(QColor(0x80, 0x00, 0x00));
        }
        return {};
    }

private:
    std::vector<TCellText> FCells;
    std::function<bool(const Row&)> FMarked;
    std::vector<Row> FRows;
    std::vector<Row> FShown;
};

} // namespace morvanel
