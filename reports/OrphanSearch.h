#pragma once

// Which asset lists, trigger lists, views and navs are orphans, and the run
// that files each of them with the orphan reports (OrphanReports.h).
// (1) An object of these classes is an orphan when no stored object of
//     either store refers to it (ContentReferences.h): no owner's field, no
//     list entry, no action, no nav names it. A view outside the world tree
//     that a nav or an action leads to is no orphan.
// (2) Objects that only orphans refer to are no orphans themselves: an
//     orphaned view's asset list is the view's.

#include <cstdint>
#include <vector>

class GameDatabase;
class KVNode;

struct OrphanIds {
    // In ascending order.
    std::vector<int32_t> fAssetLists;
    std::vector<int32_t> fTriggerLists;
    std::vector<int32_t> fViews;
    std::vector<int32_t> fNavs;
};

OrphanIds FindOrphans(GameDatabase& database);

// Files every orphan under node: asset lists, trigger lists, views, navs.
// Ids that no longer name a stored object are passed over.
void ReportOrphans(GameDatabase& database, const OrphanIds& orphans, KVNode* node);
