// A machine of the jobs' store by its name: its eight corners as typed and its limits.
#pragma once

#include "bend/MachineLimits.h"
#include "platform/Cursor.h"
#include "platform/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace workshop {

constexpr int kMachineCorners = 8;

// The texts of the machine window's rows P1..P8 (X, Y, Z each), as typed.
using CornerTexts = std::array<std::array<QString, 3>, kMachineCorners>;

// The corner fields that hold nothing, as "P3 Y", in order: a machine with any of them is no
// box, and building it would keep that coordinate from the machine chosen before.
QStringList missingCorners(const CornerTexts& corners);

// The corners of the machine named `name` in the Maschine table of `store` (the jobs' store),
// as the machine window shows them; nothing when no row bears the name.
std::optional<CornerTexts> machineCornerTexts(db::Database& store, const QString& name);

// The limits of the machine named `name` (a limit whose value is no number is not checked);
// nothing when no row bears the name.
std::optional<bend::MachineLimits> machineLimits(db::Database& store, const QString& name);
// The job's rows that break the limits, by their Nr: what the grid marks and the worksheet
// prints under each bend.
QHash<QString, QString> limitLines(db::Cursor& rows, const bend::MachineLimits& limits);

} // namespace workshop
