/*
 * Ties a maintenance scope's lifetime to a guard object that the application's factory makes.
 */
#include "program/ContentMaintenanceGuard.h"

#include <memory>

#include "app/Application.h"
#include "reports/ContentMaintenance.h"

namespace {

class MaintenanceGuard : public Application::ContentGuard {
private:
    ContentMaintenanceScope fScope;
};

}  // namespace

void UseContentMaintenance(Application& application) {
    // The lambda captures nothing, so it can outlive this call.
    application.SetContentGuardFactory([] { return std::make_unique<MaintenanceGuard>(); });
}
