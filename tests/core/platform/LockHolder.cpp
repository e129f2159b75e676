// A second process for the single-instance tests: takes the lock in the given folder, prints
// "locked" or "busy", then holds the lock until its standard input closes. While it holds the lock
// it prints "opened PATH" for each path a later start hands over.

#include "support/LockHolding.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: queld_lock_holder NAME FOLDER\n", stderr);
        return 2;
    }
    return testsupport::holdTheLock(app, QString::fromLocal8Bit(argv[1]),
                                    QString::fromLocal8Bit(argv[2]));
}
