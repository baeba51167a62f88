/*
 * Looks up an icon number in a table, giving 0 past its end.
 */
#include "core/StandardIcon.h"

uint32_t StandardIconId(uint32_t number) {
    static constexpr uint32_t kIds[] = {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING, IDI_ERROR, IDI_QUESTION};
    return number < sizeof kIds / sizeof kIds[0] ? kIds[number] : 0;
}
