#pragma once

// The content's reference maintenance, installed in the application for as
// long as its game database is open.

class Application;

// From then on, every time the application opens its game database it
// installs the maintenance of reports/ (ContentMaintenanceScope), and puts
// the previous one back once the stores are closed.
void UseContentMaintenance(Application& application);
