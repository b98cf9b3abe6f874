// The caption of a working table's column as the bending and coordinates grids show it.
#include "bend/GridColumns.h"

#include <cstring>

namespace bend {

QString gridCaption(const char* column) {
    for (const GridColumn& c : kBendingGrid)
        if (std::strcmp(c.column, column) == 0) return QString::fromUtf8(c.caption);
    for (const GridColumn& c : kCoordinatesGrid)
        if (std::strcmp(c.column, column) == 0) return QString::fromUtf8(c.caption);
    return {};
}

} // namespace bend
