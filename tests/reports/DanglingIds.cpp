/*
 * Collects faults rather than asserting on them, so a test can compare the whole result with an
 * expected value. The two walks share no state and can run in either order.
 */
#include "tests/reports/DanglingIds.h"

#include "content/GameDatabase.h"
#include "reports/ContentReferences.h"

std::vector<std::string> FindDanglingIds(GameDatabase& database) {
    std::vector<std::string> faults;
    ForEachContentReference(database, [&](const ContentReference& reference) {
        if (ReferenceResolves(database, reference)) return;
        faults.push_back("class " + std::to_string(reference.fFromClass) + " id " +
                         std::to_string(reference.fFromId) + " " + reference.fField + " " +
                         std::to_string(reference.fId) + " -> " + std::to_string(reference.fClassId));
    });
    return faults;
}

std::map<int32_t, int32_t> CountsByClass(GameDatabase& database) {
    std::map<int32_t, int32_t> counts;
    for (int32_t classId = 30; classId <= 92; ++classId) {
        const int32_t count = database.CountObjects(classId, false);
        // A class with no stored objects gets no entry, so a reader must take an absent key as
        // zero.
        if (count != 0) counts[classId] = count;
    }
    return counts;
}
