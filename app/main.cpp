#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KerfXpert"));
    std::printf("KerfXpert: the engine is built; the main window is not built yet.\n");
    return 0;
}
