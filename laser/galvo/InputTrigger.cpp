#include "laser/galvo/InputTrigger.h"

#include "core/geometry/DebugFlag.h"

#include <QDebug>

void InputTrigger::Log(const char *text) const
{
    qCDebug(lcKerfXpert).noquote() << name << text;
}

void InputTrigger::Reset()
{
    stage = 0;
    flag = false;
    timer.invalidate();
}

void InputTrigger::Update(bool level)
{
    switch (stage) {
    case 0:
        if (level) {
            Log("Stage 0 - Go to Stage 1");
            timer.start();
            stage = 1;
        }
        break;
    case 1:
        Log("Stage 1...");
        if (level) {
            Log("  bit on");
            if (!releaseMode && LongEnough()) {
                Log("Trigger - go to Stage 3");
                flag = true;
                stage = 3;
            }
        } else {
            Log("  bit off");
            if (releaseMode && LongEnough()) {
                Log("  Go to Stage 2");
                stage = 2;
            } else {
                Log("  (reset - back to Stage 0)");
                stage = 0;
            }
        }
        break;
    case 2:
        Log("Stage 2...");
        if (!level) {
            if (releaseMode && LongEnough()) {
                Log("Trigger  (back to Stage 0)");
                flag = true;
            } else {
                Log("  Not held - Reset to Stage 0");
            }
            stage = 0;
        } else {
            Log("  bit on (reset - back to Stage 0)");
            stage = 0;
        }
        break;
    case 3:
        Log("Stage 3...");
        if (!level) {
            Log("  bit off - go Stage 4");
            timer.start();
            stage = 4;
        }
        break;
    case 4:
        Log("Stage 4...");
        if (level) {
            Log("  not off long enough - back to Stage 3");
            stage = 3;
        } else if (LongEnough()) {
            Log("  Reset to Stage 0");
            if (!latch)
                flag = false;
            stage = 0;
        }
        break;
    default:
        Log("  weird state - Go to Stage 0");
        stage = 0;
        break;
    }
}

bool InputTrigger::Take()
{
    if (latch)
        return flag.exchange(false);
    return flag.load();
}
