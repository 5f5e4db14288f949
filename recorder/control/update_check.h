#pragma once
// The update check of the main window, as the minute check calls it.
namespace rec {

class UpdateCheck {
public:
    virtual ~UpdateCheck() = default;
    // Asks the update page whether a newer version exists. May throw (vb::Error carries the
    // error number).
    virtual void CheckForUpdate(bool manual) = 0;
};

} // namespace rec
