#include "ui/mainwindow/LaserStatus.h"

LaserStatus::LaserStatus(QWidget *parent) : QFrame(parent) {}
