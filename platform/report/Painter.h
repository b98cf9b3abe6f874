// Paints a laid-out report on any paged device: printer, PDF writer or print preview.
#pragma once

#include "platform/report/Layout.h"

class QPagedPaintDevice;

namespace report {

// Gives the device the report's page size and no margins, so millimetres count from
// the paper's corner. Call before painting begins.
void preparePages(QPagedPaintDevice& device, const Layout& layout);

// Prepares the device and paints every page; false when painting could not begin.
bool paint(const Layout& layout, QPagedPaintDevice& device);

// Writes the report as a PDF file, whole or not at all; false when the file cannot be
// written, and `why` then says why in German.
bool writePdf(const Layout& layout, const QString& path, const QString& title, QString& why);

} // namespace report
