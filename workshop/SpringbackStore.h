// The springback points of a machine and material as the job store holds them (Rueckfederung).
#pragma once

#include "bend/Springback.h"
#include "platform/Database.h"

#include <QString>
#include <vector>

namespace workshop {

// Whether two material names are the same material: spaces around them and letter case do not
// count ("Edelstahl " is "edelstahl").
bool sameMaterial(const QString& a, const QString& b);

// The points stored for the machine `machine` (its name as the Maschine table holds it) and the
// material `material`, in the order they were stored. Rows whose angles are no numbers are left
// out. None for an empty material, or when the table is missing or cannot be read.
std::vector<bend::SpringbackPoint> springbackPoints(db::Database& store, const QString& machine,
                                                    const QString& material);

} // namespace workshop
