// A job's measured corrections as the job store holds them, and a measured part's corrections
// written there as one step that can be taken back.
#pragma once

#include "bend/MeasuredPart.h"
#include "platform/Database.h"
#include "platform/RowCommands.h"

#include <QString>
#include <vector>

namespace workshop {

// The feed and twist corrections stored for the job `job` (its Auftrag), by the rows' Nr. Rows
// whose values are no numbers are left out; none when the table is missing or cannot be read.
std::vector<bend::RowCorrection> jobCorrections(db::Database& store, const QString& job);

// Writes what a measured part gave, in one transaction: its springback points for `machine`
// and `material`, each replacing the points these have for the same angle, and the job's row
// corrections, replacing all the job had. Each change becomes a child of `step`, so that one
// undo takes the whole back; `told` hears of each change taken back or done again. False, with
// nothing changed and the reason in `why`, when the store refuses, machine or material is
// empty, or the job is the unsaved one (whose name every new job has).
bool storePartCorrection(db::Database& store, const QString& job, const QString& machine,
                         const QString& material, const bend::PartCorrection& correction,
                         const db::UndoTold& told, undo::Command* step, QString* why = nullptr);

} // namespace workshop
