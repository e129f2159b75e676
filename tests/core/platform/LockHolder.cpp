// A second process for the single-instance tests: takes the lock in the given folder, prints
// "locked" or "busy", then holds the lock until its standard input closes. While it holds the lock
// it prints "opened PATH" for each path a later start hands over.

#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: queld_lock_holder NAME FOLDER\n", stderr);
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const bool locked = instance.tryAcquire();
    if (!locked) {
        std::cout << "busy" << std::endl;
        return 1;
    }
    if (!instance.listen([](const QString& path) {
            std::cout << "opened " << path.toStdString() << std::endl;
        })) {
        std::cout << "no socket" << std::endl;
        return 1;
    }
    std::cout << "locked" << std::endl;
    std::thread input([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int status = app.exec();
    input.join();
    return status;
}
