#pragma once
// What a provider calls on the program around it when it takes up a source: the per-source
// settings loader, the mixer settings and the modal settings take-over dialog.
#include <QString>

namespace providers {

class ProviderHost {
public:
    virtual ~ProviderHost() = default;
    // Loads the source's pause-recognition settings and level multiplier.
    virtual void LoadSourceSettings(const QString &source) = 0;
    // Applies the saved mixer settings of the section MixerSection names.
    virtual void LoadMixerSection() = 0;
    // Shows the take-over dialog modally; it returns when the dialog is closed.
    virtual void ShowProviderDialog() = 0;
};

} // namespace providers
