#include "imaging/proc/ColorReduction.h"
