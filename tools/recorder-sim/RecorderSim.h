#pragma once

// A stand-in recorder: a TCP server that answers the link protocol from a settings image it holds.
//
// What it does to its state:
// - normal: reads and writes are accepted; remote start makes it recording, remote stop keeps it
//   normal.
// - recording: whole-image writes are refused with "RUN ", runtime writes are accepted; remote stop
//   makes it normal, remote start keeps it recording.
// - initial setting: reads are answered, every write and both remote commands are refused with
//   "INIS"; nothing changes the state.
// Written blocks are gathered per connection and go into the image only when the write's last block
// has arrived after all the others, as a recorder that checks its configuration before taking it:
// a write that is refused or broken off half-way leaves the image as it was. A completed write is
// then saved when a save file is set.
// With a password set, the password enquiry is answered "PASS" and every other request before the
// password was accepted on that connection gets a 12-byte "NG  " and the connection is closed.
// Bytes 0 to 7 of each reply repeat the request's command prefix.
//
// It serves on a thread of its own, with blocking socket calls and one connection at a time, as a
// recorder does: connections that arrive together wait their turn, and a client that sends nothing
// (or takes no reply) for the receive limit is dropped so that it cannot hold the others up. It
// needs no event loop or application object, so a test's synchronous client can talk to it from the
// test's own thread. Its accessors are thread-safe. It never prints or reports the password; only
// the request log, kept for tests, holds the bytes. The log keeps the last kRequestLogSize
// requests, so that a stand-in that serves for days stays the size it started at.

#include "core/link/LinkExchange.h"
#include "core/record/SettingImage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

enum class RecorderState { Normal, Recording, InitialSetting };

// Requests the log keeps: more than a dozen whole writes, far fewer than a long run serves.
inline constexpr qsizetype kRequestLogSize = 1024;

// Faults for the client's failure paths. Counts are per connection; -1 turns a fault off.
struct RecorderFaults {
    int closeAfterBlocks = -1;    // answer this many block requests, then close on the next one
    int silentAfterRequests = -1; // answer this many requests, then never answer again
    int wrongLengthBlock = -1;    // reply `wrongLength` bytes to this block number
    int wrongLengthRequest = -1;  // ... or to this request (0: the first on the connection)
    int wrongLength = 0;
    bool splitReplies = false; // send each reply in two parts a few milliseconds apart
    int closeAtRequest = -1;   // close the connection instead of answering this request
    bool dropWrites = false;   // acknowledge write blocks but keep none of them
    int replyDelayMs = 0;      // wait this long before each reply, as a slow link would
};

struct RecorderSimOptions {
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    std::uint16_t port = 5610; // 0: any free port, see port()
    QByteArray password{};     // at most 6 bytes; empty: no password
    RecorderState state = RecorderState::Normal;
    QString saveFile{}; // written after each complete write; empty: not saved
    RecorderFaults faults{};
    bool keepRequestLog = true;
    // A client that sends nothing, or takes no reply, for this long is dropped. The client's own
    // receive limit: a recorder that waited longer would only keep the next client waiting.
    int receiveLimitMs = LinkOptions{}.receiveTimeoutMs;
};

class RecorderSim {
public:
    explicit RecorderSim(RecorderSimOptions options = {});
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // Listens and serves on a thread of its own until stop() or destruction.
    bool start(QString* error = nullptr);
    void stop();
    std::uint16_t port() const;

    SettingImage image() const;
    void setImage(const SettingImage& image);
    RecorderState state() const;
    void setState(RecorderState state);
    void setFaults(const RecorderFaults& faults);

    // The last kRequestLogSize complete requests received, in order (with payloads).
    QList<QByteArray> requests() const;
    void clearRequests();
    int connectionCount() const;
    int completedWrites() const;

    // Called on the serving thread for connections (as they are taken and when they end), completed
    // writes, remote commands and save failures; the texts never contain the password.
    void setEventHandler(std::function<void(const QString&)> handler);

private:
    struct Session;
    class ServerThread;

    bool listenOn(QTcpServer& server, QString* error);
    void serveConnection(QTcpSocket& socket);
    // Handles the complete requests received so far; false when the connection is to be closed.
    bool serve(QTcpSocket& socket, Session& session);
    // Handles one complete request; false when the connection is to be closed.
    bool answer(QTcpSocket& socket, Session& session, const QByteArray& request);
    // Sends a reply; false when the client did not take it within the receive limit.
    bool reply(QTcpSocket& socket, const QByteArray& bytes);
    bool flush(QTcpSocket& socket);
    void report(const QString& text);
    void save();

    RecorderSimOptions m_options;
    mutable QMutex m_mutex;
    std::unique_ptr<SettingImage> m_image;
    RecorderState m_state;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    int m_completedWrites = 0;
    std::uint16_t m_port = 0;
    std::function<void(const QString&)> m_eventHandler;
    std::atomic<bool> m_stopping = false;

    std::unique_ptr<ServerThread> m_thread;
};

const char* recorderStateName(RecorderState state);
