#pragma once

#include <QFrame>

// The laser dock's status strip.
class LaserStatus : public QFrame
{
    Q_OBJECT

public:
    explicit LaserStatus(QWidget *parent = nullptr);
};
