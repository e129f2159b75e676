// A second process for the single-instance tests: takes the lock in the given folder, prints
// "locked" or "busy", then holds the lock until its standard input closes.

#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: queld_lock_holder NAME FOLDER\n", stderr);
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const bool locked = instance.tryAcquire();
    std::cout << (locked ? "locked" : "busy") << std::endl;
    if (!locked) {
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
