#pragma once

// The canvas's keypad jogging through the move dock (MachineDocksController).
class WindowJog
{
public:
    virtual bool KeyJogIsContinuous() = 0;
    virtual void JogBy(int xStep, int yStep, bool fromKey) = 0;
    // Direction 0 x-, 1 x+, 2 y-, 3 y+.
    virtual void JogPressed(int direction) = 0;
    virtual void JogReleased(int direction) = 0;

protected:
    ~WindowJog() = default;
};
