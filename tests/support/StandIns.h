#pragma once

// Stand-in recorders for the tests of the link, the online runner and queldctl, served in the
// test's own process on a free loopback port: tests that ctest runs side by side never meet.

#include "RecorderSim.h"

#include "core/record/SettingImage.h"

#include <QHostAddress>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// Whether a stand-in was sent any block of a write (whole or runtime part).
inline bool anyWriteRequest(const RecorderSim& sim) {
    const QList<QByteArray> requests = sim.requests();
    return std::any_of(requests.begin(), requests.end(), [](const QByteArray& r) {
        return r.startsWith("58QK:WP:") || r.startsWith("58QK:WK:");
    });
}

using RecorderEvents = std::function<void(const QString&)>;

// Started on options.port as given; holding `image` when one is given; `events` is set before it
// starts. One that cannot start fails the test with the reason and is handed back all the same,
// so that the test goes on against nothing listening instead of crashing.
inline std::unique_ptr<RecorderSim> startStandInOnPort(RecorderSimOptions options,
                                                       const std::optional<SettingImage>& image,
                                                       RecorderEvents events) {
    auto sim = std::make_unique<RecorderSim>(std::move(options));
    if (image) {
        sim->setImage(*image);
    }
    if (events) {
        sim->setEventHandler(std::move(events));
    }
    QString error;
    EXPECT_TRUE(sim->start(&error))
        << "the stand-in recorder did not start: " << error.toStdString();
    return sim;
}

// A stand-in on a free port of its address (127.0.0.1 unless options.bind names another); any
// port in the options is ignored.
inline std::unique_ptr<RecorderSim> startStandIn(RecorderSimOptions options = {},
                                                 const std::optional<SettingImage>& image = {},
                                                 RecorderEvents events = {}) {
    options.port = 0;
    return startStandInOnPort(std::move(options), image, std::move(events));
}

// Stand-ins that share one port, each on a loopback address of its own, as the recorders of a plant
// all listen on the recorder port: the first takes a free port, the others join it.
class StandInFleet {
public:
    RecorderSim& add(const QString& address, RecorderSimOptions options = {},
                     const std::optional<SettingImage>& image = {}, RecorderEvents events = {}) {
        options.bind = QHostAddress(address);
        options.port = m_sims.empty() ? 0 : m_sims.front()->port();
        m_sims.push_back(startStandInOnPort(std::move(options), image, std::move(events)));
        return *m_sims.back();
    }

    // The port they all listen on; 0 before the first.
    std::uint16_t port() const { return m_sims.empty() ? 0 : m_sims.front()->port(); }

    const std::vector<std::unique_ptr<RecorderSim>>& all() const { return m_sims; }

private:
    std::vector<std::unique_ptr<RecorderSim>> m_sims;
};

} // namespace testsupport
