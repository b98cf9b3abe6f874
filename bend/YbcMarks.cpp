// Absolute twists, marks and feeds of a typed bending table ("Y-B-C").
#include "bend/YbcMarks.h"

#include "platform/NumberText.h"
#include "platform/Pi.h"

#include <cmath>

namespace bend {

YbcMarksResult compute_ybc_marks(const std::vector<YbcRow>& typedRows, const JobValues& typedJob) {
    const JobValues job = finiteJob(typedJob);
    std::vector<YbcRow> rows = typedRows;
    for (YbcRow& row : rows)
        for (Num* v : {&row.blxyz, &row.vw, &row.bw, &row.vwa, &row.m})
            if (*v && !std::isfinite(**v)) v->reset(); // as unreadable as a text
    YbcMarksResult out;
    out.rows.resize(rows.size());
    double running = 0.0; // W, the absolute twist reached so far
    MarkCarry carry;
    double greatest = 0.0;
    bool anyLength = false;

    for (size_t i = 0; i < rows.size(); ++i) {
        const YbcRow& row = rows[i];
        YbcResult& res = out.rows[i];

        if (row.vw) {
            const double sum = *row.vw + running;
            if (std::isfinite(sum)) res.vwa = sum;
        }
        // W follows the column as it now stands; an empty column leaves W as it was.
        if (const Num stands = res.vwa ? res.vwa : row.vwa) running = *stands;

        Num arc;
        if (row.bw && job.r) {
            const double a = *row.bw * *job.r * num::kPiDecimal / 180.0;
            if (std::isfinite(a)) arc = a;
        }
        const RowMarks marks =
            markRow(row.blxyz, row.bw, arc, job.r, job.s, num::kPiDecimal, row.m, carry);
        res.m = marks.m;
        res.mzb = marks.mzb;

        res.rohrdurch = job.d;
        res.biegeradius = job.r;
        res.streckung = job.s;

        if (row.blxyz) {
            anyLength = true;
            if (*row.blxyz > greatest) greatest = *row.blxyz;
        }
    }

    if (anyLength) out.maxLength = greatest;
    if (greatest != 0.0) {
        const double f = 250.0 / greatest;
        if (std::isfinite(f)) out.fakt = num::roundHalfEven(f, 2);
    }
    return out;
}

} // namespace bend
