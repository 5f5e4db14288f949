#pragma once
// What the capture engine needs of the main window: its device list, the 48-kHz box, the
// tab strip, message boxes and the switches that silence them, and its unload.
#include <QString>

namespace engine {

class WaveInView {
public:
    enum class Icon { Error, Warning };
    virtual ~WaveInView() = default;

    // The device list (cmbInputDevices); item data is the device id.
    virtual void ClearInputDevices() = 0;
    virtual void AddInputDevice(const QString &name, int itemData) = 0;
    virtual int InputDeviceCount() const = 0;
    virtual int InputDeviceItemData(int index) const = 0;
    // Selects an entry; like a choice in the list this runs the list's Click handler, which
    // stores the choice and (re)opens the device.
    virtual void SetInputDeviceListIndex(int index) = 0;

    virtual bool Use48kHz() const = 0; // chk48kHz
    virtual void SelectTab(const QString &tabKey) = 0;
    virtual QString MessageText(int number) const = 0;
    virtual void ShowMessage(int number, Icon icon) = 0;
    virtual bool DontAsk() const = 0;
    virtual bool AssistantActive() const = 0;
    // Ends the program through the main window's normal unload.
    virtual void UnloadMainWindow() = 0;
};

} // namespace engine
