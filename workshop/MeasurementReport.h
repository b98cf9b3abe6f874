// The printed comparison of a measured part with its job: one page, every bend's values.
#pragma once

#include "bend/MeasuredPart.h"
#include "platform/report/Layout.h"

#include <QString>

namespace workshop {

struct MeasurementReportJob {
    QString auftragnr;
    QString source; // the measurement's file, as its name
    QString machine;
    QString material;
    bend::Tolerances tolerances;
    bend::PartComparison comparison;
};

// "12 Werte außerhalb der Toleranz." or "Alle Werte innerhalb der Toleranz.": the verdict the
// window and the report give.
QString comparisonVerdict(const bend::PartComparison& comparison,
                          const bend::Tolerances& tolerances);

// A difference as printed and shown: its sign always, to a hundredth ("+0,25", "-1,3", "0").
QString differenceText(double difference);

// Before a difference outside the tolerances.
inline constexpr const char* kOutsideMark = "*";

// Title, job, measurement, machine and material, tolerances, a line per bend with the
// design's and the measured values and their differences (those outside the tolerances
// marked "*"), and the verdict under them. On A4 like the worksheet.
report::Layout measurementReport(const MeasurementReportJob& job,
                                 const report::LayoutOptions& options = {});

} // namespace workshop
