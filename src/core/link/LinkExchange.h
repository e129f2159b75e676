#pragma once

// One exchange with the recorder: connect, prove the password when the recorder asks for one, move
// the settings image in blocks or send one command, close, and say what to tell the user.
//
// The exchange owns no widgets and keeps no state between runs. It uses its socket synchronously
// on the thread that calls run() (the GUI calls it on a worker thread; the command-line companion
// on its main thread), so it needs no event loop. Every wait is bounded: the connection attempt by
// the connect limit, every send and receive by the receive limit, so a recorder that stops
// answering ends the exchange with "Communication error!" instead of blocking it.
//
// Division of work: the exchange only talks to the recorder. It never touches the caller's
// image: a read hands back the received record, already carrying the IP address it was read from,
// and only on success. The caller copies it over its SettingImage and reloads its window; the
// caller also shows the message and the wait cursor, and raises the password prompt.

#include "core/link/LinkProtocol.h"
#include "core/record/SettingImage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

enum class LinkOperation : int {
    Read = 0,
    WriteAll = 1,
    WriteRuntime = 2,
    RemoteStart = 3,
    RemoteStop = 4,
};

enum class LinkResult : int {
    Success = 0,
    InitialSetting = 1, // the recorder is in initial setting
    Running = 2,        // the recorder refuses a write block while recording
    PasswordFailed = 3,
    CommunicationError = 4, // wrong length, closed connection or no answer in time
    WriteCancelled = 5,     // the user declined the WriteAll question
    SocketConnectError = 6, // no connection within the connect limit
    PasswordCancelled = 7,  // the user cancelled the password prompt: nothing to report
    NoAddress = 8,          // the address is 0.0.0.0: refused before connecting
};

enum class LinkMessageKind {
    None,        // show nothing
    Plain,       // OK box without icon
    Information, // success
    Exclamation, // failure
};

struct LinkMessage {
    QString text;
    LinkMessageKind kind = LinkMessageKind::None;
};

struct LinkOutcome {
    LinkResult result = LinkResult::CommunicationError;
    LinkMessage message;
    // The record read from the recorder; set only when a Read succeeded.
    std::optional<SettingImage> received;
};

// What the exchange needs from its user while it runs. Called on the exchange's thread; a GUI
// implementation hands the prompt and the question to its UI thread and waits for the answer.
class LinkCallbacks {
public:
    virtual ~LinkCallbacks();

    // The recorder wants a password: the password as local-text bytes (at most 6 are sent), or
    // nullopt when the user cancels. The exchange clears the array as soon as the request is
    // built, unless the caller still shares it (then the caller clears its own). Core dumps are
    // off for the process from this call until the request is cleared.
    virtual std::optional<QByteArray> password() = 0;
    // The question before a WriteAll (OK and Cancel, information icon): true to go on.
    virtual bool confirmWriteAll(const QString& question) = 0;
    // `done` of `count` blocks have been moved.
    virtual void progress(int done, int count);
    // True once the user has cancelled: the exchange then ends at once, the connection aborted
    // (a communication error, which the caller does not report). Asked from the exchange's thread.
    virtual bool cancelled() const;
};

struct LinkOptions {
    std::uint16_t port = kLinkPort;
    int connectTimeoutMs = kLinkConnectTimeoutMs;
    // Limit for each send and for each reply to arrive in full.
    int receiveTimeoutMs = 5000;
    // The recorder's address; when unset, the image's netIpAddress.
    std::optional<std::array<std::int32_t, 4>> address;
    // A read hands back the record as the recorder holds it, its own address settings included,
    // rather than with the address it was reached at: what a comparison or a backup needs.
    bool recordAsHeld = false;
};

// run() is the socket's work, in queld_net.
class LinkExchange {
public:
    LinkExchange(LinkCallbacks& callbacks, int uiLang, LinkOptions options = {});

    // Runs one operation. `image` gives the address and, for writes, the bytes to send.
    LinkOutcome run(LinkOperation operation, const SettingImage& image);

private:
    LinkCallbacks& m_callbacks;
    int m_uiLang;
    LinkOptions m_options;
};

// What a recorder says to the password enquiry alone: whether it is there and whether it asks
// for a password. The enquiry does not tell whether a recorder records.
enum class RecorderPresence : int {
    Unreachable,   // no connection within the connect limit
    NoRecorder,    // connected, but no exact reply to the enquiry within the receive limit
    NoPassword,    // "NONE"
    PasswordAsked, // any other word
};

// Connects, sends the password enquiry and nothing else, reads the reply and closes; every wait
// is bounded by the options' limits.
// Safe to call on several threads at once. In queld_net only (queldbld does not scan).
RecorderPresence enquireRecorder(const std::array<std::int32_t, 4>& address,
                                 const LinkOptions& options);

// The texts the exchange uses, in the UI language (0 Japanese, 1 English).
QString linkWriteAllQuestion(int uiLang);
// The message for an outcome; `operation` picks the success text.
LinkMessage linkMessage(LinkResult result, LinkOperation operation, int uiLang);

// "A.B.C.D" of four octets; empty when an octet is outside 0..255.
QString linkAddressText(const std::array<std::int32_t, 4>& octets);
// False for 0.0.0.0, the address of a record whose address was never set: no exchange connects
// to it.
bool linkAddressIsSet(const std::array<std::int32_t, 4>& octets);
// The address the exchange connects to: the options' one, else the image's netIpAddress.
std::array<std::int32_t, 4> linkTargetAddress(const SettingImage& image,
                                              const LinkOptions& options);
