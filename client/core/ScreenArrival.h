#pragma once
// What a screen is handed when the navigation door shows it for a particular hand-off. The door
// knows screens only by name: whatever a screen needs on arrival travels as this value, and a
// screen that needs anything takes it by implementing TakesArrival.

#include <optional>
#include <string>

// The event an invoice screen shows.
struct ArrivalEvent {
    int ProducerID = 0;
    int Event = 0;
    std::string Association;
};

// The user's own event (what the live screen's Join hands on).
struct ArrivalOwnEvent {
    int MyEventID = 0;
    int MyEventProdID = 0;
};

// Each hand-off fills what it hands; the rest stays empty.
struct ScreenArrival {
    std::optional<std::string> opener;        // the screen to return to when done or left
    bool fromRegistration = false;            // a list opened by registration's Add buttons
    bool untickClasses = false;               // registration with every class unticked
    bool showAllOnly = false;                 // the ledger with "Show All" the one box checked
    std::optional<ArrivalEvent> event;        // the open-lines screen's event
    std::optional<ArrivalOwnEvent> ownEvent;  // the remote-stream screen's own event
};

class TakesArrival {
public:
    virtual ~TakesArrival() = default;
    // Called by the door before the screen is shown.
    virtual void Arrive(const ScreenArrival& arrival) = 0;
};
