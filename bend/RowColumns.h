// Which working-table column holds which value of a row: one table each for the two routes,
// with the reader (view row -> plain row) and the writer (plain result -> current row).
#pragma once

#include "bend/BendTable.h"
#include "bend/Schema.h"
#include "bend/TableCsv.h"
#include "bend/YbcMarks.h"
#include "platform/Cursor.h"

#include <QVariant>
#include <array>
#include <cstddef>
#include <string_view>

namespace bend {

// One column and the members it fills when read and is written from; a null member means
// the route does not read (or does not write) that column.
template <class Row, class Result> struct ColumnEntry {
    const char* column;
    Num Row::*read;
    Num Result::*write;
};

using PointColumn = ColumnEntry<PointRow, PointResult>;
using YbcColumn = ColumnEntry<YbcRow, YbcResult>;
using TableColumn = ColumnEntry<TableRow, TableRow>; // read only

inline constexpr std::array<PointColumn, 15> kPointColumns{{
    {schema::col::X, &PointRow::x, &PointResult::x},
    {schema::col::Y, &PointRow::y, &PointResult::y},
    {schema::col::Z, &PointRow::z, &PointResult::z},
    {schema::col::XA, &PointRow::xa, &PointResult::xa},
    {schema::col::YA, &PointRow::ya, &PointResult::ya},
    {schema::col::ZA, &PointRow::za, &PointResult::za},
    {schema::col::rohrdurch, nullptr, &PointResult::rohrdurch},
    {schema::col::biegeradius, nullptr, &PointResult::biegeradius},
    {schema::col::streckung, nullptr, &PointResult::streckung},
    {schema::col::blxyz, &PointRow::blxyz, &PointResult::blxyz},
    {schema::col::bw, &PointRow::bw, &PointResult::bw},
    {schema::col::vw, &PointRow::vw, &PointResult::vw},
    {schema::col::vwa, &PointRow::vwa, &PointResult::vwa},
    {schema::col::m, &PointRow::m, &PointResult::m},
    {schema::col::mzb, nullptr, &PointResult::mzb},
}};

inline constexpr std::array<YbcColumn, 9> kYbcColumns{{
    {schema::col::blxyz, &YbcRow::blxyz, nullptr},
    {schema::col::vw, &YbcRow::vw, nullptr},
    {schema::col::bw, &YbcRow::bw, nullptr},
    {schema::col::vwa, &YbcRow::vwa, &YbcResult::vwa},
    {schema::col::m, &YbcRow::m, &YbcResult::m},
    {schema::col::mzb, nullptr, &YbcResult::mzb},
    {schema::col::rohrdurch, nullptr, &YbcResult::rohrdurch},
    {schema::col::biegeradius, nullptr, &YbcResult::biegeradius},
    {schema::col::streckung, nullptr, &YbcResult::streckung},
}};

// The bending table as it leaves the program (the export reads, never writes).
inline constexpr std::array<TableColumn, 12> kTableColumns{{
    {schema::col::Nr, &TableRow::nr, nullptr},
    {schema::col::m, &TableRow::m, nullptr},
    {schema::col::mzb, &TableRow::mzb, nullptr},
    {schema::col::bw, &TableRow::bw, nullptr},
    {schema::col::vw, &TableRow::vw, nullptr},
    {schema::col::vwa, &TableRow::vwa, nullptr},
    {schema::col::X, &TableRow::x, nullptr},
    {schema::col::Y, &TableRow::y, nullptr},
    {schema::col::Z, &TableRow::z, nullptr},
    {schema::col::XA, &TableRow::xa, nullptr},
    {schema::col::YA, &TableRow::ya, nullptr},
    {schema::col::ZA, &TableRow::za, nullptr},
}};

// The entry of a column by its exact name; null when the table has none.
template <class Entry, std::size_t N>
constexpr const Entry* findColumn(const std::array<Entry, N>& table, std::string_view name) {
    for (const Entry& e : table)
        if (name == e.column) return &e;
    return nullptr;
}

// A stored value as a number: numbers as stored, texts as the user's locale reads them;
// empty, unreadable and not finite values are empty.
Num numberOf(const QVariant& value);

// The columns of one table, looked up once in one view. A column the view lacks reads as
// empty and is not written.
template <class Row, class Result, std::size_t N> class RowColumns {
  public:
    RowColumns(const db::Cursor& view, const std::array<ColumnEntry<Row, Result>, N>& table)
        : m_table(table) {
        for (std::size_t i = 0; i < N; ++i)
            m_index[i] = view.columnIndex(QLatin1String(table[i].column));
    }

    Row read(const db::Cursor& view, int row) const {
        Row out;
        for (std::size_t i = 0; i < N; ++i)
            if (m_table[i].read && m_index[i] >= 0)
                out.*m_table[i].read = numberOf(view.valueAt(row, m_index[i]));
        return out;
    }

    // Into the current row; an empty value leaves its field as it was.
    void write(db::Cursor& view, const Result& values) const {
        for (std::size_t i = 0; i < N; ++i)
            if (m_table[i].write && m_index[i] >= 0)
                if (const Num& v = values.*m_table[i].write) view.setValueAt(m_index[i], *v);
    }

  private:
    const std::array<ColumnEntry<Row, Result>, N>& m_table;
    std::array<int, N> m_index{};
};

template <class Row, class Result, std::size_t N>
RowColumns(const db::Cursor&, const std::array<ColumnEntry<Row, Result>, N>&)
    -> RowColumns<Row, Result, N>;

} // namespace bend
