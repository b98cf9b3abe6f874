// A job number as the name of a file offered for saving the job's table or worksheet.
#pragma once

#include <QString>

namespace bend {

// The job number with every character that no file name may hold replaced by '_' and leading
// dots dropped (they would hide the file, or name a folder); `fallback` when nothing is left.
QString jobFileName(const QString& job, const QString& fallback);

} // namespace bend
