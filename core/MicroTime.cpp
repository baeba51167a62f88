/*
 * Turns a microsecond count into a TimeOfDay by way of whole seconds.
 */
#include "core/MicroTime.h"

#include "core/Date.h"

TimeOfDay MicroTime::ToTimeOfDay() const { return TimeOfDay(0, 0, ToSeconds().Low()); }
