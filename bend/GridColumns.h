// The working table's grids: which column each shows under which caption, in their order.
#pragma once

#include "bend/Schema.h"

#include <QString>
#include <array>

namespace bend {

// A grid's column: its caption (UTF-8) over the working table's column.
struct GridColumn {
    const char* caption;
    const char* column;
};

inline constexpr std::array<GridColumn, 8> kCoordinatesGrid{{
    {"Nr", schema::col::Nr},
    {"X inkr.", schema::col::X},
    {"X abs.", schema::col::XA},
    {"Y inkr.", schema::col::Y},
    {"Y abs.", schema::col::YA},
    {"Z inkr.", schema::col::Z},
    {"Z abs.", schema::col::ZA},
    {"Länge", schema::col::blxyz},
}};

inline constexpr std::array<GridColumn, 6> kBendingGrid{{
    {"Nr", schema::col::Nr},
    {"Markierung", schema::col::m},
    {"Vorschub", schema::col::mzb},
    {"Biegung", schema::col::bw},
    {"Rotation", schema::col::vw},
    {"Rotation abs.", schema::col::vwa},
}};

inline constexpr std::array<GridColumn, 4> kYbcGrid{{
    {"Nr", schema::col::Nr},
    {"Länge", schema::col::blxyz},
    {"Biegewinkel", schema::col::bw},
    {"Verdrehwinkel", schema::col::vw},
}};

// The caption a column has in the bending grid, else in the coordinates grid: the title the
// exported bending table gives it and by which a points table is read back. Empty for a
// column that neither grid shows.
QString gridCaption(const char* column);

} // namespace bend
