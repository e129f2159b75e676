// queld-recorder-sim: a stand-in recorder for trying the link without a recorder at hand.

#include "RecorderSim.h"

#include "core/link/LinkProtocol.h"
#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The stream is a function-local static, built on the first call and shared by later ones.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Hands back the exit status, so that main can print a message and leave in one `return
// fail(...)`. Status 2 marks a refusal by main's own checks or a failed start; the parser exits by
// itself with 1 on an option it does not know.
int fail(const QString& text) {
    err() << "queld-recorder-sim: " << text << Qt::endl;
    return 2;
}

// A whole number from `least` to `most`, or nullopt.
std::optional<int> wholeNumber(const QString& text, int least, int most) {
    // toUInt clears `ok` for empty text, a minus sign, trailing letters and values beyond uint. So
    // "-1" is refused here, and the -1 that turns a fault off cannot be typed.
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The casts need `least` and `most` to be non-negative; with `most` an int, a value that
    // passes also fits the int returned below.
    if (!ok || value < uint(least) || value > uint(most)) {
        return std::nullopt;
    }
    return int(value);
}

} // namespace

// Works in three steps: declare and parse the options, turn them into a RecorderSimOptions and a
// start image, then start the simulator and wait. Everything is checked before the port is opened,
// so a bad argument never leaves a listening socket behind.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"queld-recorder-sim"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Stand-in QUELD recorder that answers the link protocol.\n"
        "It keeps only the last %1 requests it served, so that a long run does not grow; the\n"
        "fault options count per connection and need no more."_s.arg(kRequestLogSize));
    parser.addHelpOption();
    const QCommandLineOption bindOption(
        u"bind"_s,
        u"Address to listen on (default 127.0.0.1; stand-ins on 127.0.0.N can share a port)."_s,
        u"ADDR"_s, u"127.0.0.1"_s);
    const QCommandLineOption portOption(u"port"_s, u"TCP port (default 5610; 0: any free port)."_s,
                                        u"N"_s, u"5610"_s);
    const QCommandLineOption passwordOption(
        u"password"_s, u"Password the recorder asks for (at most 6 bytes)."_s, u"P"_s);
    const QCommandLineOption stateOption(u"state"_s, u"normal, recording or initial."_s, u"STATE"_s,
                                         u"normal"_s);
    const QCommandLineOption imageOption(
        u"image"_s, u"Settings image to start from (a 40760-byte setting file)."_s, u"FILE"_s);
    const QCommandLineOption saveOption(u"save"_s, u"Save the image here after each write."_s,
                                        u"FILE"_s);
    const QCommandLineOption receiveLimitOption(
        u"receive-limit"_s,
        u"Drop a client that sends nothing or takes no reply for MS milliseconds (default 5000)."_s,
        u"MS"_s, QString::number(LinkOptions{}.receiveTimeoutMs));
    // Faults hit every connection; its requests are counted from 0.
    const QCommandLineOption closeAtOption(
        u"close-at"_s,
        u"Fault: close each connection instead of answering its request N (0: the first)."_s,
        u"N"_s);
    // Has no default value on purpose: the number loop below takes an empty default list as "not
    // given" and leaves the field at -1.
    const QCommandLineOption stallAtOption(
        u"stall-at"_s, u"Fault: on each connection, answer nothing from its request N on."_s,
        u"N"_s);
    const QCommandLineOption wrongLengthAtOption(
        u"wrong-length-at"_s,
        u"Fault: on each connection, answer its request N with --wrong-length bytes."_s, u"N"_s);
    // Because of its default, wrongLength becomes 8 on every run. That changes nothing by itself,
    // as a reply is only altered once --wrong-length-at names a request.
    const QCommandLineOption wrongLengthOption(
        u"wrong-length"_s,
        u"Bytes of that reply, cut short or filled up with zero bytes (default 8)."_s, u"BYTES"_s,
        u"8"_s);
    const QCommandLineOption splitOption(
        u"split-replies"_s, u"Fault: send each reply in two parts a few milliseconds apart."_s);
    const QCommandLineOption dropWritesOption(
        u"drop-writes"_s, u"Fault: acknowledge every write block but keep none of them."_s);
    const QCommandLineOption replyDelayOption(
        u"reply-delay"_s, u"Wait MS milliseconds before each reply, as a slow link does."_s,
        u"MS"_s);
    parser.addOptions({bindOption, portOption, passwordOption, stateOption, imageOption, saveOption,
                       receiveLimitOption, closeAtOption, stallAtOption, wrongLengthAtOption,
                       wrongLengthOption, splitOption, dropWritesOption, replyDelayOption});
    // Prints the help or a parse error and ends the process itself, so the code below sees only
    // options that parsed.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        return fail(u"unexpected argument: %1"_s.arg(parser.positionalArguments().constFirst()));
    }

    RecorderSimOptions options;
    if (!options.bind.setAddress(parser.value(bindOption))) {
        return fail(u"not an address: %1"_s.arg(parser.value(bindOption)));
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Checked before narrowing to 16 bits: 65536 would otherwise become 0, which asks for any free
    // port.
    if (!ok || port > 65535) {
        return fail(u"not a port: %1"_s.arg(parser.value(portOption)));
    }
    options.port = static_cast<std::uint16_t>(port);

    const Locale locale = localeFromLanguageId(systemDefaultLanguageId());
    // Converted to the locale's code page first, because the limit counts bytes and not
    // characters: where a character takes two bytes, three fit and four (8 bytes) are refused.
    const std::string password = LocalCodePage(locale).fromUi(parser.value(passwordOption));
    if (password.size() > static_cast<std::size_t>(kLinkPasswordSize)) {
        return fail(u"the password is longer than 6 bytes"_s);
    }
    options.password = QByteArray(password.data(), qsizetype(password.size()));

    const QString state = parser.value(stateOption);
    if (state == u"normal"_s) {
        options.state = RecorderState::Normal;
    } else if (state == u"recording"_s) {
        options.state = RecorderState::Recording;
    } else if (state == u"initial"_s) {
        options.state = RecorderState::InitialSetting;
    } else {
        return fail(u"unknown state: %1 (normal, recording or initial)"_s.arg(state));
    }
    options.saveFile = parser.value(saveOption);

    // Limits far beyond any use, so that a number never overflows.
    constexpr int kMostMs = 3600000;
    // Also the upper bound for --wrong-length, where it counts bytes.
    constexpr int kMostRequests = 1000000;
    // Ties an option to its range and to the field it fills; `to` is a reference, so the loop
    // writes straight into `options`.
    struct Number {
        const QCommandLineOption& option;
        int least;
        int most;
        int& to;
    };
    const Number numbers[] = {
        {receiveLimitOption, 1, kMostMs, options.receiveLimitMs},
        {closeAtOption, 0, kMostRequests, options.faults.closeAtRequest},
        {stallAtOption, 0, kMostRequests, options.faults.silentAfterRequests},
        {wrongLengthAtOption, 0, kMostRequests, options.faults.wrongLengthRequest},
        {wrongLengthOption, 0, kMostRequests, options.faults.wrongLength},
        {replyDelayOption, 0, kMostMs, options.faults.replyDelayMs},
    };
    for (const Number& n : numbers) {
        // Skips only options that are both absent and without a default. Without --close-at,
        // closeAtRequest stays -1; without --receive-limit, the default text still goes through
        // the range check and is stored.
        if (!parser.isSet(n.option) && n.option.defaultValues().isEmpty()) {
            continue; // the fault stays off
        }
        const auto value = wholeNumber(parser.value(n.option), n.least, n.most);
        if (!value) {
            // The user's text is filled in last, so a "%1" inside it is not taken for a
            // placeholder.
            return fail(
                u"--%1 wants a whole number from %2 to %3: %4"_s.arg(n.option.names().constFirst())
                    .arg(n.least)
                    .arg(n.most)
                    .arg(parser.value(n.option)));
        }
        n.to = *value;
    }
    // Asks isSet, since value() would return the default 8 either way. The reverse is allowed:
    // --wrong-length-at 2 alone gives the third request an 8-byte reply.
    if (parser.isSet(wrongLengthOption) && !parser.isSet(wrongLengthAtOption)) {
        return fail(u"--wrong-length needs --wrong-length-at"_s);
    }
    options.faults.splitReplies = parser.isSet(splitOption);
    options.faults.dropWrites = parser.isSet(dropWritesOption);

    SettingImage image{};
    if (parser.isSet(imageOption)) {
        QFile file(parser.value(imageOption));
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(u"cannot open %1: %2"_s.arg(file.fileName(), file.errorString()));
        }
        // Reads one byte more than an image holds, so that a longer file shows up as a wrong size
        // instead of being silently cut. A short file or a failed read fails the same comparison.
        const QByteArray bytes = file.read(qint64(kSettingImageSize) + 1);
        if (bytes.size() != qsizetype(kSettingImageSize)) {
            return fail(u"%1 is not a %2-byte settings image"_s.arg(file.fileName())
                            .arg(kSettingImageSize));
        }
        // Copies raw bytes over the struct, which needs SettingImage to stay plain data of at
        // least kSettingImageSize bytes.
        std::memcpy(&image, bytes.constData(), kSettingImageSize);
    } else {
        // The same locale that encoded the password chooses the encoding of the default texts.
        factoryReset(image, DeviceText(locale));
    }

    // The options must be complete by now. The image and event handler are set before start(), so
    // the first client already meets both.
    RecorderSim sim(options);
    sim.setImage(image);
    // Called on the serving thread; the main thread only waits.
    sim.setEventHandler([](const QString& text) { QTextStream(stdout) << text << Qt::endl; });
    QString error;
    if (!sim.start(&error)) {
        return fail(
            u"cannot listen on %1:%2: %3"_s.arg(options.bind.toString()).arg(port).arg(error));
    }
    // Prints sim.port() and not the requested port: with --port 0 the real number is known only
    // after start(). Of the password it tells only whether one is set.
    QTextStream(stdout) << "listening on " << options.bind.toString() << ':' << sim.port()
                        << " (state " << recorderStateName(options.state)
                        << (options.password.isEmpty() ? ", no password" : ", password set") << ')'
                        << Qt::endl;
    // Keeps main, and with it `sim`, alive: serving ends when `sim` is destroyed.
    return app.exec();
}
