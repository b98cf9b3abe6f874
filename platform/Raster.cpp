// One-pixel raster drawing into the back buffer.
#include "platform/Raster.h"
