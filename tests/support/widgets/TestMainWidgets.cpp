// The test entry of widget tests: the same sandbox with a widget application.
#include "tests/support/TestMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return kxtest::RunTests<QApplication>(argc, argv);
}
