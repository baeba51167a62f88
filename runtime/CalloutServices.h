#pragma once

// What the callout bodies of the runtime hand to parts of the game that lie
// above it (the gadget screens and the main menu). The application installs its own; tests install recording fakes.
// (1) An empty service performs nothing: a body that needs it does nothing
//     more, and a body that reads a value back keeps the value it had.

#include <cstdint>
#include <functional>

class EventParamRef;
class EventQueue;
class KVAction;
class RuntimeObject;

struct CalloutServices {
    // Scrolls the e-mail header list by the direction code.
    std::function<void(int32_t direction, EventQueue& queue)> fScrollEmailHeaders;
    // Shows the e-mail in-box list where the mail of the id can be reached;
    // 0 shows its last page.
    std::function<void(int32_t mailId, EventQueue& queue)> fShowEmailHeadersAt;
    // The e-mail opening operation: may change value with the parameter.
    std::function<void(int32_t& value, int32_t parameter, EventQueue& queue)> fInitEmailRead;
    // The key operation of the MS text-entry screen.
    std::function<void(const EventParamRef& argument, KVAction* action, EventQueue& queue)> fMSTextEntryKey;
    // A new main menu screen (kind 25); null makes none.
    std::function<RuntimeObject*()> fMakeMainMenu;
    // Shows the text of the id with the running video; may change the two
    // values.
    std::function<void(int32_t textId, int32_t& first, int32_t& second, bool flag, EventQueue& queue)>
        fRunVideoText;
};

// The installed services; never null.
CalloutServices& CurrentCalloutServices();

// Installs services for the length of a scope and puts the previous ones back.
class CalloutServicesScope {
public:
    explicit CalloutServicesScope(const CalloutServices& services);
    ~CalloutServicesScope();
    CalloutServicesScope(const CalloutServicesScope&) = delete;
    CalloutServicesScope& operator=(const CalloutServicesScope&) = delete;

private:
    CalloutServices fPrevious;
};
