#pragma once

// The part of a second test process that holds the single-instance lock: takes it in folder,
// prints "locked", "busy" or "no socket", then "opened PATH" for each path a later start hands
// over, until its standard input closes.

#include "core/platform/SingleInstance.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>

#include <iostream>
#include <string>
#include <thread>

namespace testsupport {

inline int holdTheLock(QCoreApplication& app, const QString& name, const QString& folder) {
    SingleInstance instance(name, folder);
    if (!instance.tryAcquire()) {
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

} // namespace testsupport
