#include "ui/mainwindow/LaserStatus.h"

LaserStatus::LaserStatus(QWidget *parent) : QFrame(parent) {}

void LaserStatus::SetIndicators(bool printAndCutOn, bool scaledOn)
{
    printAndCut = printAndCutOn;
    scaled = scaledOn;
    if (printAndCut)
        mirrorOutput = false;
}

void LaserStatus::SetMirrorOutput(bool on)
{
    mirrorOutput = on;
    if (on)
        printAndCut = false;
}
