// Runs the bending-table and Y-B-C computations over the working view.
#include "bend/Computation.h"

#include "bend/Schema.h"
#include "bend/YbcMarks.h"
#include "platform/NumberText.h"

#include <cmath>
#include <vector>

namespace bend {

namespace {

namespace col = schema::col;

// A field's value as a number: numbers as stored, texts as the user's locale reads them.
Num numberOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QString) return num::fromText(value.toString());
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads columns of the view by name; a column the table lacks reads as empty.
class RowReader {
  public:
    explicit RowReader(const db::Cursor& view) : m_view(view) {}
    Num at(int row, const char* column) {
        const int c = m_view.columnIndex(QLatin1String(column));
        return c < 0 ? std::nullopt : numberOf(m_view.valueAt(row, c));
    }

  private:
    const db::Cursor& m_view;
};

// Puts a computed value into the current row; an empty one leaves the field as it was.
void put(db::Cursor& view, const char* column, const Num& value) {
    if (value) view.setValue(QLatin1String(column), *value);
}

// Sorting is a step like any other: if it fails, the rows are walked as they stand.
void sortByNr(db::Cursor& view) {
    view.sortBy(QLatin1String(col::Nr));
}

} // namespace

RunOutcome run_bending_table(db::Cursor& view, const JobValues& job,
                             std::array<double, 3>& running_abs) {
    sortByNr(view);
    RowReader read(view);
    std::vector<PointRow> rows(static_cast<size_t>(view.count()));
    for (int r = 0; r < view.count(); ++r) {
        PointRow& p = rows[static_cast<size_t>(r)];
        p.x = read.at(r, col::X);
        p.y = read.at(r, col::Y);
        p.z = read.at(r, col::Z);
        p.xa = read.at(r, col::XA);
        p.ya = read.at(r, col::YA);
        p.za = read.at(r, col::ZA);
        p.blxyz = read.at(r, col::blxyz);
        p.bw = read.at(r, col::bw);
        p.vw = read.at(r, col::vw);
        p.vwa = read.at(r, col::vwa);
        p.m = read.at(r, col::m);
    }

    const BendTableResult result = compute_bending_table(rows, job);

    {
        db::Transaction transaction(view.database()); // one commit for the whole table
        for (int r = 0; r < view.count(); ++r) {
            const PointResult& p = result.rows[static_cast<size_t>(r)];
            if (!view.moveTo(r)) continue;
            put(view, col::X, p.x);
            put(view, col::Y, p.y);
            put(view, col::Z, p.z);
            put(view, col::XA, p.xa);
            put(view, col::YA, p.ya);
            put(view, col::ZA, p.za);
            put(view, col::rohrdurch, p.rohrdurch);
            put(view, col::biegeradius, p.biegeradius);
            put(view, col::streckung, p.streckung);
            put(view, col::blxyz, p.blxyz);
            put(view, col::bw, p.bw);
            put(view, col::vw, p.vw);
            put(view, col::vwa, p.vwa);
            put(view, col::m, p.m);
            put(view, col::mzb, p.mzb);
        }
        view.update();
        view.moveFirst();
    }

    running_abs = result.running_abs;
    return {result.fakt, result.maxLength};
}

RunOutcome run_ybc_marks(db::Cursor& view, const JobValues& job) {
    sortByNr(view);
    RowReader read(view);
    std::vector<YbcRow> rows(static_cast<size_t>(view.count()));
    for (int r = 0; r < view.count(); ++r) {
        YbcRow& y = rows[static_cast<size_t>(r)];
        y.blxyz = read.at(r, col::blxyz);
        y.vw = read.at(r, col::vw);
        y.bw = read.at(r, col::bw);
        y.vwa = read.at(r, col::vwa);
        y.m = read.at(r, col::m);
    }

    const YbcMarksResult result = compute_ybc_marks(rows, job);

    {
        db::Transaction transaction(view.database());
        for (int r = 0; r < view.count(); ++r) {
            const YbcResult& y = result.rows[static_cast<size_t>(r)];
            if (!view.moveTo(r)) continue;
            put(view, col::vwa, y.vwa);
            put(view, col::m, y.m);
            put(view, col::mzb, y.mzb);
            put(view, col::rohrdurch, y.rohrdurch);
            put(view, col::biegeradius, y.biegeradius);
            put(view, col::streckung, y.streckung);
        }
        view.update();
        view.moveFirst();
    }

    return {result.fakt, result.maxLength};
}

} // namespace bend
