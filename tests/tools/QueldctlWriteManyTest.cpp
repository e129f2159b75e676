/*
 * Runs the write command against three simulated recorders and checks which of them were written,
 * what was reported and how many connections were made. A test calls start() first, because it
 * creates the recorders, the port and the setting file that run() puts on the command line. After
 * a run the test compares the stored output and looks into the simulators themselves. Much of the
 * code is about address lists: where they come from, how their lines are read, and that a faulty
 * list stops the command before a recorder is contacted.
 */
#include "Commands.h"

#include "core/files/SettingFile.h"
#include "core/platform/Locale.h"
#include "core/record/FactoryDefaults.h"
#include "support/StandIns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Stand-in recorders on 127.0.0.1, .2 and .3, all on one port; nothing listens on 127.0.0.4.
class QueldctlWriteMany : public ::testing::Test {
protected:
    // A password given here is set on all three recorders; by default it is empty.
    void start(const QByteArray& password = {}) {
        for (int i = 0; i < 3; ++i) {
            // Index i belongs to address 127.0.0.(i + 1), so m_sims[0] is 127.0.0.1. The tests
            // rely on this when they call written().
            m_fleet.add(QStringLiteral("127.0.0.%1").arg(i + 1), {.password = password});
            m_port = m_fleet.port();
        }
        SettingImage image;
        factoryReset(image, DeviceText(localeFromLanguageId(kLangEnglishUs)));
        // This colour is the mark that written() looks for in a recorder's image.
        image.penColor[1] = 0x00777777;
        // The first recorder is the one the file names: a list naming none must not fall back.
        const std::int32_t loopback[4] = {127, 0, 0, 1};
        std::copy(std::begin(loopback), std::end(loopback), std::begin(image.netIpAddress));
        m_settings = m_dir.filePath(QStringLiteral("in.QDP70")).toStdString();
        ASSERT_TRUE(writeSettingFile(QString::fromStdString(m_settings), image).ok());
    }

    // The common arguments go in front, so a test passes just the options it is about. Output is
    // kept in m_out and m_err until the next run replaces it, so it must be checked before then.
    int run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"write", m_settings, "--port", std::to_string(m_port), "--yes"});
        std::istringstream in(input);
        std::ostringstream out, err;
        queldctl::Io io(in, out, err);
        // One second of waiting for a reply keeps the tests short.
        io.linkReceiveTimeoutMs = 1000;
        io.errIsTerminal = m_errIsTerminal;
        const int status = queldctl::run(args, io, kLangEnglishUs);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // Each call replaces the content of the same recorders.txt and returns the same path. The file
    // object closes on return, so the bytes are on disk before the caller uses the path.
    QString list(const QByteArray& content) const {
        const QString path = m_dir.filePath(QStringLiteral("recorders.txt"));
        QFile file(path);
        // EXPECT_TRUE and not ASSERT_TRUE, which cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Adds up the connections of all simulators. A total of 0 shows that a command was refused
    // before it reached out to any of them, which is stronger than finding nothing written.
    int connections() const {
        int n = 0;
        for (const auto& sim : m_sims) {
            n += sim->connectionCount();
        }
        return n;
    }

    bool written(int i) const { return m_sims[i]->image().penColor[1] == 0x00777777u; }

    QTemporaryDir m_dir;
    testsupport::StandInFleet m_fleet;
    // A reference to the fleet's own list, so recorders added by start() appear here. It must stay
    // declared after m_fleet, because members are initialised in order of declaration.
    const std::vector<std::unique_ptr<RecorderSim>>& m_sims = m_fleet.all();
    std::uint16_t m_port = 0;
    std::string m_settings;
    bool m_errIsTerminal = false;
    std::string m_out;
    std::string m_err;
};

const std::string kHint = "Run 'queldctl --help' for the list of commands.\n";

// Each line comes as that recorder is done, so in no set order.
std::multiset<std::string> lines(const std::string& text) {
    // A multiset and not a set, so that a line printed twice does not compare equal to the same
    // line printed once.
    std::multiset<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        all.insert(line);
    }
    return all;
}

TEST_F(QueldctlWriteMany, OneLineOfOutcomePerRecorder) {
    start();
    m_sims[1]->setState(RecorderState::Recording);
    const int status =
        run({"--ip", "127.0.0.3", "--ip", "127.0.0.2", "--ip", "127.0.0.4", "--ip", "127.0.0.1"});
    EXPECT_EQ(status, queldctl::kExitRecorderRunning); // the first that failed
    EXPECT_EQ(lines(m_out), lines("127.0.0.3: Write successful!\n"
                                  "127.0.0.2: QUELD is running!\n"
                                  "127.0.0.4: Socket connect error!\n"
                                  "127.0.0.1: Write successful!\n"));
    EXPECT_TRUE(written(0));
    EXPECT_FALSE(written(1));
    EXPECT_TRUE(written(2));
}

TEST_F(QueldctlWriteMany, AddressesFromAFileAndThePasswordAskedOnce) {
    start("abc");
    const QString list = m_dir.filePath(QStringLiteral("recorders.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Lines that must be tolerated: comments, an empty line, spaces around an address, a comment
    // of 5001 characters and a last line without a line end.
    file.write("# the line\n127.0.0.1\n\n 127.0.0.2 \n#" + QByteArray(5000, '-') + "\n127.0.0.3");
    // Closing flushes the buffered text; run() opens the file by its name and would otherwise find
    // it incomplete.
    file.close();

    // One line on standard input serves all three.
    EXPECT_EQ(run({"--ip-file", list.toStdString(), "--password-stdin"}, "abc\n"),
              queldctl::kExitOk)
        << m_out;
    EXPECT_TRUE(written(0) && written(1) && written(2)) << m_out;
}

TEST_F(QueldctlWriteMany, ABadAddressInTheListWritesToNone) {
    start();
    const QString list = m_dir.filePath(QStringLiteral("recorders.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("127.0.0.1\n127.0.0.300\n");
    file.close();
    EXPECT_EQ(run({"--ip-file", list.toStdString()}), queldctl::kExitUsage);
    EXPECT_EQ(run({"--ip-file", m_dir.filePath(QStringLiteral("missing")).toStdString()}),
              queldctl::kExitUsage);
    EXPECT_FALSE(written(0));
}

// A list that names no recorder is wrong use: nothing is written, not even to the recorder the
// setting file names. A device that never ends a line is read no further than one line.
TEST_F(QueldctlWriteMany, AListThatNamesNoRecorderWritesToNone) {
    start();
    const struct {
        std::string list;
        std::string err;
    } cases[] = {
        {list({}).toStdString(), ""},
        {list("# one\n  # two\n").toStdString(), ""},
        {list("\n \r\n\t\n").toStdString(), ""},
        {"/dev/null", ""},
        {"/dev/zero", "Give four numbers 0 to 255 as A.B.C.D: /dev/zero, line 1: " +
                          std::string(60, '?') + "\n" + kHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(run({"--ip-file", c.list}), queldctl::kExitUsage);
        // An empty c.err selects the message built from the list's path. The /dev/zero case brings
        // its own: the line is cut to 60 characters, and its zero bytes are shown as question
        // marks.
        EXPECT_EQ(m_err, c.err.empty()
                             ? "The address list names no recorder: " + c.list + "\n" + kHint
                             : c.err);
    }
    EXPECT_EQ(connections(), 0);
}

TEST_F(QueldctlWriteMany, AWrongLineIsNamedByNumberAndShownCut) {
    start();
    const std::string path =
        list("127.0.0.1\n# comment\n127.0.0." + QByteArray(1000, '9') + "\n").toStdString();
    EXPECT_EQ(run({"--ip-file", path}), queldctl::kExitUsage);
    // The shown line is cut to 60 characters: the 8 of "127.0.0." and 52 of the 1000 nines.
    // Comment lines count, so the wrong line is number 3.
    EXPECT_EQ(m_err, "Give four numbers 0 to 255 as A.B.C.D: " + path + ", line 3: 127.0.0." +
                         std::string(52, '9') + "\n" + kHint);
    EXPECT_EQ(run({"--ip-file", m_dir.path().toStdString()}), queldctl::kExitUsage);
    EXPECT_EQ(m_err, "Cannot read the address list: " + m_dir.path().toStdString() +
                         ": is a folder\n" + kHint);
    EXPECT_EQ(connections(), 0);
}

// A list as an editor on Windows saves it starts with a byte-order mark.
TEST_F(QueldctlWriteMany, AByteOrderMarkBeforeTheListIsSkipped) {
    start();
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow: the 127 of the address would become part of \xBF.
    EXPECT_EQ(run({"--ip-file", list("\xEF\xBB\xBF"
                                     "127.0.0.2\r\n127.0.0.3\r\n")
                                    .toStdString()}),
              queldctl::kExitOk)
        << m_err;
    EXPECT_EQ(lines(m_out), lines("127.0.0.2: Write successful!\n127.0.0.3: Write successful!\n"));
    // Only before the first line: elsewhere it is a wrong line.
    EXPECT_EQ(run({"--ip-file", list("127.0.0.2\n\xEF\xBB\xBF"
                                     "127.0.0.3\n")
                                    .toStdString()}),
              queldctl::kExitUsage);
}

// However it is written, a recorder named twice is written once, where it was first named.
TEST_F(QueldctlWriteMany, TheSameRecorderNamedTwiceIsWrittenOnce) {
    start();
    const std::string path = list("127.000.000.002\n127.0.0.3\n127.0.0.2\n").toStdString();
    EXPECT_EQ(run({"--ip", "127.0.0.3", "--ip-file", path}), queldctl::kExitOk) << m_err;
    // The outcome shows the address as it was first spelt, leading zeros included, whereas the
    // notes below show the spelling of the repetition.
    EXPECT_EQ(lines(m_out),
              lines("127.0.0.3: Write successful!\n127.000.000.002: Write successful!\n"));
    EXPECT_EQ(m_err, "The same recorder is named again (written once): 127.0.0.3\n"
                     "The same recorder is named again (written once): 127.0.0.2\n");
    EXPECT_EQ(m_sims[1]->connectionCount(), 1);
    EXPECT_EQ(m_sims[2]->connectionCount(), 1);
}

// "--ip-file -" reads the list from standard input, which then gives nothing else.
TEST_F(QueldctlWriteMany, TheListFromStandardInput) {
    start();
    EXPECT_EQ(run({"--ip-file", "-"}, "\xEF\xBB\xBF# recorders\n127.0.0.2\n127.0.0.3"),
              queldctl::kExitOk)
        << m_err;
    EXPECT_TRUE(written(1) && written(2));
    EXPECT_FALSE(written(0));

    EXPECT_EQ(run({"--ip-file", "-", "--password-stdin"}, "127.0.0.2\n"), queldctl::kExitUsage);
    EXPECT_EQ(m_err,
              "Standard input cannot give both the address list and the password.\n" + kHint);
    // The first run of this test has already connected, so the check is against this count and not
    // against 0.
    const int before = connections();
    // Built by hand because run() passes the path of a setting file, and here the setting file
    // itself must be "-".
    std::vector<std::string> args = {"write", "-",         "--port", std::to_string(m_port),
                                     "--yes", "--ip-file", "-"};
    std::istringstream in("127.0.0.2\n");
    std::ostringstream out, err;
    queldctl::Io io(in, out, err);
    EXPECT_EQ(queldctl::run(args, io, kLangEnglishUs), queldctl::kExitUsage);
    EXPECT_EQ(err.str(),
              "Standard input cannot give both the setting file and the address list.\n" + kHint);
    EXPECT_EQ(connections(), before);
}

#ifdef Q_OS_UNIX
// A FIFO nobody writes yet: on a terminal the wait is told.
TEST_F(QueldctlWriteMany, AFifoWithoutAWriterIsToldOnATerminal) {
    start();
    m_errIsTerminal = true;
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("late")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO for writing waits for a reader. The delay of one second makes sure that the
    // command is the side that waits, so the notice appears.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(::write(fd, "127.0.0.2\n", 10), 10);
        ::close(fd);
    });
    // EXPECT_EQ and not ASSERT_EQ: leaving the test before join() would destroy a running
    // std::thread, which ends the whole program.
    EXPECT_EQ(run({"--ip-file", fifo.toStdString()}), queldctl::kExitOk) << m_err;
    writer.join();
    // rfind with position 0 can match only at the start, so this asks whether the error output
    // begins with the notice.
    EXPECT_EQ(m_err.rfind("waiting for the address list on FIFO…\n", 0), 0u) << m_err;
    EXPECT_TRUE(written(1));
}

// A list from a pipe, as a shell's process substitution gives it.
TEST_F(QueldctlWriteMany, AListFromAFifo) {
    start();
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("list")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.constData(), O_WRONLY | O_CLOEXEC);
        const char text[] = "127.0.0.2\n127.0.0.3\n";
        // The count leaves out the zero that ends the literal, which would otherwise be sent as
        // part of the list.
        EXPECT_EQ(::write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
        ::close(fd);
    });
    EXPECT_EQ(run({"--ip-file", fifo.toStdString()}), queldctl::kExitOk) << m_err;
    writer.join();
    EXPECT_FALSE(written(0));
    EXPECT_TRUE(written(1) && written(2));
}
#endif

} // namespace
