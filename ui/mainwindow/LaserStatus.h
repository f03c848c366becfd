#pragma once

#include <QFrame>

// The laser dock's status strip.
class LaserStatus : public QFrame
{
    Q_OBJECT

public:
    explicit LaserStatus(QWidget *parent = nullptr);

    // Print and cut on switches the mirror mark off, and the other way round.
    void SetIndicators(bool printAndCut, bool scaled);
    void SetMirrorOutput(bool on);

    bool printAndCut = false;
    bool scaled = false;
    bool mirrorOutput = false;
};
