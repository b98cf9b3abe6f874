// Opening and making the program's database file.
#include "bend/Store.h"
