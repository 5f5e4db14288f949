#pragma once
// The screen's mouse pointer (0 default, 11 hourglass) and clsMousePointer, whose lifetime is
// the hourglass: it saves the pointer shown when it is created and puts exactly that back
// when it ends.
namespace fw::forms {

constexpr int vbDefault = 0;
constexpr int vbHourglass = 11;

int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

class clsMousePointer {
public:
    clsMousePointer();
    ~clsMousePointer();
    clsMousePointer(const clsMousePointer &) = delete;
    clsMousePointer &operator=(const clsMousePointer &) = delete;

    void SetMousePointer(int substitutePointer);

private:
    int saved_;
};

} // namespace fw::forms
