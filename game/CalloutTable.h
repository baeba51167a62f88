#pragma once

// The callout table and dispatch: how a "C++ Function" action (kind 6) reaches
// the native function its name stands for.
// (1) Names are matched byte for byte, case-sensitive; a name that is not in
//     the table (empty, wrong case, unknown) does nothing and reports nothing.
// (2) The table is a sorted constant: nothing is built at start-up.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "runtime/ActionRunner.h"
#include "runtime/CalloutServices.h"


using CalloutFunction = void (*)(KVAction* action, EventQueue* queue);

struct CalloutEntry {
    std::string_view fName;
    CalloutFunction fFunction = nullptr;
};

inline constexpr size_t kCalloutCount = 203;
inline constexpr size_t kCalloutNameMax = 14;

// The whole table, in ascending byte order of fName.
std::span<const CalloutEntry> CalloutTable();

// The position of the entry named like key in the sorted entries, or -1.
int FindCallout(std::span<const CalloutEntry> entries, std::string_view key);

// Runs the callout the action names with the action and queue. A failure of
// the object database inside the callout is logged and ends that callout.
void DispatchCallout(KVAction* action, EventQueue* queue);

// As DispatchCallout, over the given sorted entries.
void DispatchCalloutIn(std::span<const CalloutEntry> entries, KVAction* action, EventQueue* queue);

// Makes kind-6 actions dispatch their callouts by name, and gives the
// runtime's mail callouts the mail header list and reading view, for as long
// as it lives; the hooks and services installed before come back afterwards.
// An application made while it lives keeps both in what it installs.
class CalloutDispatchScope {
public:
    CalloutDispatchScope();

private:
    static ActionHooks WithCalloutDispatch(ActionHooks hooks);
    static CalloutServices WithMailScreens(CalloutServices services);

    ActionHooksScope fHooks;
    CalloutServicesScope fServices;
};
